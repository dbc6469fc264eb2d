#include "kvxDirectXDisplay.h"
#include "kvxDirectXSmallTextureDisplay.h"
#include "kvxDirectXTestDisplay.h"
#include "kvxDirectXTestSupport.h"
#include "kvxDisplayTestSupport.h"
#include "kvxErrorCode.h"
#include "kvxMemoryWindow.h"
#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace kvx
{
namespace
{
using platform::MemoryWindow;
using testing::Monitor;

unsigned const Width = 64;
unsigned const Height = 32;

std::vector<unsigned char> SurfacePixels(d3d::Surface *surface)
{
  d3d::D3DSURFACE_DESC const &desc = surface->GetDesc();
  unsigned char const *bits = surface->GetBits();
  return std::vector<unsigned char>(bits, bits + std::size_t(desc.Height) * surface->GetPitch());
}

// What the window shows after one frame.
void Frame(DirectXDisplay *display)
{
  d3d::Device *device = display->GetDevice();
  device->Clear(d3d::D3DCLEAR_TARGET, 0xFF000000, 1);
  device->BeginScene();
  display->Render();
  device->EndScene();
  device->Present();
}

template <class T> struct Fixture : ::testing::Test
{
  Fixture()
  {
    display = MakeNew<T>();
    display->SetShowInitialLineImage(0);
    result = display->Initialize(device.Get(), &window, d3d::D3DTEXF_POINT);
  }
  testing::ScopedMonitors monitors{{Monitor(0, 0, Width / 2, Height, "PCI\\A\\0"),
                                    Monitor(Width / 2, 0, Width, Height, "PCI\\B\\0")}};
  MemoryWindow window{platform::Rect{0, 0, int(Width), int(Height)}};
  testing::HeadlessDevice device{Width, Height, &window};
  SmartPointer<T> display;
  d3d::HRESULT result = -1;
};

using DirectXDisplayTest = Fixture<DirectXDisplay>;
using SmallTextureTest = Fixture<DirectXSmallTextureDisplay>;
using TestDisplayTest = Fixture<DirectXTestDisplay>;

TEST_F(DirectXDisplayTest, InitializeSizesEverythingToTheViewport)
{
  ASSERT_EQ(result, 0);
  EXPECT_TRUE(DirectXDisplay::UsingDirectXDisplay());
  EXPECT_EQ(display->GetColorOrder(), 2);
  EXPECT_EQ(display->GetWidth(), Width);
  EXPECT_EQ(display->GetHeight(), Height);
  EXPECT_EQ(display->GetInputTextureWidth(), int(Width));
  EXPECT_EQ(display->GetInputTextureHeight(), int(Height));
  d3d::D3DSURFACE_DESC desc;
  display->GetTexture()->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, Width);
  EXPECT_EQ(desc.Height, Height);
  EXPECT_EQ(desc.Usage, d3d::D3DUSAGE_RENDERTARGET);
  EXPECT_EQ(display->GetDrawSurface()->GetDesc().Width, Width);
  EXPECT_EQ(display->GetDrawSurface()->GetDesc().Pool, d3d::D3DPOOL_SYSTEMMEM);
  d3d::Mesh *mesh = display->GetMesh()->GetMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetNumFaces(), 4u);
  void *data = nullptr;
  mesh->LockVertexBuffer(0, &data);
  EXPECT_FLOAT_EQ(static_cast<CUSTOMVERTEX *>(data)[7].x, Width - 0.5f);
  EXPECT_FLOAT_EQ(static_cast<CUSTOMVERTEX *>(data)[7].y, Height - 0.5f);
  std::uint32_t state = 0;
  device.Get()->GetRenderState(d3d::D3DRS_DESTBLEND, &state);
  EXPECT_EQ(state, d3d::D3DBLEND_ONE);
  device.Get()->GetSamplerState(0, d3d::D3DSAMP_MAGFILTER, &state);
  EXPECT_EQ(state, d3d::D3DTEXF_POINT);
}

