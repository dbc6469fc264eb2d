#include "kvxSimulator.h"
#include "kvxEmulator.h"
#include "kvxSimulatorTestRig.h"

#include "kvxBlackPicture.h"
#include "kvxCameraCollectedInfo.h"
#include "kvxDataArrayOfObjects.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorCode.h"
#include "kvxGeometryCalibrationManager.h"
#include "kvxImageTestSupport.h"
#include "kvxImageWriter.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRectilinearGrid.h"
#include "kvxScreenCaptureCamera.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>
#include <sstream>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using kvx::MakeNew;
using kvx::SimulatorCameraGroup;
using kvx::SimulatorDisplay;
using kvx::SmartPointer;
using Picture = kvx::Data2D<unsigned char, 3>;

namespace
{
// A simulator kind that counts its calls and paints every camera grey.
class CountingSimulator : public kvx::Simulator
{
public:
  kvxNewMacro(CountingSimulator);
  void InitializeSimulator() override { ++Initialized; }
  int CreateCameraImages() override
  {
    ++Created;
    for (int i = 0; i < GetNumCameras(); ++i)
    {
      Picture *p = GetCameraObject(i)->m_Picture;
      GivenBlack = std::all_of(p->GetDataPointer(), p->GetDataPointer() + p->GetNumTuple() * 3,
                               [](unsigned char v) { return v == 0; });
      std::fill_n(p->GetDataPointer(), size_t(p->GetNumTuple()) * 3, 128);
    }
    return Result;
  }
  bool DrawsWholePictures() const override { return Whole; }
  bool Whole = false;
  bool GivenBlack = false;
  int Initialized = 0;
  int Created = 0;
  int Result = 0;

protected:
  CountingSimulator() = default;
};

using Rig = kvx::testing::SimulatorRig;

bool AllBytes(Picture const *p, unsigned char value)
{
  for (int i = 0; i < p->GetNumTuple() * 3; ++i)
  {
    if (p->GetDataPointer()[i] != value)
    {
      return false;
    }
  }
  return true;
}

char const *SmallCameras = "SimulatorCameraNumx = 32\nSimulatorCameraNumy = 24\n";
} // namespace

TEST(Simulator, TheFirstPictureIsComputedThenOnlyWhatChanged)
{
  kvx::testing::ScopedSettings settings(SmallCameras);
  kvx::testing::ScopedTempDirectory temp;
  auto simulator = MakeNew<CountingSimulator>();
  Rig rig(2, simulator.Get());
  // Nothing drawn, nothing changed: the first picture is computed all the same.
  rig.Display->Clear();
  ASSERT_EQ(rig.Display->HaveProjectorInputsChanged(), 0);
  ASSERT_EQ(rig.Group->Update(), 0);
  EXPECT_EQ(simulator->Initialized, 1);
  EXPECT_EQ(simulator->Created, 1);
  EXPECT_TRUE(simulator->IsInitialized());
  EXPECT_EQ(simulator->GetCameraGroup(), rig.Group.Get());
  EXPECT_TRUE(AllBytes(rig.Camera(1)->m_Picture, 128));
  // Every computed picture marks the monitors changed, so the next is too.
  EXPECT_EQ(rig.Display->HaveProjectorInputsChanged(), 1);
  ASSERT_EQ(rig.Group->Update(), 0);
  EXPECT_EQ(simulator->Created, 2);
  EXPECT_TRUE(rig.Camera(0)->m_PictureChanged);

  // Monitors cleared without pictures: black pictures, nothing computed.
  rig.Display->Clear();
  ASSERT_EQ(rig.Group->Update(), 0);
  EXPECT_EQ(simulator->Created, 2);
  EXPECT_EQ(simulator->Initialized, 1);
  ASSERT_NE(rig.Camera(0)->m_Picture, nullptr);
  EXPECT_EQ(rig.Camera(0)->m_Picture->GetWidth(), 32);
  EXPECT_TRUE(AllBytes(rig.Camera(0)->m_Picture, 0));

  // The kind's failure is the picture's.
  std::vector<unsigned char> white(8 * 8 * 3, 255);
  rig.Display->PushBytes(0, 0, 8, 8, white.data());
  simulator->Result = kvx::KVX_FAILURE;
  EXPECT_EQ(rig.Group->Update(), kvx::KVX_FAILURE);
}

