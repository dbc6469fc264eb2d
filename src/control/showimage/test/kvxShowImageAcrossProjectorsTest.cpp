#include "kvxShowImageAcrossProjectors.h"

#include "kvxChooser.h"
#include "kvxConnectivityGraphMxN.h"
#include "kvxCreateMeshWarpingRepresentation.h"
#include "kvxCreateTestDisplayWarping.h"
#include "kvxDataArray.h"
#include "kvxDirectXDisplay.h"
#include "kvxErrorHelper.h"
#include "kvxFakeClock.h"
#include "kvxImageTestSupport.h"
#include "kvxMemoryDisplay.h"
#include "kvxScreenRegion.h"
#include "kvxShowImageHelper.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxTestTriangleMesh.h"
#include "kvxWarpEngine.h"
#include "kvxWarpEngineManager.h"
#include "kvxWindowsGDIDisplay.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using kvx::ShowImageAcrossProjectors;
typedef ShowImageAcrossProjectors::Picture Picture;

namespace
{
// Monitors of w x h side by side; keeps every push, with its monitor (-1 for
// the rectangle form).
class RecordingDisplay : public kvx::testing::MemoryDisplay
{
public:
  static RecordingDisplay *New() { return new RecordingDisplay; }

  struct Push
  {
    int Monitor;
    unsigned X0, Y0, X1, Y1;
    std::vector<unsigned char> Pixels;
    std::array<unsigned char, 3> Pixel(unsigned x, unsigned y) const
    {
      size_t const at = (size_t(y) * (X1 - X0) + x) * 3;
      return {Pixels[at], Pixels[at + 1], Pixels[at + 2]};
    }
  };

  void Layout(int monitors, int w, int h)
  {
    InitializeForAddingMonitors(monitors);
    for (int i = 0; i < monitors; ++i)
    {
      int across = 0;
      int down = 0;
      AddClusterMonitor(w * i, 0, w * (i + 1), h, across, down);
    }
  }

  int PushBytes(unsigned int const &x0, unsigned int const &y0, unsigned int const &x1,
                unsigned int const &y1, void *pixels) override
  {
    return Record(-1, x0, y0, x1, y1, pixels);
  }
  int PushBytes(int const &monitor, unsigned int const &x0, unsigned int const &y0,
                unsigned int const &x1, unsigned int const &y1, void *pixels) override
  {
    return Record(monitor, x0, y0, x1, y1, pixels);
  }

  std::vector<Push> Recorded;

private:
  int Record(int monitor, unsigned x0, unsigned y0, unsigned x1, unsigned y1, void *pixels)
  {
    Push p{monitor, x0, y0, x1, y1, {}};
    auto const *bytes = static_cast<unsigned char *>(pixels);
    p.Pixels.assign(bytes, bytes + size_t(x1 - x0) * (y1 - y0) * 3);
    Recorded.push_back(std::move(p));
    return 0;
  }
};

// The calibration mesh of the last mesh output, set for one test: an
// identity warp of the picture onto the display area [0, w) x [0, h), every
// blend 1.
class IdentityCalibration
{
public:
  IdentityCalibration(float w, float h)
  {
    Drop();
    auto mesh = kvx::testing::MakeTriangleMesh(
        {kvx::Vector2(0, 0), kvx::Vector2(w, 0), kvx::Vector2(0, h), kvx::Vector2(w, h)},
        {0, 1, 3, 0, 3, 2});
    auto tuv = kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
    tuv->SetNumElements(4);
    EXPECT_EQ(tuv->Allocate(), 0);
    (*tuv)[0] = kvx::Vector2(0, 0);
    (*tuv)[1] = kvx::Vector2(1, 0);
    (*tuv)[2] = kvx::Vector2(0, 1);
    (*tuv)[3] = kvx::Vector2(1, 1);
    auto alpha = kvx::MakeNew<kvx::DataArray<float>>();
    alpha->SetNumElements(4);
    EXPECT_EQ(alpha->Allocate(), 0);
    alpha->Fill(1.0f);
    kvx::SetCountedObject(kvx::CreateMeshWarpingRepresentation::m_CalibrationMesh, mesh.Get());
    kvx::SetCountedObject(kvx::CreateMeshWarpingRepresentation::m_Tuv, tuv.Get());
    kvx::SetCountedObject(kvx::CreateMeshWarpingRepresentation::m_Alpha, alpha.Get());
  }
  ~IdentityCalibration() { Drop(); }
  IdentityCalibration(IdentityCalibration const &) = delete;
  IdentityCalibration &operator=(IdentityCalibration const &) = delete;

