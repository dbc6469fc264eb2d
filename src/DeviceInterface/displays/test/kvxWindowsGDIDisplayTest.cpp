#include "kvxWindowsGDIDisplay.h"

#include "kvxCreateMeshWarpingRepresentation.h"
#include "kvxDisplayCalibrationMesh.h"
#include "kvxDisplayTestSupport.h"
#include "kvxErrorHelper.h"
#include "kvxMemoryWindow.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxTestTriangleMesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kvx::platform::MemoryWindow;
using kvx::platform::Rect;
using kvx::testing::Monitor;
using kvx::testing::ScopedMonitors;

namespace
{
class CountingDisplay : public kvx::WindowsGDIDisplay
{
public:
  static CountingDisplay *New() { return new CountingDisplay; }
  using kvx::WindowsGDIDisplay::PushBytes;
  int PushBytes(int const &monitor, unsigned int const &x0, unsigned int const &y0,
                unsigned int const &x1, unsigned int const &y1, void *pixels) override
  {
    monitorPushes.push_back(monitor);
    return this->WindowsGDIDisplay::PushBytes(monitor, x0, y0, x1, y1, pixels);
  }
  static void Wire(Picture *p, kvx::TriangleMesh const *mesh, unsigned char const *c)
  {
    DrawMesh(p, mesh, c);
  }
  std::vector<int> monitorPushes;
};

// A mesh of two triangles over w x h, texture coordinates 0..1, weights 1.
void SetFullMesh(int w, int h)
{
  float const fw = static_cast<float>(w);
  float const fh = static_cast<float>(h);
  auto mesh = kvx::testing::MakeTriangleMesh(
      {kvx::Vector2(0, 0), kvx::Vector2(fw, 0), kvx::Vector2(fw, fh), kvx::Vector2(0, fh)},
      {0, 1, 2, 0, 2, 3});
  auto tuv = kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
  tuv->SetNumElements(4);
  ASSERT_EQ(tuv->Allocate(), 0);
  tuv->GetDataPointer()[0] = kvx::Vector2(0, 0);
  tuv->GetDataPointer()[1] = kvx::Vector2(1, 0);
  tuv->GetDataPointer()[2] = kvx::Vector2(1, 1);
  tuv->GetDataPointer()[3] = kvx::Vector2(0, 1);
  auto alpha = kvx::MakeNew<kvx::DataArray<float>>();
  alpha->SetNumElements(4);
  ASSERT_EQ(alpha->Allocate(), 0);
  alpha->Fill(1.0f);
  kvx::DisplayCalibrationMesh::Set(mesh, tuv, alpha);
}

struct Fixture : ::testing::Test
{
  Fixture() : monitors({Monitor(0, 0, 1920, 1080, "PCI\\A\\0")}), window({0, 0, 1920, 1080})
  {
    display = kvx::MakeNew<CountingDisplay>();
    display->Initialize(&window);
  }
  ~Fixture() override { kvx::DisplayCalibrationMesh::Release(); }
  ScopedMonitors monitors;
  MemoryWindow window;
  kvx::SmartPointer<CountingDisplay> display;
};

using GDIDisplay = Fixture;
} // namespace

TEST_F(GDIDisplay, PushedBytesBecomeOpaquePixelsAndComeBack)
{
  ASSERT_NE(display->GetBitmap(), nullptr);
  EXPECT_EQ(display->GetBitmap()->GetWidth(), 1920);
  unsigned char data[6] = {10, 20, 30, 40, 50, 60};
  ASSERT_EQ(display->PushBytes(0u, 0u, 2u, 1u, data), 0);
  uint8_t const *p = display->GetBitmap()->Pixel(0, 0);
  EXPECT_EQ(std::vector<int>(p, p + 8), (std::vector<int>{10, 20, 30, 255, 40, 50, 60, 255}));
  unsigned char back[6] = {};
  ASSERT_EQ(display->PullBytes(0u, 0u, 2u, 1u, back), 0);
  EXPECT_EQ(std::vector<int>(back, back + 6), (std::vector<int>{10, 20, 30, 40, 50, 60}));
  // A rectangle reaching past the picture is clipped, a reversed one refused.
  std::vector<unsigned char> big(4 * 4 * 3, 7);
  EXPECT_EQ(display->PushBytes(1918u, 1078u, 1922u, 1082u, big.data()), 0);
  EXPECT_EQ(display->GetBitmap()->Pixel(1919, 1079)[0], 7);
  EXPECT_EQ(display->PushBytes(5u, 0u, 2u, 1u, data), kvx::KVX_INVALID_PARAMETERS);
}