// A picture comes back to a camera once nobody else holds it, black; one
// that someone keeps is never drawn over.
TEST(Simulator, PicturesComeBackBlackOnlyWhenNobodyElseHoldsThem)
{
  kvx::testing::ScopedSettings settings(SmallCameras);
  kvx::testing::ScopedTempDirectory temp;
  auto simulator = MakeNew<CountingSimulator>();
  Rig rig(2, simulator.Get());
  ASSERT_EQ(rig.Group->Update(), 0);
  SmartPointer<Picture> first(rig.Camera(0)->m_Picture);
  SmartPointer<Picture> const kept(rig.Camera(1)->m_Picture);
  ASSERT_EQ(rig.Group->Update(), 0);
  EXPECT_NE(rig.Camera(0)->m_Picture, first.Get());
  // The simulator keeps it to give it again.
  EXPECT_GT(first->GetReferenceCount(), 1);
  Picture const *again = first.Get();
  first.Reset();
  ASSERT_EQ(rig.Group->Update(), 0);
  EXPECT_EQ(rig.Camera(0)->m_Picture, again);
  for (int k = 0; k < 6; ++k)
  {
    ASSERT_EQ(rig.Group->Update(), 0);
    EXPECT_NE(rig.Camera(0)->m_Picture, kept.Get());
    EXPECT_NE(rig.Camera(1)->m_Picture, kept.Get());
  }
  EXPECT_TRUE(AllBytes(kept.Get(), 128));

  // Nothing to compute: pictures that came back are black again.
  rig.Display->Clear();
  for (int k = 0; k < 2; ++k)
  {
    ASSERT_EQ(rig.Group->Update(), 0);
    EXPECT_TRUE(AllBytes(rig.Camera(0)->m_Picture, 0));
    EXPECT_TRUE(AllBytes(rig.Camera(1)->m_Picture, 0));
  }
  EXPECT_EQ(simulator->Created, 9);
  EXPECT_TRUE(AllBytes(kept.Get(), 128));
}

// Where the consumer never reads a picture once it asks for the next, a
// camera's last picture comes back to it once nobody else holds it, black;
// one that someone keeps is left to them, never drawn over and not kept.
TEST(Simulator, WithReuseACamerasLastPictureComesBackOnlyWhenNobodyElseHoldsIt)
{
  kvx::testing::ScopedSettings settings(std::string(SmallCameras) +
                                        "SimulatorReusesLastPicture = 1\n");
  kvx::testing::ScopedTempDirectory temp;
  auto simulator = MakeNew<CountingSimulator>();
  Rig rig(2, simulator.Get());
  ASSERT_EQ(rig.Group->Update(), 0);
  Picture const *own = rig.Camera(0)->m_Picture;
  ASSERT_EQ(rig.Group->Update(), 0);
  EXPECT_EQ(rig.Camera(0)->m_Picture, own);
  SmartPointer<Picture> const kept(rig.Camera(1)->m_Picture);
  for (int k = 0; k < 6; ++k)
  {
    ASSERT_EQ(rig.Group->Update(), 0);
    EXPECT_NE(rig.Camera(0)->m_Picture, kept.Get());
    EXPECT_NE(rig.Camera(1)->m_Picture, kept.Get());
  }
  EXPECT_EQ(kept->GetReferenceCount(), 1);
  EXPECT_TRUE(AllBytes(kept.Get(), 128));
  // The camera's new picture comes back to it in turn.
  Picture const *next = rig.Camera(1)->m_Picture;
  ASSERT_EQ(rig.Group->Update(), 0);
  EXPECT_EQ(rig.Camera(1)->m_Picture, next);
  EXPECT_EQ(rig.Camera(0)->m_Picture, own);

  // Nothing to compute: pictures that came back are black again.
  rig.Display->Clear();
  for (int k = 0; k < 2; ++k)
  {
    ASSERT_EQ(rig.Group->Update(), 0);
    EXPECT_TRUE(AllBytes(rig.Camera(0)->m_Picture, 0));
    EXPECT_TRUE(AllBytes(rig.Camera(1)->m_Picture, 0));
  }
  EXPECT_EQ(simulator->Created, 9);
  EXPECT_TRUE(AllBytes(kept.Get(), 128));
}

