#include "kvxDisplayManager.h"

#include "kvxMemoryDisplay.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Records the texts drawn; three monitors of 1920 x 1080 across.
class TextDisplay : public kvx::testing::MemoryDisplay
{
public:
  static TextDisplay *New() { return new TextDisplay; }
  struct Text
  {
    std::wstring text;
    int x;
    int y;
    int size;
  };
  int DrawText(wchar_t *text, int const &x, int const &y, unsigned char *const,
               int const &size) override
  {
    Texts.push_back({text, x, y, size});
    return 0;
  }
  void Layout(int monitors)
  {
    InitializeForAddingMonitors(monitors);
    for (int i = 0; i < monitors; ++i)
    {
      int across = 0;
      int down = 0;
      AddClusterMonitor(1920 * i, 0, 1920 * (i + 1), 1080, across, down);
    }
    SetDrawingArea(1920u * static_cast<unsigned>(monitors), 1080u);
  }
  std::vector<Text> Texts;
  std::vector<int> PushedMonitors;
  using MemoryDisplay::PushBytes;
  int PushBytes(int const &monitor, unsigned int const &x0, unsigned int const &y0,
                unsigned int const &x1, unsigned int const &y1, void *pixels) override
  {
    PushedMonitors.push_back(monitor);
    return MemoryDisplay::PushBytes(monitor, x0, y0, x1, y1, pixels);
  }
};

struct Manager : ::testing::Test
{
  Manager()
  {
    display = kvx::MakeNew<TextDisplay>();
    display->Layout(3);
    manager = kvx::MakeNew<kvx::DisplayManager>();
    manager->SetDisplay(display);
  }
  kvx::SmartPointer<TextDisplay> display;
  kvx::SmartPointer<kvx::DisplayManager> manager;
};
} // namespace

TEST_F(Manager, NumbersCountAllMonitorsAndLandOnTheUsedOnes)
{
  ASSERT_EQ(manager->SetDisplaysUsed(1, 0), 0);
  manager->ActivateUseOfComponentDisplaySubset();
  ASSERT_EQ(display->GetNumMonitorUsed(), 2);
  manager->DrawBigNumbersWithOneOffset();
  ASSERT_EQ(display->Texts.size(), 2u);
  EXPECT_EQ(display->Texts[0].text, L"1");
  EXPECT_EQ(display->Texts[1].text, L"3");
  // Used monitor 1 is the third monitor of the desktop.
  EXPECT_EQ(display->Texts[0].x, 960 - 187);
  EXPECT_EQ(display->Texts[1].x, 1920 * 2 + 960 - 187);
  EXPECT_EQ(display->Texts[1].y, 540 - 250);
  EXPECT_EQ(display->Texts[1].size, 500);
}

TEST_F(Manager, AnEditNotHandedOverSilencesBothAids)
{
  ASSERT_EQ(manager->SetDisplaysUsed(1, 0), 0);
  EXPECT_EQ(manager->GetDisplayUseChanged(), 1);
  manager->DrawBigNumbersWithOneOffset();
  manager->ShowCameraFocusPattern();
  manager->ShowCameraFocusPattern(0);
  EXPECT_TRUE(display->Texts.empty());
  EXPECT_EQ(display->Pushes, 0);
  EXPECT_EQ(display->Clears, 0);
  manager->ActivateUseOfComponentDisplaySubset();
  EXPECT_EQ(manager->GetDisplayUseChanged(), 0);
  // The value an entry already has leaves the flag alone.
  ASSERT_EQ(manager->SetDisplaysUsed(1, 0), 0);
  EXPECT_EQ(manager->GetDisplayUseChanged(), 0);
}

TEST_F(Manager, FocusPatternIsAGridOfWhiteRectanglesOneThirtiethInSize)
{
  manager->ResetDisplaysUsedInfo();
  manager->ActivateUseOfComponentDisplaySubset();
  manager->ShowCameraFocusPattern(1);
  EXPECT_EQ(display->Clears, 1);
  ASSERT_EQ(display->PushedMonitors, (std::vector<int>{1}));
  EXPECT_EQ(display->PushX, 1920u);
  ASSERT_EQ(display->PushWidth, 1920u);
  int columns = 0;
  for (int x = 0; x < 1920; ++x)
  {
    columns += display->Pixel(x, 0)[0] == 255 && (x == 0 || display->Pixel(x - 1, 0)[0] == 0);
  }
  int rows = 0;
  for (int y = 0; y < 1080; ++y)
  {
    rows += display->Pixel(0, y)[0] == 255 && (y == 0 || display->Pixel(0, y - 1)[0] == 0);
  }
  EXPECT_EQ(columns, 15);
  EXPECT_EQ(rows, 15);
  EXPECT_EQ(display->Pixel(63, 35)[0], 255);
  EXPECT_EQ(display->Pixel(64, 35)[0], 0);
  EXPECT_EQ(display->Pixel(128, 72)[0], 255);
  // Every used monitor, and a k that is no used monitor leaves it cleared.
  display->PushedMonitors.clear();
  manager->ShowCameraFocusPattern();
  EXPECT_EQ(display->PushedMonitors, (std::vector<int>{0, 1, 2}));
  display->PushedMonitors.clear();
  manager->ShowCameraFocusPattern(3);
  EXPECT_TRUE(display->PushedMonitors.empty());
  EXPECT_EQ(display->Clears, 2);
}

TEST_F(Manager, MonitorIndexesOutOfRange)
{
  int l = 0;
  int t = 0;
  int r = 0;
  int b = 0;
  manager->GetNumberedMonitorCoordinates(3, l, t, r, b);
  EXPECT_EQ(std::vector<int>({l, t, r, b}), std::vector<int>(4, -1));
  manager->GetNumberedMonitorCoordinates(-1, l, t, r, b);
  EXPECT_EQ(l, -1);
  manager->GetNumberedMonitorCoordinates(2, l, t, r, b);
  EXPECT_EQ(std::vector<int>({l, t, r, b}), (std::vector<int>{3840, 0, 5760, 1080}));
  EXPECT_EQ(manager->SetDisplaysUsed(-1, 0), kvx::KVX_ID_TOO_SMALL);
  EXPECT_EQ(manager->SetDisplaysUsed(3, 0), kvx::KVX_ID_TOO_BIG);
  auto empty = kvx::MakeNew<kvx::DisplayManager>();
  EXPECT_EQ(empty->SetDisplaysUsed(0, 0), kvx::KVX_FAILURE);
  EXPECT_EQ(empty->ResetDisplaysUsedInfo(), kvx::KVX_FAILURE);
  empty->GetNumberedMonitorCoordinates(0, l, t, r, b);
  EXPECT_EQ(r, -1);
  empty->DrawBigNumbersWithOneOffset();
  empty->ShowCameraFocusPattern();
}

TEST_F(Manager, DisplayUseSettingAppliesOnlyWithOneValuePerMonitor)
{
  {
    kvx::testing::ScopedSettings settings("DisplayUse = 1 0\n");
    manager->InitializeDisplayUseArrayFromClassInitializer();
    EXPECT_EQ(display->GetNumMonitorUsed(), 3);
    EXPECT_EQ(manager->GetDisplayUse(1), -1) << "no array made";
  }
  kvx::testing::ScopedSettings settings("DisplayUse = 0 1 1\n");
  manager->InitializeDisplayUseArrayFromClassInitializer();
  EXPECT_EQ(display->GetNumMonitorUsed(), 2);
  EXPECT_EQ(manager->GetDisplayUse(0), 0);
  EXPECT_EQ(manager->GetDisplayUseChanged(), 0);
}