  static void Drop()
  {
    kvx::ReleaseCountedObject(kvx::CreateMeshWarpingRepresentation::m_CalibrationMesh);
    kvx::ReleaseCountedObject(kvx::CreateMeshWarpingRepresentation::m_Tuv);
    kvx::ReleaseCountedObject(kvx::CreateMeshWarpingRepresentation::m_Alpha);
  }
};

kvx::SmartPointer<Picture> Solid(int w, int h, unsigned char value)
{
  auto picture = kvx::MakeNew<Picture>();
  picture->SetWidth(w);
  picture->SetHeight(h);
  EXPECT_EQ(picture->Allocate(), 0);
  std::memset(picture->GetDataPointer(), value, size_t(w) * h * 3);
  return picture;
}

TEST(ShowImageAcrossProjectors, WithoutReadingTheFileShowsTheYellowGrid)
{
  kvx::testing::ScopedSettings settings("ReadTheFile = 0\n");
  kvx::testing::LogCapture log;
  IdentityCalibration calibration(1920, 1080);
  auto display = kvx::MakeNew<RecordingDisplay>();
  display->Layout(1, 1920, 1080);
  auto show = kvx::MakeNew<ShowImageAcrossProjectors>();
  show->SetDisplay(display);
  EXPECT_EQ(show->LoadTexture(std::string("no such file.png")), 0);
  EXPECT_EQ(display->Clears, 1);
  ASSERT_EQ(display->Recorded.size(), 1u);
  RecordingDisplay::Push const &push = display->Recorded[0];
  EXPECT_EQ(push.X1 - push.X0, 1920u);
  EXPECT_EQ(push.Y1 - push.Y0, 1080u);
  // Lines two pixels thick every 20, black between them.
  std::array<unsigned char, 3> const yellow = {0, 200, 200};
  std::array<unsigned char, 3> const black = {0, 0, 0};
  EXPECT_EQ(push.Pixel(0, 500), yellow);
  EXPECT_EQ(push.Pixel(21, 500), yellow);
  EXPECT_EQ(push.Pixel(500, 40), yellow);
  EXPECT_EQ(push.Pixel(10, 10), black);
  EXPECT_EQ(push.Pixel(1910, 1070), black);
}

TEST(ShowImageAcrossProjectors, ReadingAMissingFileGivesTheReadersError)
{
  kvx::testing::ScopedSettings settings("");
  kvx::testing::LogCapture log;
  auto display = kvx::MakeNew<RecordingDisplay>();
  display->Layout(1, 64, 48);
  auto show = kvx::MakeNew<ShowImageAcrossProjectors>();
  show->SetDisplay(display);
  int const err = show->LoadTexture(std::string("/nonexistent/picture.png"));
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(err), 3);
  EXPECT_TRUE(display->Recorded.empty());
}

TEST(ShowImageAcrossProjectors, HelperFollowsTheNumberOfUsedMonitors)
{
  kvx::testing::ScopedSettings settings("");
  kvx::testing::LogCapture log;
  for (int monitors : {40, 41})
  {
    SCOPED_TRACE(monitors);
    IdentityCalibration calibration(8.0f * monitors, 6);
    auto display = kvx::MakeNew<RecordingDisplay>();
    display->Layout(monitors, 8, 6);
    auto show = kvx::MakeNew<ShowImageAcrossProjectors>();
    show->SetDisplay(display);
    EXPECT_EQ(show->LoadTexture(Solid(16, 12, 90)), 0);
    if (monitors == 40)
    {
      // One warp over the whole display.
      ASSERT_EQ(display->Recorded.size(), 1u);
      EXPECT_EQ(display->Recorded[0].Monitor, -1);
      EXPECT_EQ(display->Recorded[0].X1, 320u);
    }
    else
    {
      // One warp a monitor, from the last down to the first.
      ASSERT_EQ(display->Recorded.size(), 41u);
      EXPECT_EQ(display->Recorded.front().Monitor, 40);
      EXPECT_EQ(display->Recorded.back().Monitor, 0);
      EXPECT_EQ(display->Recorded.back().X1 - display->Recorded.back().X0, 8u);
      EXPECT_EQ(display->Recorded.back().Pixel(3, 3)[0], 90);
    }
  }
}