TEST_F(GDIDisplay, WithoutAPictureEveryPixelOperationFails)
{
  auto bare = kvx::MakeNew<kvx::WindowsGDIDisplay>();
  unsigned char data[3] = {};
  EXPECT_EQ(bare->PushBytes(0u, 0u, 1u, 1u, data), kvx::KVX_FAILURE);
  EXPECT_EQ(bare->PullBytes(0u, 0u, 1u, 1u, data), kvx::KVX_FAILURE);
  EXPECT_EQ(bare->Clear(), kvx::KVX_FAILURE);
}

TEST_F(GDIDisplay, ClearMakesOpaqueBlackThenTheLinePicture)
{
  display->SetShowInitialLineImage(0);
  unsigned char data[3] = {1, 2, 3};
  display->PushBytes(0u, 0u, 1u, 1u, data);
  ASSERT_EQ(display->Clear(), 0);
  kvx::platform::Framebuffer const *fb = display->GetBitmap();
  bool black = true;
  for (int y = 0; y < fb->GetHeight(); y += 7)
  {
    for (int x = 0; x < fb->GetWidth(); x += 7)
    {
      uint8_t const *p = fb->Pixel(x, y);
      black = black && p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 255;
    }
  }
  EXPECT_TRUE(black);
  EXPECT_EQ(fb->Pixel(0, 0)[0], 0);
  display->SetShowInitialLineImage(1);
  ASSERT_EQ(display->Clear(), 0);
  uint8_t const *corner = fb->Pixel(0, 0);
  EXPECT_NE(corner[0] | corner[1] | corner[2], 0) << "the monitor's outline";
  EXPECT_EQ(fb->Pixel(960, 540)[0] | fb->Pixel(960, 540)[1], 0);
}

TEST_F(GDIDisplay, LinesAndTextGoOnTheWindowNotIntoThePicture)
{
  unsigned char const red[3] = {0, 0, 255};
  ASSERT_EQ(display->DrawLine(0, 10, 100, 10, red), 0);
  uint8_t const *p = window.GetContent().Pixel(50, 10);
  EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{0, 0, 255, 255}));
  EXPECT_EQ(display->GetBitmap()->Pixel(50, 10)[2], 0);
  unsigned char green[3] = {10, 255, 10};
  wchar_t text[] = L"3";
  ASSERT_EQ(display->DrawText(text, 200, 200, green, 100), 0);
  int lit = 0;
  for (int y = 200; y < 300; ++y)
  {
    for (int x = 200; x < 300; ++x)
    {
      lit += window.GetContent().Pixel(x, y)[1] == 255 ? 1 : 0;
    }
  }
  EXPECT_GT(lit, 100);
}

TEST_F(GDIDisplay, WindowDrawingWithoutADeviceContextGives89)
{
  unsigned char const red[3] = {0, 0, 255};
  wchar_t text[] = L"x";
  unsigned char colour[3] = {0, 0, 255};
  window.SetHasSurface(false);
  kvx::testing::LogCapture log;
  int code = display->DrawLine(0, 0, 5, 5, red);
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(code), 89);
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(code), "Could not get device context.");
  code = display->DrawText(text, 0, 0, colour, 12);
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(code), 89);
  int logged = 0;
  for (std::string const &line : log.Lines())
  {
    logged += line.find("kvxWindowsGDIDisplay") != std::string::npos &&
              line.find("Could not get device context.") != std::string::npos;
  }
  EXPECT_EQ(logged, 2) << "one line per failing call";
  window.SetHasSurface(true);
  window.SetReleaseFails(true);
  code = display->DrawLine(0, 0, 5, 5, red);
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(code), "Could not release device context.");
  // No window at all is the same as no device context.
  auto bare = kvx::MakeNew<kvx::WindowsGDIDisplay>();
  code = bare->DrawLine(0, 0, 5, 5, red);
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(code), 89);
}