// A kind that writes every byte is given the pictures it had before as they
// are; when nothing is computed they come back black all the same.
TEST(Simulator, AKindThatDrawsEveryByteGetsKeptPicturesUncleared)
{
  kvx::testing::ScopedSettings settings(SmallCameras);
  kvx::testing::ScopedTempDirectory temp;
  auto simulator = MakeNew<CountingSimulator>();
  simulator->Whole = true;
  Rig rig(1, simulator.Get());
  ASSERT_EQ(rig.Group->Update(), 0);
  EXPECT_TRUE(simulator->GivenBlack); // a new picture
  ASSERT_EQ(rig.Group->Update(), 0);
  ASSERT_EQ(rig.Group->Update(), 0);
  EXPECT_FALSE(simulator->GivenBlack); // the first one again
  EXPECT_TRUE(AllBytes(rig.Camera(0)->m_Picture, 128));

  rig.Display->Clear();
  ASSERT_EQ(rig.Group->Update(), 0);
  EXPECT_EQ(simulator->Created, 3);
  EXPECT_TRUE(AllBytes(rig.Camera(0)->m_Picture, 0));

  simulator->Whole = false;
  std::vector<unsigned char> white(8 * 8 * 3, 255);
  rig.Display->PushBytes(0, 0, 8, 8, white.data());
  ASSERT_EQ(rig.Group->Update(), 0);
  ASSERT_EQ(rig.Group->Update(), 0);
  EXPECT_EQ(simulator->Created, 5);
  EXPECT_TRUE(simulator->GivenBlack);
}

TEST(Simulator, AnUnsetCameraSizeComesFromTheSettingsWithAnError)
{
  struct Case
  {
    char const *settings;
    int width, height;
  };
  for (Case const &c : {Case{"", 3000, 2250}, Case{SmallCameras, 32, 24}})
  {
    SCOPED_TRACE(c.settings);
    kvx::testing::ScopedSettings settings(c.settings);
    auto simulator = MakeNew<CountingSimulator>();
    Rig rig(1, simulator.Get());
    kvx::testing::LogCapture log;
    ASSERT_EQ(rig.Group->Update(), 0);
    EXPECT_EQ(log.CountContaining("Simulator Camera Resolution Should have been set."), 1);
    EXPECT_EQ(rig.Camera(0)->m_Width, c.width);
    EXPECT_EQ(rig.Camera(0)->m_Height, c.height);
    EXPECT_EQ(rig.Camera(0)->m_Picture->GetWidth(), c.width);
    EXPECT_EQ(rig.Camera(0)->m_Picture->GetHeight(), c.height);
  }
}

TEST(Simulator, TakesTheScreenCaptureDisplayWhenItHasNone)
{
  kvx::testing::ScopedSettings settings(SmallCameras);
  kvx::Display *before = kvx::ScreenCaptureCamera::GetDisplay();
  auto simulator = MakeNew<CountingSimulator>();
  {
    Rig rig(1, simulator.Get(), false);
    kvx::ScreenCaptureCamera::SetDisplay(nullptr);
    // Without a simulated display there is nothing to simulate; not initialised.
    kvx::testing::LogCapture log;
    EXPECT_EQ(rig.Group->Update() & ~kvx::KVX_USE_CUSTOM_ERROR_MESSAGE,
              kvx::KVX_INVALID_PARAMETERS);
    EXPECT_TRUE(log.Contains("The simulator has no simulated display"));
    EXPECT_FALSE(simulator->IsInitialized());

    kvx::ScreenCaptureCamera::SetDisplay(rig.Display.Get());
    int const count = rig.Display->GetReferenceCount();
    EXPECT_EQ(rig.Group->Update(), 0);
    EXPECT_EQ(simulator->GetSimulatorDisplay(), rig.Display.Get());
    // Taken without a reference.
    EXPECT_EQ(rig.Display->GetReferenceCount(), count);
    kvx::ScreenCaptureCamera::SetDisplay(before);
    // The rig's group goes here and lets the simulator go; ours stays.
  }
  EXPECT_EQ(simulator->GetReferenceCount(), 1);
  EXPECT_EQ(simulator->GetCameraGroup(), nullptr);
}

