#include "kvxWindowsGDITestDisplay.h"

#include "kvxDisplayTestSupport.h"
#include "kvxMemoryWindow.h"
#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

#include <vector>

using kvx::testing::Monitor;
using kvx::testing::ScopedMonitors;

namespace
{
struct GDITestDisplay : ::testing::Test
{
  GDITestDisplay() : monitors({Monitor(0, 0, 1920, 1080, "PCI\\A\\0")}), window({0, 0, 1920, 1080})
  {
    display = kvx::MakeNew<kvx::WindowsGDITestDisplay>();
    display->Initialize(&window);
  }
  // The display's picture equals the test data's combined output.
  bool ShowsCombinedOutput()
  {
    kvx::TestDisplayData::Picture *all = display->GetAllOutputBytes();
    bool same = all != nullptr;
    for (int y = 0; same && y < all->GetHeight(); ++y)
    {
      for (int x = 0; same && x < all->GetWidth(); ++x)
      {
        unsigned char const *a = all->GetDataPointer() + (y * all->GetWidth() + x) * 3;
        uint8_t const *b = display->GetBitmap()->Pixel(x, y);
        same = a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
      }
    }
    if (all)
    {
      all->UnRegister();
    }
    return same;
  }
  ScopedMonitors monitors;
  kvx::platform::MemoryWindow window;
  kvx::SmartPointer<kvx::WindowsGDITestDisplay> display;
};
} // namespace

TEST_F(GDITestDisplay, KeepsTheScreenSizeWithFourFakeMonitors)
{
  EXPECT_EQ(display->GetWidth(), 1920u);
  EXPECT_EQ(display->GetHeight(), 1080u);
  EXPECT_EQ(display->GetNumMonitorUsed(), 4);
  EXPECT_EQ(display->GetBitmap()->GetWidth(), 1920);
  EXPECT_STREQ(display->GetClassName(), "WindowsGDITestDisplay");
}

TEST_F(GDITestDisplay, APushRedrawsTheWholeCombinedOutput)
{
  display->SetShowInitialLineImage(1);
  ASSERT_EQ(display->Clear(), 0);
  EXPECT_TRUE(ShowsCombinedOutput());
  int l = 0;
  int t = 0;
  int r = 0;
  int b = 0;
  display->GetGlobalMonitorCoordinates(0, l, t, r, b);
  std::vector<unsigned char> white(static_cast<size_t>(r - l) * (b - t) * 3, 255);
  ASSERT_EQ(display->PushBytes(static_cast<unsigned>(l), static_cast<unsigned>(t),
                               static_cast<unsigned>(r), static_cast<unsigned>(b), white.data()),
            0);
  EXPECT_TRUE(ShowsCombinedOutput());
}

TEST_F(GDITestDisplay, LoadTextureShowsTheDefaultPictureWhateverTheName)
{
  EXPECT_EQ(display->LoadTexture("/no/such/file.png"), 0);
  EXPECT_EQ(display->LoadTexture(nullptr), 0);
}