TEST(ShowImageAcrossProjectors, SoftwareWarpNeedsTheCalibrationMesh)
{
  kvx::testing::ScopedSettings settings("");
  kvx::testing::LogCapture log;
  IdentityCalibration::Drop();
  auto display = kvx::MakeNew<RecordingDisplay>();
  display->Layout(2, 8, 6);
  auto show = kvx::MakeNew<ShowImageAcrossProjectors>();
  show->SetDisplay(display);
  EXPECT_EQ(show->LoadTexture(Solid(16, 12, 90)), 1);
  EXPECT_TRUE(display->Recorded.empty());
}

TEST(ShowImageAcrossProjectors, WireFrameDrawsTheMeshEdges)
{
  kvx::testing::ScopedSettings settings("");
  kvx::testing::LogCapture log;
  IdentityCalibration calibration(16, 12);
  auto display = kvx::MakeNew<RecordingDisplay>();
  display->Layout(1, 16, 12);
  auto show = kvx::MakeNew<ShowImageAcrossProjectors>();
  show->SetDisplay(display);
  show->SetWireFrameMode(true);
  EXPECT_EQ(show->LoadTexture(Solid(16, 12, 90)), 0);
  ASSERT_EQ(display->Recorded.size(), 1u);
  std::array<unsigned char, 3> const green = {50, 250, 50};
  // The diagonal edge (0, 0) to (16, 12) and the top edge.
  EXPECT_EQ(display->Recorded[0].Pixel(8, 6), green);
  EXPECT_EQ(display->Recorded[0].Pixel(5, 0), green);
  EXPECT_EQ(display->Recorded[0].Pixel(2, 8)[0], 90);
  // The whole-display helper draws without the offset warning.
  EXPECT_FALSE(log.Contains("Hack -- did not account for offsets here!"));
}

TEST(ShowImageAcrossProjectors, Direct3DDisplayShowsNothingItself)
{
  kvx::testing::ScopedSettings settings("");
  kvx::testing::LogCapture log;
  IdentityCalibration calibration(16, 12);
  auto display = kvx::MakeNew<kvx::DirectXDisplay>();
  auto show = kvx::MakeNew<ShowImageAcrossProjectors>();
  show->SetDisplay(display);
  EXPECT_EQ(show->LoadTexture(Solid(16, 12, 90)), 50);
}

// A warping box that is on and does nothing else.
class WarpingBox : public kvx::WarpEngine
{
public:
  static kvx::WarpEngine *Make() { return new WarpingBox; }
  int Disconnect() override { return 0; }
  int SetEngineIndex(int index) override
  {
    m_HardwareId = index;
    return 0;
  }
  int GetWarpingEnabled(int &on) override
  {
    on = 1;
    return 0;
  }
  int GetBlendingEnabled(int &on) override
  {
    on = 1;
    return 0;
  }
  int WarpOn() override { return 0; }
  int WarpOff() override { return 0; }
  int BlendOn() override { return 0; }
  int BlendOff() override { return 0; }
  int BlankOutput() override { return 0; }
  int UnBlankOutput() override { return 0; }
  int GetCorners(kvx::Vector2 corners[4]) override
  {
    for (int i = 0; i < 4; ++i)
    {
      corners[i] = kvx::Vector2();
    }
    return 0;
  }
  int SetOverlap(kvx::Vector2[4], int) override { return 0; }
};

// Two warping boxes side by side on two 8 x 6 monitors, signals of 20 x 6
// pixels: the second box's part of a picture starts at x = 20.
class WarpingBoxes : public ::testing::Test
{
protected:
  // A show on the boxes with or without the graphics card's overlap.
  kvx::SmartPointer<ShowImageAcrossProjectors> Show(bool overlap)
  {
    settings = std::make_unique<kvx::testing::ScopedSettings>(
        std::string("TalkToWarpEngines = 1\nWarpEngineCOMPorts = a b\nNumMonitorPerRow = 2\n"
                    "NumMonitorPerColumn = 1\nUseGraphicsCardOverlap = ") +
        (overlap ? "1" : "0") + "\n");
    display->Layout(2, 8, 6);
    auto manager = kvx::MakeNew<kvx::WarpEngineManager>();
    auto region = kvx::MakeNew<kvx::ScreenRegion>();
    region->SetScreenType(kvx::ScreenRegion::Flat);
    auto graph = kvx::MakeNew<kvx::ConnectivityGraphMxN>();
    graph->SetScreenRegion(region);
    manager->SetConnectivityGraph(graph);
    manager->SetDisplaySignalResolution(20, 6);
    auto show = kvx::MakeNew<ShowImageAcrossProjectors>();
    show->SetDisplay(display);
    show->SetWarpEngineManager(manager);
    return show;
  }