TEST(Simulator, AGroupWithoutCamerasInitialisesAndMakesNothing)
{
  kvx::testing::ScopedSettings settings("");
  auto simulator = MakeNew<CountingSimulator>();
  Rig rig(0, simulator.Get());
  kvx::testing::LogCapture log;
  EXPECT_EQ(rig.Group->Update(), 0);
  EXPECT_TRUE(simulator->IsInitialized());
  EXPECT_FALSE(log.Contains("Simulator Camera Resolution"));
}

namespace
{
// A stored calibration of the simulated display's two monitors, as a real
// run leaves it: each projector's 3 x 2 spot grid seen by the cameras in
// `seen`, with a bright picture of `brightWidth` x 48 per camera that saw it.
void StoreCalibration(Rig const &rig, std::vector<std::vector<bool>> const &seen, int brightWidth)
{
  auto manager = MakeNew<kvx::GeometryCalibrationManager>();
  manager->ClassInitialize();
  manager->SetNumDisplay(rig.Display->GetNumMonitorUsed());
  manager->Initialize(rig.Group.Get(), rig.Display.Get());
  int const cameras = int(rig.Group->GetNumCameras());
  for (int d = 0; d < manager->GetNumCalibration(); ++d)
  {
    kvx::ProjectorCalibrationBase *p = manager->GetGeometryCalibration(d);
    auto grid = MakeNew<kvx::RectilinearGrid>();
    grid->SetOffsetx(0.0f);
    grid->SetOffsety(0.0f);
    grid->SetSpacex(511.5f);
    grid->SetSpacey(767.0f);
    grid->SetNumx(3);
    grid->SetNumy(2);
    p->SetProjectorInputSpaceGrid(grid.Get());
    auto mesh = SmartPointer<kvx::RectilinearConnectivityTriangleMesh>::Take(
        kvx::RectilinearConnectivityTriangleMesh::New());
    ASSERT_EQ(mesh->CreateTriangleMesh(grid.Get()), 0);
    p->SetInputSpaceMesh(mesh.Get());
    p->SetInputSpaceRange(kvx::Rectangle(-0.5f, -0.5f, 1023.5f, 767.5f));
    p->SetCorrespondenceState(kvx::ProjectorCalibrationData::CameraCorrected);
    p->AllocateCameraSpaceCorrespondences(cameras);
    auto info = MakeNew<kvx::DataArray<kvx::CameraCollectedInfo>>();
    info->SetNumElements(unsigned(cameras));
    ASSERT_EQ(info->Allocate(), 0);
    for (int c = 0; c < cameras; ++c)
    {
      if (!seen[size_t(d)][size_t(c)])
      {
        continue;
      }
      auto points = MakeNew<kvx::DataArray<kvx::Vector2>>();
      points->SetNumElements(6);
      ASSERT_EQ(points->Allocate(), 0);
      for (int k = 0; k < 6; ++k)
      {
        // The projector's picture, 16 times smaller, side by side.
        (*points)[k] = kvx::Vector2(float(d * 32 + (k % 3) * 16), float((k / 3) * 47));
      }
      p->SetCameraSpaceCorrespondences(c, points.Get());
      (*info)[c].SetGridMeasurements(points.Get());
      auto gray = kvx::testing::MakePicture<kvx::Data2D<unsigned char, 1>>(brightWidth, 48);
      unsigned char const lit = 255;
      gray->FillRectangle(&lit, d * 32, 0, d * 32 + 32, 48);
      auto bright = MakeNew<kvx::RunLengthEncodedImage<unsigned char>>();
      ASSERT_EQ(bright->Compress(*gray), 0);
      (*info)[c].SetCompressedBrightImage(bright.Get());
    }
    p->SetCameraDeterminedInfo(info.Get());
  }
  ASSERT_EQ(manager->WriteProjectorCalibrationToDisk(), 0);
}

struct Installation
{
  kvx::testing::ScratchInstallation Install;
  explicit Installation(std::string const &settings) : Install(settings)
  {
    std::filesystem::create_directories(kvx::DirectoryInitializer::GetCalibrationDirectoryName());
    std::filesystem::create_directories(kvx::DirectoryInitializer::GetConfigDirectoryName());
    std::filesystem::create_directories(kvx::DirectoryInitializer::GetTempDirectoryName());
  }
};
} // namespace