TEST_F(DirectXDisplayTest, ClearGivesOpaqueBlackAndAnEmptyMessage)
{
  std::vector<unsigned char> white(Width * Height * 3, 255);
  ASSERT_EQ(display->PushBytes(0u, 0u, Width, Height, white.data()), 0);
  display->DisplayMessage("old", 3, 4);
  ASSERT_EQ(display->Clear(), 0);
  std::vector<unsigned char> const pixels = SurfacePixels(display->GetDrawSurface());
  for (std::size_t i = 0; i < pixels.size(); i += 4)
  {
    ASSERT_EQ(pixels[i] | pixels[i + 1] | pixels[i + 2], 0) << i;
    ASSERT_EQ(pixels[i + 3], 255) << i;
  }
  ASSERT_NE(display->GetMessage(), nullptr);
  EXPECT_STREQ(display->GetMessage(), "");
  EXPECT_EQ(display->GetMessageX(), 10);
  EXPECT_EQ(display->GetMessageY(), 10);
  // A null text keeps the one held.
  EXPECT_EQ(display->DisplayMessage(nullptr, 1, 1), 0);
  EXPECT_EQ(display->GetMessageX(), 10);
}

TEST_F(DirectXDisplayTest, APushChangesExactlyItsRectangleOpaquely)
{
  ASSERT_EQ(display->Clear(), 0);
  std::vector<unsigned char> const before = SurfacePixels(display->GetDrawSurface());
  unsigned char data[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(display->PushBytes(10u, 20u, 12u, 21u, data), 0);
  std::vector<unsigned char> const after = SurfacePixels(display->GetDrawSurface());
  int const pitch = display->GetDrawSurface()->GetPitch();
  std::size_t const first = std::size_t(20) * pitch + 4 * 10;
  EXPECT_EQ(std::vector<int>(after.begin() + first, after.begin() + first + 8),
            (std::vector<int>{1, 2, 3, 255, 4, 5, 6, 255}));
  int changed = 0;
  for (std::size_t i = 0; i < after.size(); ++i)
  {
    changed += after[i] != before[i];
  }
  EXPECT_EQ(changed, 6);
  // Reversed: refused, nothing written.
  testing::LogCapture log;
  EXPECT_EQ(display->PushBytes(12u, 0u, 10u, 1u, data), KVX_INVALID_PARAMETERS);
  EXPECT_EQ(SurfacePixels(display->GetDrawSurface()), after);
  // Past the surface: cut to it, rows read at their given length.
  unsigned char wide[3 * 3 * 3] = {};
  wide[3 * 3 + 0] = 77; // row 1, column 0
  ASSERT_EQ(display->PushBytes(Width - 1, Height - 2, Width + 2, Height + 1, wide), 0);
  unsigned char const *corner =
      display->GetDrawSurface()->GetBits() + std::size_t(Height - 1) * pitch + 4 * (Width - 1);
  EXPECT_EQ(corner[0], 77);
  EXPECT_EQ(corner[3], 255);
}

TEST_F(DirectXDisplayTest, TheIdentityMeshShowsAPushedPicturePixelForPixel)
{
  std::vector<unsigned char> picture(Width * Height * 3);
  for (std::size_t i = 0; i < picture.size(); ++i)
  {
    picture[i] = static_cast<unsigned char>(i * 37 + i / 191);
  }
  ASSERT_EQ(display->PushBytes(0u, 0u, Width, Height, picture.data()), 0);
  Frame(display.Get());
  std::vector<unsigned char> shown(picture.size());
  ASSERT_EQ(display->PullBytes(0u, 0u, Width, Height, shown.data()), 0);
  int mismatches = 0;
  for (std::size_t i = 0; i < picture.size(); ++i)
  {
    mismatches += shown[i] != picture[i];
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(DirectXDisplayTest, TheMessageIsDrawnInLightGreen)
{
  ASSERT_EQ(display->Clear(), 0);
  display->DisplayMessage("MW", 2, 2);
  Frame(display.Get());
  std::vector<unsigned char> shown(Width * Height * 3);
  ASSERT_EQ(display->PullBytes(0u, 0u, Width, Height, shown.data()), 0);
  int green = 0;
  for (std::size_t i = 0; i < shown.size(); i += 3)
  {
    green += shown[i + 1] > 200 && shown[i] < 200 && shown[i + 2] < 200;
  }
  EXPECT_GT(green, 10);
  // An empty message draws nothing.
  display->DisplayMessage("", 2, 2);
  Frame(display.Get());
  ASSERT_EQ(display->PullBytes(0u, 0u, Width, Height, shown.data()), 0);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), 0), std::ptrdiff_t(shown.size()));
}