TEST_F(GDIDisplay, RenderPresentsThePictureAndTheMessage)
{
  unsigned char data[3] = {9, 8, 7};
  display->PushBytes(0u, 0u, 1u, 1u, data);
  display->DisplayMessage("Calibrating", 100, 100);
  ASSERT_EQ(display->Render(&window), 0);
  EXPECT_EQ(window.GetPresentCount(), 1);
  EXPECT_EQ(window.GetContent().Pixel(0, 0)[0], 9);
  int blue = 0;
  for (int y = 100; y < 130; ++y)
  {
    for (int x = 100; x < 250; ++x)
    {
      blue += window.GetContent().Pixel(x, y)[0] == 255 ? 1 : 0;
    }
  }
  EXPECT_GT(blue, 20) << "the message in blue";
}

TEST_F(GDIDisplay, LoadTextureWarpsTheGridThroughTheMesh)
{
  kvx::testing::ScopedSettings settings("ReadTheFile = 0\n");
  EXPECT_EQ(display->LoadTexture("ignored.png"), kvx::KVX_FAILURE) << "no mesh";
  SetFullMesh(1920, 1080);
  ASSERT_EQ(display->LoadTexture("ignored.png"), 0);
  unsigned char px[3] = {};
  // The grid's lines are 2 pixels every 20, in bytes (200, 200, 0).
  display->PullBytes(40u, 10u, 41u, 11u, px);
  EXPECT_EQ(std::vector<int>(px, px + 3), (std::vector<int>{200, 200, 0}));
  display->PullBytes(50u, 10u, 51u, 11u, px);
  EXPECT_EQ(std::vector<int>(px, px + 3), (std::vector<int>{0, 0, 0}));
  display->PullBytes(50u, 60u, 51u, 61u, px);
  EXPECT_EQ(std::vector<int>(px, px + 3), (std::vector<int>{200, 200, 0}));
}