TEST(Emulator, AMissingStoredCalibrationFailsEveryPicture)
{
  Installation install(SmallCameras);
  auto emulator = MakeNew<kvx::Emulator>();
  Rig rig(2, emulator.Get());
  kvx::testing::LogCapture log;
  int const first = rig.Group->Update();
  EXPECT_NE(first, 0);
  EXPECT_EQ(emulator->GetInitializationError(), first);
  EXPECT_EQ(rig.Group->Update(), first);
  EXPECT_EQ(rig.Group->Update(), first);
  // Read once, not retried.
  EXPECT_EQ(log.CountContaining("failed to read calibration data"), 1);
  EXPECT_EQ(rig.Camera(0)->m_Width, 32);
}

TEST(Emulator, WithoutPictureFilesCamerasStartBlackAtTheirBrightPictureSize)
{
  Installation install(SmallCameras);
  {
    Rig writer(3, nullptr);
    // Camera 2 saw no projector.
    StoreCalibration(writer, {{true, true, false}, {true, false, false}}, 64);
  }
  auto emulator = MakeNew<kvx::Emulator>();
  Rig rig(3, emulator.Get());
  kvx::testing::LogCapture log;
  ASSERT_EQ(rig.Group->Update(), 0) << log.Text();
  EXPECT_EQ(emulator->GetInitializationError(), 0);
  EXPECT_EQ(log.CountContaining("Camera Not Used?"), 1);
  EXPECT_FALSE(log.Contains("Simulator Camera Resolution"));
  int const sizes[3][2] = {{64, 48}, {64, 48}, {40, 40}};
  for (int c = 0; c < 3; ++c)
  {
    SCOPED_TRACE(c);
    Picture const *original = emulator->GetOriginalCameraImage(c);
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(original->GetWidth(), sizes[c][0]);
    EXPECT_EQ(original->GetHeight(), sizes[c][1]);
    EXPECT_TRUE(AllBytes(original, 0));
    EXPECT_EQ(rig.Camera(c)->m_Width, sizes[c][0]);
    EXPECT_EQ(rig.Camera(c)->m_Height, sizes[c][1]);
  }

  // What monitor 0 shows reaches the cameras that saw it.
  std::vector<unsigned char> white(1024 * 768 * 3, 255);
  ASSERT_EQ(rig.Display->PushBytes(0, 0, 1024, 768, white.data()), 0);
  ASSERT_EQ(rig.Group->Update(), 0) << log.Text();
  for (int c = 0; c < 2; ++c)
  {
    Picture const *seen = rig.Camera(c)->m_Picture;
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->GetPixel(10, 20)[0], 255) << c;
    EXPECT_EQ(seen->GetPixel(50, 20)[0], 0) << c;
  }
}

TEST(Emulator, PrintSelfDescribesThePictureArray)
{
  Installation install(SmallCameras);
  {
    Rig writer(2, nullptr);
    StoreCalibration(writer, {{true, true}, {true, true}}, 64);
  }
  auto emulator = MakeNew<kvx::Emulator>();
  Rig rig(2, emulator.Get());
  kvx::testing::LogCapture log;
  ASSERT_EQ(rig.Group->Update(), 0) << log.Text();
  std::ostringstream os;
  emulator->PrintSelf(os, kvx::Indent());
  std::string const text = os.str();
  size_t const array = text.find("OriginalCameraImages Not Null\n");
  ASSERT_NE(array, std::string::npos) << text;
  size_t const type = text.find("DataType: Data2D<unsigned char,3> *\n", array);
  ASSERT_NE(type, std::string::npos) << text;
  size_t const pointer = text.find("m_DataPointer:  Not Null\n", type);
  ASSERT_NE(pointer, std::string::npos) << text;
  size_t const address = text.find("m_DataPointer: 0x", pointer);
  ASSERT_NE(address, std::string::npos) << text;
  EXPECT_NE(text.find("m_NumElements: 2\n", address), std::string::npos) << text;
}