  // The engines' set-up polls its workers on the clock.
  kvx::Clock::Scope clock{std::make_shared<kvx::FakeClock>()};
  kvx::Chooser::ScopedWarpEngineFactory boxes{WarpingBox::Make};
  std::unique_ptr<kvx::testing::ScopedSettings> settings;
  kvx::testing::LogCapture log;
  kvx::SmartPointer<RecordingDisplay> display = kvx::MakeNew<RecordingDisplay>();
};

TEST_F(WarpingBoxes, WithoutCardOverlapEveryMonitorGetsTheWholePictureUnwarped)
{
  auto show = Show(false);
  ASSERT_FALSE(show->UseOverlaps());
  // A picture of its own size, not the monitors': no mesh warps it.
  auto picture = Solid(30, 10, 77);
  EXPECT_EQ(show->LoadTexture(picture), 0);
  ASSERT_EQ(display->Recorded.size(), 2u);
  for (int i = 0; i < 2; ++i)
  {
    RecordingDisplay::Push const &push = display->Recorded[static_cast<size_t>(i)];
    int const k = 1 - i;
    EXPECT_EQ(push.Monitor, k);
    EXPECT_EQ(push.X0, 8u * k);
    EXPECT_EQ(push.Y0, 0u);
    EXPECT_EQ(push.X1 - push.X0, 30u);
    EXPECT_EQ(push.Y1 - push.Y0, 10u);
    EXPECT_EQ(push.Pixels, std::vector<unsigned char>(picture->GetDataPointer(),
                                                      picture->GetDataPointer() + 30 * 10 * 3));
  }
}

TEST_F(WarpingBoxes, WithCardOverlapEachMonitorGetsItsPartAndNothingBeyondThePicture)
{
  auto show = Show(true);
  ASSERT_TRUE(show->UseOverlaps());
  // Columns tell where a part was cut from.
  auto picture = Solid(16, 6, 0);
  for (int y = 0; y < 6; ++y)
  {
    for (int x = 0; x < 16; ++x)
    {
      picture->GetPixel(x, y)[0] = static_cast<unsigned char>(x);
    }
  }
  EXPECT_EQ(show->LoadTexture(picture), 0);
  // The second box starts at 20, beyond the picture's 16 columns.
  ASSERT_EQ(display->Recorded.size(), 1u);
  RecordingDisplay::Push const &push = display->Recorded[0];
  EXPECT_EQ(push.Monitor, 0);
  EXPECT_EQ(push.X1 - push.X0, 8u);
  EXPECT_EQ(push.Y1 - push.Y0, 6u);
  EXPECT_EQ(push.Pixel(7, 5)[0], 7);
  EXPECT_TRUE(log.Contains("disp xoff yoff 1 20 0"));
  EXPECT_TRUE(log.Contains("subregion 20 0 16 6"));
}

TEST(ShowImageAcrossProjectors, RepresentationCreatorFollowsTheDisplay)
{
  kvx::testing::LogCapture log;
  auto show = kvx::MakeNew<ShowImageAcrossProjectors>();
  EXPECT_STREQ(show->GetRepresentationCreator()->GetClassName(), "CreateTestDisplayWarping");
  auto gdi = kvx::MakeNew<kvx::WindowsGDIDisplay>();
  show->SetDisplay(gdi);
  EXPECT_STREQ(show->GetRepresentationCreator()->GetClassName(), "CreateMeshWarpingRepresentation");
  EXPECT_EQ(log.CountContaining("Should do something here!"), 1);
  // The same display again changes nothing.
  show->SetDisplay(gdi);
  EXPECT_EQ(log.CountContaining("Should do something here!"), 1);
  show->SetDisplay(kvx::MakeNew<kvx::DirectXDisplay>());
  EXPECT_STREQ(show->GetRepresentationCreator()->GetClassName(), "CreateDirectXMesh");
}
} // namespace