namespace
{
// Runs the mesh warping writer for one projector whose input positions span
// w x h (texture points 0..1 on a 3 x 3 grid, weights 1).
int WriteCalibrationMesh(int w, int h)
{
  auto texture = kvx::testing::MakeTriangleMesh(
      {kvx::Vector2(0, 0), kvx::Vector2(0.5f, 0), kvx::Vector2(1, 0), kvx::Vector2(0, 0.5f),
       kvx::Vector2(0.5f, 0.5f), kvx::Vector2(1, 0.5f), kvx::Vector2(0, 1), kvx::Vector2(0.5f, 1),
       kvx::Vector2(1, 1)},
      {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4, 3, 4, 7, 3, 7, 6, 4, 5, 8, 4, 8, 7});
  auto xy = kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
  xy->SetNumElements(9);
  auto negator = kvx::MakeNew<kvx::DataArray<unsigned char>>();
  negator->SetNumElements(8);
  auto alpha = kvx::MakeNew<kvx::DataArray<float>>();
  alpha->SetNumElements(9);
  if (xy->Allocate() || negator->Allocate() || alpha->Allocate())
  {
    return kvx::KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  for (int k = 0; k < 9; ++k)
  {
    kvx::Vector2 const &t = texture->GetPoint(k);
    (*xy)[k] = kvx::Vector2(t.Getx() * float(w), t.Gety() * float(h));
  }
  negator->Fill(0);
  alpha->Fill(1.0f);
  auto writer = kvx::MakeNew<kvx::CreateMeshWarpingRepresentation>();
  writer->SetNumInputTriangleMesh(1);
  writer->Allocate();
  writer->SetTextureMapTriMesh(texture);
  writer->SetInputSpaceCorrespondences(0, xy);
  writer->SetTriangleNegator(0, negator);
  writer->SetTriangleMeshAlphas(0, alpha);
  return writer->Update();
}
} // namespace

TEST_F(GDIDisplay, WarpsThroughWhatTheMeshWriterPublishedAndResetReleasesIt)
{
  kvx::testing::ScopedSettings settings("ReadTheFile = 0\n");
  ASSERT_EQ(WriteCalibrationMesh(1920, 1080), 0);
  ASSERT_EQ(display->LoadTexture("ignored.png"), 0);
  unsigned char px[3] = {};
  display->PullBytes(40u, 10u, 41u, 11u, px);
  EXPECT_EQ(std::vector<int>(px, px + 3), (std::vector<int>{200, 200, 0}));
  display->PullBytes(50u, 10u, 51u, 11u, px);
  EXPECT_EQ(std::vector<int>(px, px + 3), (std::vector<int>{0, 0, 0}));

  display->ResetWarping();
  EXPECT_EQ(kvx::CreateMeshWarpingRepresentation::m_CalibrationMesh, nullptr);
  EXPECT_EQ(kvx::CreateMeshWarpingRepresentation::m_Tuv, nullptr);
  EXPECT_EQ(kvx::CreateMeshWarpingRepresentation::m_Alpha, nullptr);
  EXPECT_EQ(display->LoadTexture("ignored.png"), kvx::KVX_FAILURE);
}

TEST_F(GDIDisplay, ReadingAMissingFileGivesTheReadersError)
{
  SetFullMesh(1920, 1080);
  EXPECT_NE(display->LoadTexture("/nonexistent/picture.png"), 0);
}

TEST_F(GDIDisplay, WireFrameEdgeOfZeroLengthColoursItsPoint)
{
  auto picture = kvx::MakeNew<kvx::WindowsGDIDisplay::Picture>();
  picture->SetWidth(10);
  picture->SetHeight(10);
  ASSERT_EQ(picture->Allocate(), 0);
  picture->Fill(0);
  auto mesh = kvx::testing::MakeTriangleMesh(
      {kvx::Vector2(5, 5), kvx::Vector2(5, 5), kvx::Vector2(5, 5), kvx::Vector2(-3, 20)},
      {0, 1, 2});
  unsigned char const green[3] = {50, 250, 50};
  CountingDisplay::Wire(picture, mesh, green);
  unsigned char const *p = picture->GetDataPointer();
  int coloured = 0;
  for (int i = 0; i < 100; ++i)
  {
    coloured += p[3 * i + 1] == 250 ? 1 : 0;
  }
  EXPECT_EQ(coloured, 1);
  EXPECT_EQ(p[(5 * 10 + 5) * 3 + 1], 250);
  // Edges off the picture are clamped into it.
  auto off = kvx::testing::MakeTriangleMesh(
      {kvx::Vector2(-3, 2), kvx::Vector2(20, 2), kvx::Vector2(-3, 2)}, {0, 1, 2});
  CountingDisplay::Wire(picture, off, green);
  EXPECT_EQ(p[(2 * 10 + 0) * 3 + 1], 250);
  EXPECT_EQ(p[(2 * 10 + 9) * 3 + 1], 250);
}

TEST(GDIDisplayMany, FortyOneMonitorsWarpOneByOne)
{
  std::vector<kvx::platform::MonitorInfo> list;
  for (int i = 0; i < 41; ++i)
  {
    std::string const key = "PCI\\C" + std::to_string(i) + "\\0";
    list.push_back(Monitor(64 * i, 0, 64 * (i + 1), 48, key.c_str()));
  }
  ScopedMonitors monitors(list);
  kvx::testing::ScopedSettings settings("ReadTheFile = 0\n");
  MemoryWindow window({0, 0, 64 * 41, 48});
  auto display = kvx::MakeNew<CountingDisplay>();
  display->Initialize(&window);
  ASSERT_EQ(display->GetNumMonitorUsed(), 41);
  SetFullMesh(64 * 41, 48);
  ASSERT_EQ(display->LoadTexture(""), 0);
  ASSERT_EQ(display->monitorPushes.size(), 41u);
  EXPECT_EQ(display->monitorPushes.back(), 40);
  unsigned char px[3] = {};
  display->PullBytes(64u * 40u + 1u, 0u, 64u * 40u + 2u, 1u, px);
  EXPECT_EQ(px[0], 200) << "the last monitor got its part";
  kvx::DisplayCalibrationMesh::Release();
}

TEST_F(GDIDisplay, SavingReportsTheWritersAnswer)
{
  kvx::testing::ScratchDir dir;
  EXPECT_EQ(display->SaveImageToFile(dir.File("screen.png").c_str()), 0);
  EXPECT_FALSE(kvx::testing::ReadFile(dir.File("screen.png")).empty());
  EXPECT_NE(display->SaveImageToFile(dir.File("screen.unknownformat").c_str()), 0);
  EXPECT_NE(display->SaveImageToFile(dir.File("no/such/folder/screen.png").c_str()), 0);
}

TEST(GDIDisplayLife, DestroyingADisplayReleasesTheCalibrationMesh)
{
  SetFullMesh(10, 10);
  ASSERT_NE(kvx::DisplayCalibrationMesh::GetMesh(), nullptr);
  kvx::WindowsGDIDisplay::New()->UnRegister();
  EXPECT_EQ(kvx::DisplayCalibrationMesh::GetMesh(), nullptr);
  EXPECT_EQ(kvx::DisplayCalibrationMesh::GetTuv(), nullptr);
}