TEST_F(DirectXDisplayTest, SavingReportsTheWritersCode)
{
  testing::ScratchDir dir;
  EXPECT_EQ(display->SaveImageToFile(dir.File("shown.bmp").c_str()), 0);
  EXPECT_TRUE(std::filesystem::exists(dir.File("shown.bmp")));
  testing::LogCapture log;
  EXPECT_NE(display->SaveImageToFile(dir.File("no/such/folder/shown.bmp").c_str()), 0);
}

TEST_F(DirectXDisplayTest, ResetWarpingAndUninitializeLetGo)
{
  ASSERT_EQ(display->GetMesh()->SetDefaultMultiColorMesh(0, 0, 8, 8), 0);
  display->ResetWarping();
  EXPECT_EQ(display->GetMesh()->GetMesh()->GetNumFaces(), 4u);
  display->InvalidateDeviceObjects();
  display->Uninitialize();
  EXPECT_EQ(display->GetDevice(), nullptr);
  EXPECT_EQ(display->GetTexture(), nullptr);
  EXPECT_EQ(display->GetMesh()->GetMesh(), nullptr);
  unsigned char data[3] = {};
  testing::LogCapture log;
  EXPECT_EQ(display->PushBytes(0u, 0u, 1u, 1u, data), 1);
  EXPECT_TRUE(log.Contains("QXP.exe: Could Not Lock Surface"));
  EXPECT_EQ(display->PullBytes(0u, 0u, 1u, 1u, data), 1);
}

TEST_F(SmallTextureTest, APictureForMonitorOneMovesTheMeshOntoIt)
{
  ASSERT_EQ(result, 0);
  EXPECT_EQ(display->GetInputTextureWidth(), int(Width / 2));
  EXPECT_EQ(display->GetDrawSurface()->GetDesc().Width, Width / 2);
  std::vector<unsigned char> picture(Width / 2 * Height * 3, 0);
  picture[0] = 9;
  picture[1] = 8;
  picture[2] = 7;
  ASSERT_EQ(display->PushBytes(1, Width / 2, 0u, Width, Height, picture.data()), 0);
  int left = 0, top = 0, right = 0, bottom = 0;
  display->GetMonitorRectangle(left, top, right, bottom);
  EXPECT_EQ(left, int(Width / 2));
  EXPECT_EQ(right, int(Width));
  void *data = nullptr;
  display->GetMesh()->GetMesh()->LockVertexBuffer(0, &data);
  EXPECT_FLOAT_EQ(static_cast<CUSTOMVERTEX *>(data)[0].x, Width / 2 - 0.5f);
  EXPECT_FLOAT_EQ(static_cast<CUSTOMVERTEX *>(data)[7].x, Width - 0.5f);
  unsigned char const *origin = display->GetDrawSurface()->GetBits();
  EXPECT_EQ(std::vector<int>(origin, origin + 4), (std::vector<int>{9, 8, 7, 255}));
  // Shown on the right half of the window.
  Frame(display.Get());
  unsigned char shown[3] = {};
  ASSERT_EQ(display->PullBytes(Width / 2, 0u, Width / 2 + 1, 1u, shown), 0);
  EXPECT_EQ(std::vector<int>(shown, shown + 3), (std::vector<int>{9, 8, 7}));
}

TEST_F(TestDisplayTest, TheRequestedFilterIsIgnored)
{
  ASSERT_EQ(result, 0);
  std::uint32_t filter = 0;
  device.Get()->GetSamplerState(0, d3d::D3DSAMP_MINFILTER, &filter);
  EXPECT_EQ(filter, d3d::D3DTEXF_LINEAR);
  EXPECT_EQ(display->GetWidth(), Width);
  EXPECT_STREQ(display->GetClassName(), "DirectXTestDisplay");
  // Its pictures reach a texture of the drawing area's size.
  ASSERT_NE(display->GetTexture(), nullptr);
  EXPECT_EQ(display->GetDrawSurface()->GetDesc().Width, Width);
}
} // namespace
} // namespace kvx