TEST(Emulator, PictureFilesMustBeOnePerCamera)
{
  Installation install(std::string(SmallCameras) + "EmulatorCameraImages = a.tif b.tif\n");
  {
    Rig writer(3, nullptr);
    StoreCalibration(writer, {{true, true, true}, {true, true, true}}, 64);
  }
  auto emulator = MakeNew<kvx::Emulator>();
  Rig rig(3, emulator.Get());
  kvx::testing::LogCapture log;
  EXPECT_EQ(rig.Group->Update(), kvx::KVX_EMULATOR_WRONG_NUMBER_OF_ORIGINAL_CAMERA_IMAGES);
  EXPECT_EQ(rig.Group->Update(), kvx::KVX_EMULATOR_WRONG_NUMBER_OF_ORIGINAL_CAMERA_IMAGES);
  EXPECT_TRUE(log.Contains("Wrong number of original camera images! Found 2 expected 3"));
  EXPECT_EQ(log.CountContaining("failed to get original camera images"), 1);
}

TEST(Emulator, ReadsTheListedPicturesAndRefusesOneThatDoesNotRead)
{
  kvx::testing::ScratchDir files;
  auto dark = kvx::testing::MakePicture<Picture>(20, 10);
  ASSERT_EQ(kvx::ImageWriter::Write(files.File("dark.tif").c_str(), dark.Get()), 0);
  for (bool missing : {false, true})
  {
    SCOPED_TRACE(missing);
    std::string const second = missing ? files.File("none.tif") : files.File("dark.tif");
    Installation install(std::string(SmallCameras) +
                         "EmulatorCameraImages = " + files.File("dark.tif") + " " + second + "\n");
    {
      Rig writer(2, nullptr);
      StoreCalibration(writer, {{true, true}, {true, true}}, 64);
    }
    auto emulator = MakeNew<kvx::Emulator>();
    Rig rig(2, emulator.Get());
    kvx::testing::LogCapture log;
    int const err = rig.Group->Update();
    if (missing)
    {
      EXPECT_NE(err, 0);
      EXPECT_TRUE(log.Contains("Cannot read " + second));
    }
    else
    {
      EXPECT_EQ(err, 0) << log.Text();
      EXPECT_EQ(rig.Camera(1)->m_Width, 20);
      EXPECT_EQ(rig.Camera(1)->m_Height, 10);
    }
  }
}

// A picture is cleared in bands of a megabyte over the threads: every byte
// of every band, the short last one too, as one pass over the whole block.
TEST(Simulator, ClearingAPictureZeroesEveryByteWhateverItsSize)
{
  struct Case
  {
    int width, height;
  };
  // None, under one band, just under one (1024 x 341 x 3 bytes), several
  // bands with a short last one.
  for (Case const &c :
       {Case{0, 0}, Case{1, 1}, Case{7, 3}, Case{1024, 341}, Case{700, 500}, Case{4272, 96}})
  {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    auto picture = MakeNew<Picture>();
    picture->SetWidth(c.width);
    picture->SetHeight(c.height);
    ASSERT_EQ(picture->Allocate(), 0);
    size_t const bytes = static_cast<size_t>(picture->GetNumTuple()) * 3;
    std::fill_n(picture->GetDataPointer(), bytes, 0xA5);
    kvx::simulation::ClearPicture(*picture);
    EXPECT_EQ(picture->GetWidth(), c.width);
    EXPECT_EQ(picture->GetHeight(), c.height);
    EXPECT_TRUE(AllBytes(picture.Get(), 0));
    auto const black = kvx::simulation::NewBlackPicture(c.width, c.height);
    ASSERT_TRUE(black);
    EXPECT_TRUE(AllBytes(black.Get(), 0));
  }
}
