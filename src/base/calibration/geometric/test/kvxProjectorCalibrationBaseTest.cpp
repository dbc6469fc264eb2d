#include "kvxProjectorCalibrationBase.h"

#include "kvxCamera.h"
#include "kvxCameraGroup.h"
#include "kvxDataArrayOfObjects.h"
#include "kvxErrorHelper.h"
#include "kvxFindGridFromImage.h"
#include "kvxImageContainer.h"
#include "kvxMemoryDisplay.h"
#include "kvxRectilinearGrid.h"
#include "kvxRegistry.h"
#include "kvxSyntheticPictures.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

using kvx::ProjectorCalibrationBase;

namespace
{
// Opens the protected operations to the tests.
class Calibration : public ProjectorCalibrationBase
{
public:
  static Calibration *New() { return new Calibration; }
  using ProjectorCalibrationBase::CacheNormalizeImageToDisk;
  using ProjectorCalibrationBase::ChooseCameras;
  using ProjectorCalibrationBase::CreateGridOfSpots;
  using ProjectorCalibrationBase::CreateGridOfSpotsFromBrightImageSize;
  using ProjectorCalibrationBase::GetDesiredPixelX;
  using ProjectorCalibrationBase::GetDesiredPixelY;
  using ProjectorCalibrationBase::ReadNormalizeImageFromCache;
  using ProjectorCalibrationBase::ShowCentralGridRegion;
};

// A camera that shows the picture it was given and answers a code.
class PictureCamera : public kvx::Camera
{
public:
  kvxTypeMacro(PictureCamera, kvx::Camera);
  kvxNewMacro(PictureCamera);
  int Answer = 0;
  int IncreaseGain() override { return kvx::KVX_NOT_IMPLEMENTED; }
  int DecreaseGain() override { return kvx::KVX_NOT_IMPLEMENTED; }
  int GetISOSpeed() override { return 100; }
  int SetISOSpeed(int) override { return 0; }
  int IncreaseISOSpeed() override { return 0; }
  int DecreaseISOSpeed() override { return 0; }
  void SetDesiredCameraName(char const *const) override {}
  std::wstring GetActualCameraName() override { return L"Picture"; }
  int GetColorOrder() override { return 2; }
  int Update() override { return Answer; }
  void Show(kvx::Data2D<unsigned char, 3> *picture)
  {
    GetOutputImageContainer()->SetImageData(picture);
  }

protected:
  PictureCamera() = default;
};

// A dark 640 x 480 camera picture with a lit w x h rectangle.
kvx::SmartPointer<kvx::testing::Picture> LitRectangle(int w, int h)
{
  auto p = kvx::testing::MakePicture(640, 480, 10, 3, 5);
  if (w > 0 && h > 0)
  {
    // The filled polygon takes the pixels on its edges too.
    double const x = 320 - w / 2.0;
    double const y = 240 - h / 2.0;
    w -= 1;
    h -= 1;
    int const white[3] = {220, 220, 220};
    kvx::testing::FillConvex(p.Get(), {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, white, 4,
                             9);
  }
  return p;
}

struct Rig
{
  kvx::SmartPointer<kvx::testing::MemoryDisplay> Display =
      kvx::MakeNew<kvx::testing::MemoryDisplay>();
  kvx::SmartPointer<kvx::CameraGroup> Group = kvx::MakeNew<kvx::CameraGroup>();
  std::vector<kvx::SmartPointer<PictureCamera>> Cameras;
  std::vector<kvx::SmartPointer<kvx::testing::Picture>> Pictures;

  // Monitors of w x h side by side.
  explicit Rig(std::vector<kvx::SmartPointer<kvx::testing::Picture>> pictures, int monitors = 1,
               int w = 1024, int h = 768)
      : Pictures(std::move(pictures))
  {
    Display->InitializeForAddingMonitors(monitors);
    for (int m = 0; m < monitors; ++m)
    {
      int across = 0, down = 0;
      Display->AddClusterMonitor(m * w, 0, (m + 1) * w, h, across, down);
    }
    Display->SetDrawingArea(unsigned(monitors * w), unsigned(h));
    auto list = kvx::MakeNew<kvx::DataArrayOfObjects<kvx::Camera>>();
    list->SetNumElements(unsigned(Pictures.size()));
    list->Allocate();
    for (size_t i = 0; i < Pictures.size(); ++i)
    {
      auto c = kvx::MakeNew<PictureCamera>();
      c->Show(Pictures[i].Get());
      list->SetElement(unsigned(i), c.Get());
      Cameras.push_back(c);
    }
    Group->SetCameras(list.Get());
  }

  kvx::SmartPointer<Calibration> Projector(int number)
  {
    auto p = kvx::SmartPointer<Calibration>::Take(Calibration::New());
    p->SetProjectorNum(number);
    p->SetDisplay(Display.Get());
    p->SetCameraGroup(Group.Get());
    p->ClassInitialize();
    return p;
  }
};

// A fresh registry folder for the test's lifetime.
class ScopedRegistry
{
public:
  ScopedRegistry() { setenv("KVX_REGISTRY_DIR", m_Dir.Path().c_str(), 1); }
  ~ScopedRegistry() { unsetenv("KVX_REGISTRY_DIR"); }

private:
  kvx::testing::ScratchDir m_Dir;
};

int Code(int err)
{
  return kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(err);
}
} // namespace

TEST(ProjectorCalibrationBase, PerProjectorSettingsOverrideTheGeneralOnes)
{
  kvx::testing::ScopedSettings settings(
      "DesiredPixelX = 20\nDesiredPixelX2 = 30\nDesiredPixelY = 5000\n");
  Rig rig({});
  for (int p : {0, 1, 2, 3})
  {
    auto c = rig.Projector(p);
    EXPECT_EQ(c->GetDesiredPixelX(), p == 2 ? 30 : 20) << p;
    EXPECT_EQ(c->GetDesiredPixelY(), 1000);
    EXPECT_EQ(c->GetDisplayOrientation(), 0);
  }
}

TEST(ProjectorCalibrationBase, FrontEndRegistryValuesOverrideWithUseVYRProjector)
{
  ScopedRegistry registry;
  kvx::testing::ScopedSettings settings(
      "UseVYRProjector = 1\nMaxNumSpotsInSpotPatternX = 100\nMaxNumSpotsInSpotPatternY = 100\n");
  Rig rig({});
  EXPECT_EQ(rig.Projector(0)->GetMaxNumSpotsInSpotPatternX(), 30);
  using kvx::platform::Hive;
  using kvx::platform::Registry;
  // The front end spells the key in capitals.
  ASSERT_TRUE(Registry::WriteDword(Hive::CurrentUser,
                                   "SOFTWARE\\Vyr Projector Toolchest\\Tandemtrim",
                                   "MaxNumSpotsInSpotPatternX", 40));
  ASSERT_TRUE(Registry::WriteString(Hive::CurrentUser, ProjectorCalibrationBase::FrontEndKey,
                                    "DesiredSpotSpacing", "2.5"));
  auto c = rig.Projector(0);
  EXPECT_EQ(c->GetMaxNumSpotsInSpotPatternX(), 40);
  EXPECT_EQ(c->GetMaxNumSpotsInSpotPatternY(), 30);
  EXPECT_FLOAT_EQ(c->GetDesiredSpotSpacing(), 2.5f);
  EXPECT_EQ(c->GetDesiredPixelX(), 12);

  // Values below the settings' minima are raised, with a warning.
  ASSERT_TRUE(Registry::WriteDword(Hive::CurrentUser, ProjectorCalibrationBase::FrontEndKey,
                                   "DesiredPixelX", 0));
  ASSERT_TRUE(Registry::WriteDword(Hive::CurrentUser, ProjectorCalibrationBase::FrontEndKey,
                                   "MaxNumSpotsInSpotPatternY", 1));
  kvx::testing::LogCapture log;
  c = rig.Projector(0);
  EXPECT_EQ(c->GetDesiredPixelX(), 1);
  EXPECT_EQ(c->GetMaxNumSpotsInSpotPatternY(), 4);
  EXPECT_EQ(log.CountContaining("WARNING:"), 2);
}

TEST(ProjectorCalibrationBase, SpotChannelWhiteMakesTheSolidColourWhite)
{
  struct Case
  {
    char const *settings;
    unsigned char colour[3];
  } const cases[] = {
      {"BrightColorChannelToShow = 1\n", {255, 255, 255}},
      {"ColorChannelToShow = 2\nBrightColorChannelToShow = 1\n", {0, 255, 0}},
  };
  for (Case const &c : cases)
  {
    kvx::testing::ScopedSettings settings(c.settings);
    Rig rig({}, 2);
    auto p = rig.Projector(1);
    ASSERT_EQ(ProjectorCalibrationBase::SolidColorProjection(p.Get()), 0);
    EXPECT_EQ(rig.Display->PushX, 1024u);
    EXPECT_EQ(rig.Display->PushWidth, 1024u);
    EXPECT_EQ(rig.Display->PushHeight, 768u);
    auto const px = rig.Display->Pixel(500, 400);
    EXPECT_EQ(px[0], c.colour[0]);
    EXPECT_EQ(px[1], c.colour[1]);
    EXPECT_EQ(px[2], c.colour[2]);
  }
}

TEST(ProjectorCalibrationBase, EveryCameraFailingGivesTheLastCodeAndNoPattern)
{
  kvx::testing::ScopedSettings settings("");
  Rig rig({LitRectangle(0, 0), LitRectangle(0, 0)});
  auto p = rig.Projector(0);
  kvx::testing::LogCapture log;
  int const err = ProjectorCalibrationBase::SolidColorCaptureProjection(p.Get());
  EXPECT_NE(err, 0);
  EXPECT_EQ(p->GetGridOfSpots(), nullptr);
  EXPECT_EQ(log.CountContaining("Failed to capture Bright region for camera 1 for projector 1"), 3);
  EXPECT_FALSE(log.Contains("assuming the smallest bright region"));
}

TEST(ProjectorCalibrationBase, TheGridIsSizedFromTheSmallestBrightWidthAndHeight)
{
  kvx::testing::ScopedSettings settings("");
  Rig rig({LitRectangle(300, 200), LitRectangle(280, 220), LitRectangle(0, 0)});
  auto p = rig.Projector(0);
  kvx::testing::LogCapture log;
  ASSERT_EQ(ProjectorCalibrationBase::SolidColorCaptureProjection(p.Get()), 0);
  // The dark camera's failure is logged, the others' results stand.
  EXPECT_TRUE(log.Contains("Failed to capture Bright region for camera 2 for projector 1"));
  EXPECT_TRUE(log.Contains("assuming the smallest bright region is the one"));
  EXPECT_TRUE(log.Contains("Final Bright Size for proj:0:280 200")) << log.Text();
  ASSERT_NE(p->GetGridOfSpots(), nullptr);
  EXPECT_TRUE(p->HasCameraCollectedInfo(0));
  EXPECT_TRUE(p->HasCameraCollectedInfo(1));
  EXPECT_FALSE(p->HasCameraCollectedInfo(2));
  // Spot size trunc(1024 / 280 * 12) x trunc(768 / 200 * 12).
  EXPECT_EQ(p->GetGridOfSpots()->GetRectangleSizeX(), 43);
  EXPECT_EQ(p->GetGridOfSpots()->GetRectangleSizeY(), 46);
  kvx::CameraCollectedInfo const &second = p->GetCameraDeterminedInfo()->GetDataPointer()[1];
  EXPECT_EQ(second.GetBrightImageX(), 280);
  EXPECT_EQ(second.GetExpectedSpotSizeX(), 12);
  EXPECT_EQ(second.GetExpectedSpotSizeY(), 13);
}

TEST(ProjectorCalibrationBase, AZeroBrightOverrideEndsTheCaptureWithACode)
{
  kvx::testing::ScopedSettings settings("BrightOverrideX0 = 0\n");
  Rig rig({LitRectangle(300, 200)});
  auto p = rig.Projector(0);
  int const err = ProjectorCalibrationBase::SolidColorCaptureProjection(p.Get());
  EXPECT_EQ(Code(err), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_TRUE(kvx::ErrorHelper::DoesErrorHaveCustomMessage(err));
  EXPECT_EQ(p->GetGridOfSpots(), nullptr);
}

TEST(ProjectorCalibrationBase, SpotPatternFitsWholeSpotsAndShrinksToTheMaximum)
{
  kvx::testing::ScopedSettings settings(
      "DesiredSpotSpacing = 1.4\nMaxNumSpotsInSpotPatternX = 30\n");
  {
    auto g = kvx::MakeNew<ProjectorCalibrationBase::SpotPattern>();
    g->GetOutput()->SetWidth(1024);
    g->GetOutput()->SetHeight(768);
    g->SetRectangleSizeX(10);
    g->SetRectangleSizeY(10);
    g->SetSpaceX(24);
    g->SetSpaceY(24);
    g->SetOffsetSizeX(0);
    g->SetOffsetSizeY(0);
    g->ComputeNumxNumy();
    EXPECT_EQ(g->GetNumx(), 43);
    EXPECT_EQ(g->GetNumy(), 32);
  }
  // 1440 / 24 = 60 columns against at most 30: factor 2.
  Rig rig({}, 1, 1440, 768);
  auto p = rig.Projector(0);
  float fx = 1.0f, fy = 1.0f;
  p->CreateGridOfSpots(10, 10, fx, fy);
  ASSERT_NE(p->GetGridOfSpots(), nullptr);
  EXPECT_FLOAT_EQ(fx, 2.0f);
  EXPECT_FLOAT_EQ(fy, 1.0f);
  EXPECT_EQ(p->GetGridOfSpots()->GetRectangleSizeX(), 14);
  EXPECT_EQ(p->GetGridOfSpots()->GetSpaceX(), 48);
  EXPECT_EQ(p->GetGridOfSpots()->GetNumx(), 30);
  kvx::RectilinearGrid *grid = p->GetProjectorInputSpaceGrid();
  EXPECT_EQ(grid->GetNumx(), 30);
  EXPECT_FLOAT_EQ(grid->GetOffsetx(), 6.5f);
  EXPECT_FLOAT_EQ(grid->GetSpacex(), 48.0f);
}

TEST(ProjectorCalibrationBase, OrientationThreeSwapsTheBrightSizes)
{
  kvx::testing::ScopedSettings settings("");
  Rig rig({}, 2);
  for (int o : {0, 3})
  {
    auto p = rig.Projector(1);
    p->SetDisplayOrientation(o);
    p->CreateGridOfSpotsFromBrightImageSize(256, 192 * 2);
    ASSERT_NE(p->GetGridOfSpots(), nullptr);
    // 1024 x 768 monitor: orientation 3 divides the width by the bright height.
    EXPECT_EQ(p->GetGridOfSpots()->GetRectangleSizeX(), o == 3 ? 32 : 48) << o;
    EXPECT_EQ(p->GetGridOfSpots()->GetRectangleSizeY(), o == 3 ? 36 : 24) << o;
    // In global display coordinates.
    EXPECT_GT(p->GetProjectorInputSpaceGrid()->GetOffsetx(), 1024.0f);
  }
}

TEST(ProjectorCalibrationBase, PartialPatternShowsFiveSpotsOfTheCentralBlock)
{
  kvx::testing::ScopedSettings settings(
      "PartialPatternForOrientation = 1\nDesiredSpotSpacing = 1\n");
  Rig rig({});
  auto p = rig.Projector(0);
  float fx = 1.0f, fy = 1.0f;
  p->CreateGridOfSpots(10, 10, fx, fy);
  int x0 = -1, y0 = -1;
  ASSERT_EQ(p->ShowCentralGridRegion(x0, y0, 3, 3), 0);
  // 51 x 38 spots: the block starts one before the middle column.
  EXPECT_EQ(x0, 24);
  EXPECT_EQ(y0, 18);
  int lit = 0;
  for (int y = 0; y < 768; ++y)
  {
    for (int x = 0; x < 1024; ++x)
    {
      lit += rig.Display->Pixel(x, y)[0] == 255 ? 1 : 0;
    }
  }
  EXPECT_EQ(lit, 5 * 100);
  // The last spot of the second row is the one left out.
  EXPECT_EQ(rig.Display->Pixel(20 * 26 + 5, 20 * 19 + 5)[0], 0);
  EXPECT_EQ(rig.Display->Pixel(20 * 25 + 5, 20 * 19 + 5)[0], 255);
  EXPECT_EQ(rig.Display->Pixel(20 * 26 + 5, 20 * 18 + 5)[0], 255);
  // The pattern's pixels go once shown.
  EXPECT_EQ(p->GetGridOfSpots()->GetOutput()->GetDataPointer(), nullptr);
}

TEST(ProjectorCalibrationBase, NormaliseCacheRoundTripsAndReportsItsFailures)
{
  kvx::testing::ScopedTempDirectory temp;
  Rig rig({});
  auto p = rig.Projector(3);
  kvx::CameraCollectedInfo info;
  auto image = kvx::MakeNew<kvx::Data2D<float, 1>>();
  image->SetWidth(4);
  image->SetHeight(3);
  image->Allocate();
  for (int i = 0; i < 12; ++i)
  {
    image->GetDataPointer()[i] = 0.5f + float(i);
  }
  info.SetNormalizeImage(image.Get());
  ASSERT_EQ(p->CacheNormalizeImageToDisk(info, 1, 3), 0);
  EXPECT_EQ(image->GetDataPointer(), nullptr);
  EXPECT_EQ(kvx::testing::ReadFile(temp.File("normalizecache1-3")).size(), 12u * 4u);
  ASSERT_EQ(p->ReadNormalizeImageFromCache(info, 1, 3), 0);
  ASSERT_NE(image->GetDataPointer(), nullptr);
  EXPECT_FLOAT_EQ(image->GetDataPointer()[11], 11.5f);

  EXPECT_EQ(Code(p->ReadNormalizeImageFromCache(info, 2, 3)),
            kvx::KVX_UNABLE_TO_OPEN_FILE_FOR_READING);
  // A folder of the cache file's name can be neither removed as a file nor
  // written.
  ASSERT_EQ(system(("mkdir -p '" + temp.File("normalizecache0-3") + "/x'").c_str()), 0);
  EXPECT_EQ(Code(p->CacheNormalizeImageToDisk(info, 0, 3)), kvx::KVX_UNABLE_TO_DELETE_FILE);
  ASSERT_EQ(system(("rm -rf '" + temp.File("normalizecache0-3") + "'").c_str()), 0);
  // A link into a missing folder: nothing to remove, nothing can be opened.
  ASSERT_EQ(symlink(temp.File("missing/file").c_str(), temp.File("normalizecache0-3").c_str()), 0);
  EXPECT_EQ(Code(p->CacheNormalizeImageToDisk(info, 0, 3)),
            kvx::KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING);
  // A short cache file is refused.
  ASSERT_EQ(unlink(temp.File("normalizecache0-3").c_str()), 0);
  kvx::testing::WriteFile(temp.File("normalizecache0-3"), "abcd");
  EXPECT_EQ(Code(p->ReadNormalizeImageFromCache(info, 0, 3)),
            kvx::KVX_UNABLE_TO_OPEN_FILE_FOR_READING);
}

TEST(ProjectorCalibrationBase, TheCameraUseArrayCountsOnlyWithOneFlagPerCamera)
{
  kvx::testing::ScopedSettings settings("");
  Rig rig({LitRectangle(300, 200), LitRectangle(0, 0), LitRectangle(0, 0)});
  auto p = rig.Projector(0);
  auto flags = [](std::vector<bool> v)
  {
    auto a = kvx::MakeNew<kvx::DataArray<bool>>();
    a->SetNumElements(unsigned(v.size()));
    a->Allocate();
    for (size_t i = 0; i < v.size(); ++i)
    {
      a->GetDataPointer()[i] = v[i];
    }
    return a;
  };
  auto chosen = [&]()
  {
    auto use = kvx::MakeNew<kvx::DataArray<bool>>();
    p->ChooseCameras(*use);
    std::vector<bool> v;
    for (unsigned i = 0; i < use->GetNumElements(); ++i)
    {
      v.push_back(use->GetDataPointer()[i]);
    }
    return v;
  };
  // No bright image anywhere: every camera.
  EXPECT_EQ(chosen(), (std::vector<bool>{true, true, true}));
  auto three = flags({false, true, false});
  p->SetCameraUseArray(three.Get());
  EXPECT_EQ(chosen(), (std::vector<bool>{false, true, false}));
  // One flag too few: the cameras with a bright image instead.
  auto two = flags({false, true});
  p->SetCameraUseArray(two.Get());
  ASSERT_EQ(ProjectorCalibrationBase::SolidColorCaptureProjection(p.Get()), 0);
  EXPECT_EQ(chosen(), (std::vector<bool>{true, false, false}));
}
