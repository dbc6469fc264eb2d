#include "kvxCanonCamera.h"
#include "kvxCameraSdkSimulator.h"
#include "kvxCanonCameraGroup.h"
#include "kvxCanonCommunicationsEDSDK2.h"
#include "kvxCanonTestClock.h"
#include "kvxCanonTestSupport.h"
#include "kvxClassInitializer.h"
#include "kvxErrorHelper.h"
#include "kvxEventually.h"
#include "kvxImageWriter.h"
#include "kvxNullCamera.h"
#include "kvxRadialLensWarp.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
using namespace kvx::camerasdk;
using kvx::CanonCamera;
using kvx::CanonCommunicationsEDSDK2;
using kvx::ErrorHelper;
using kvx::testing::Eventually;
using Call = Simulator::Call;

class TestCamera : public CanonCamera
{
public:
  kvxNewMacro(TestCamera);
  using CanonCamera::FormTempImageName;
};

kvx::CanonMessageProcessor &Processor()
{
  return *CanonCommunicationsEDSDK2::GetMessageProcessor();
}

// Canon cameras over a simulator whose cameras show a small picture.
class CanonCameras : public ::testing::Test
{
protected:
  void SetUp() override
  {
    SetCameraSdk(&m_Sim);
    kvx::CanonMessageProcessor::ResetPictureGap();
    Processor().SetErrorCode(0);
    auto image = kvx::MakeNew<kvx::Data2D<unsigned char, 3>>();
    image->SetWidth(4);
    image->SetHeight(2);
    image->Allocate();
    for (int i = 0; i < 24; ++i)
    {
      image->GetDataPointer()[i] = static_cast<unsigned char>(10 * i);
    }
    m_Source = m_Temp.File("source.png");
    ASSERT_EQ(kvx::ImageWriter::Write(m_Source.c_str(), image.Get()), 0);
  }

  void TearDown() override
  {
    EXPECT_TRUE(Processor().Shutdown());
    Processor().SetCameraArray(nullptr);
    Processor().SetErrorCode(0);
    kvx::CanonMessageProcessor::ResetPictureGap();
    SetCameraSdk(nullptr);
  }

  void AddCameras(int n)
  {
    for (int i = 0; i < n; ++i)
    {
      int c = m_Sim.AddCamera();
      m_Sim.SetPictureFile(c, m_Source);
    }
  }

  // A group of `slots` null cameras.
  kvx::SmartPointer<kvx::CanonCameraGroup> Group(int slots)
  {
    auto group = kvx::MakeNew<kvx::CanonCameraGroup>();
    auto list = kvx::MakeNew<kvx::DataArrayOfObjects<kvx::Camera>>();
    list->SetNumElements(static_cast<unsigned>(slots));
    list->Allocate();
    auto null = kvx::MakeNew<kvx::NullCamera>();
    for (int i = 0; i < slots; ++i)
    {
      list->SetElement(static_cast<unsigned>(i), null.Get());
    }
    group->SetCameras(list.Get());
    return group;
  }

  CanonCamera *Canon(kvx::CanonCameraGroup *group, int i)
  {
    return static_cast<CanonCamera *>(group->GetCamera(i));
  }

  // Waits until a camera has heard its allowed values.
  void Settle(CanonCamera *camera)
  {
    ASSERT_TRUE(
        Eventually([&] { return camera->GetCanonCommunications()->GetISOSpeedPosition() >= 0; }));
  }

  std::shared_ptr<kvx::testing::ScaledClock> m_Clock =
      std::make_shared<kvx::testing::ScaledClock>();
  kvx::Clock::Scope m_ClockScope{m_Clock};
  kvx::testing::ScopedSettings m_Settings{"Min_Inter_Picture_Gap = 5000\n"};
  kvx::testing::FreshTempDirectory m_Temp;
  Simulator m_Sim;
  std::string m_Source;
};

TEST(CanonCamera, PictureFilesAreNamedByCameraNumberAndKind)
{
  auto camera = kvx::MakeNew<TestCamera>();
  std::string const temp = kvx::DirectoryInitializer::GetTempDirectoryName();
  camera->SetHardwareId(0);
  EXPECT_EQ(camera->FormTempImageName(3), temp + "tmp03.jpg");
  camera->SetHardwareId(2);
  camera->SetDesired16bit(1);
  EXPECT_EQ(camera->FormTempImageName(100), temp + "tmp2-100.cr2");
  EXPECT_EQ(camera->GetLastImageFileTaken(), L"");
  EXPECT_EQ(camera->GetActualCameraName(), L"Canon Rebel");
  EXPECT_EQ(camera->GetColorOrder(), 2);
  EXPECT_EQ(camera->GetSaveCameraImages(), 0);
  std::ostringstream print;
  camera->PrintSelf(print, kvx::Indent());
  EXPECT_EQ(print.str(), "Canon Camera\n");
}

TEST_F(CanonCameras, ASingleCameraTakesPicturesIntoItsContainer)
{
  AddCameras(1);
  ASSERT_EQ(Processor().LaunchInSeparateThread(), 0);
  auto camera = kvx::MakeNew<CanonCamera>();
  camera->SetHardwareId(0);
  // The processor's array must hold the camera for pictures to be taken.
  ASSERT_EQ(camera->Initialize(), 0);
  auto *array = kvx::DataArray<CanonCommunicationsEDSDK2 *>::New();
  array->SetNumElements(1);
  array->Allocate();
  camera->GetCanonCommunications()->Register();
  array->GetDataPointer()[0] = camera->GetCanonCommunications();
  Processor().SetCameraArray(array);
  array->Release();
  EXPECT_EQ(camera->Initialize(), 0); // once only
  EXPECT_EQ(camera->IsUsable(), 1);
  Settle(camera);

  ASSERT_EQ(camera->Update(), 0);
  EXPECT_EQ(camera->GetImageCount(), 1);
  EXPECT_EQ(camera->GetLastImageFileTaken(),
            std::filesystem::path(m_Temp.File("tmp00.jpg")).wstring());
  kvx::ImageContainer *out = camera->GetOutputImageContainer();
  ASSERT_NE(camera->GetOutput(), nullptr);
  EXPECT_EQ(out->GetImageType(), kvx::ImageContainer::TriColor8bit);
  EXPECT_EQ(camera->GetOutput()->GetWidth(), 4);
  EXPECT_EQ(camera->GetOutput()->GetDataPointer()[5], 50);
  // 18 mm on a "400D": 18 x 1944 / 10.
  EXPECT_FLOAT_EQ(camera->GetFocalLengthInPixels(), 3499.2f);
  EXPECT_TRUE(camera->GetCanonCommunications()->GetUseLargeResolution());

  // A failed picture keeps the count; the retry uses the same name.
  m_Sim.SetPictureSource(0, [](Simulator::PictureRequest const &) { return std::string("junk"); });
  EXPECT_NE(camera->Update(), 0);
  EXPECT_EQ(camera->GetImageCount(), 1);
  m_Sim.SetPictureSource(0, nullptr);
  m_Sim.SetPictureFile(0, m_Source);
  ASSERT_EQ(camera->Update(), 0);
  EXPECT_TRUE(std::filesystem::exists(m_Temp.File("tmp01.jpg")));
  EXPECT_EQ(camera->GetImageCount(), 2);
}

TEST_F(CanonCameras, ResolutionAndRawFollowTheCameraSettings)
{
  auto camera = kvx::MakeNew<CanonCamera>();
  camera->SetHardwareId(0);
  camera->Initialize(); // the processor does not run: not usable
  EXPECT_EQ(camera->IsUsable(), 0);
  camera->SetResolutionRange(50);
  EXPECT_EQ(camera->Update(), kvx::KVX_UNABLE_TO_INITIALIZE_CANON);
  EXPECT_FALSE(camera->GetCanonCommunications()->GetUseLargeResolution());
  EXPECT_FALSE(camera->GetCanonCommunications()->GetUseRaw());
  camera->SetResolutionRange(51);
  camera->SetDesired16bit(1);
  camera->Update();
  EXPECT_TRUE(camera->GetCanonCommunications()->GetUseLargeResolution());
  EXPECT_TRUE(camera->GetCanonCommunications()->GetUseRaw());
}

TEST_F(CanonCameras, OnlyAnSdkThatCannotStartMakesACameraUnusable)
{
  AddCameras(1);
  ASSERT_EQ(Processor().LaunchInSeparateThread(), 0);
  struct Case
  {
    Error registration;
    int expected;
    int usable;
  };
  Case const cases[] = {{0x80, kvx::KVX_LOST_CONNECTION_TO_CANON_CAMERA, 1},
                        {0x12345, kvx::KVX_CANON_CANNOT_GET_PROPERTY_SIZE, 1},
                        {0x8D01, kvx::KVX_UNABLE_TO_INITIALIZE_CANON, 0}};
  for (Case const &c : cases)
  {
    m_Sim.ScriptResults(0, Call::SetPropertyEventHandler, {c.registration});
    auto camera = kvx::MakeNew<CanonCamera>();
    camera->SetHardwareId(0);
    int const r = camera->Initialize();
    EXPECT_TRUE(ErrorHelper::AreErrorsTheSame(r, c.expected)) << std::hex << c.registration;
    EXPECT_EQ(camera->IsUsable(), c.usable) << std::hex << c.registration;
  }
  auto remote = kvx::MakeNew<CanonCamera>();
  remote->SetRemoteCameraInUse(true);
  EXPECT_EQ(remote->Initialize(), 0);
  EXPECT_EQ(remote->IsUsable(), 0);
  EXPECT_NE(remote->GetCanonCommunications(), nullptr);
}

TEST_F(CanonCameras, GainStepsMoveShutterOrApertureByOneStep)
{
  AddCameras(1);
  auto group = Group(1);
  ASSERT_EQ(group->Initialize(), 0);
  CanonCamera *camera = Canon(group.Get(), 0);
  Settle(camera);
  ASSERT_TRUE(
      Eventually([&] { return camera->GetCanonCommunications()->GetAperturePosition() >= 0; }));
  auto *comms = camera->GetCanonCommunications();
  int const tv = comms->GetShutterSpeedPosition();
  int const av = comms->GetAperturePosition();
  camera->SetGainAdjustmentType(kvx::KVX_GAIN_ADJUST_SHUTTER);
  ASSERT_EQ(camera->IncreaseGain(), 0);
  EXPECT_EQ(comms->GetShutterSpeedPosition(), tv - 1); // a longer time
  EXPECT_EQ(comms->GetAperturePosition(), av);
  for (int type : {1, 3})
  {
    camera->SetGainAdjustmentType(type);
    int const before = comms->GetAperturePosition();
    ASSERT_EQ(camera->IncreaseGain(), 0);
    EXPECT_EQ(comms->GetAperturePosition(), before - 1); // a wider opening
    ASSERT_EQ(camera->DecreaseGain(), 0);
    EXPECT_EQ(comms->GetAperturePosition(), before);
  }
  // At the table's end nothing changes.
  camera->SetGainAdjustmentType(kvx::KVX_GAIN_ADJUST_SHUTTER);
  int r = 0;
  while ((r = camera->DecreaseGain()) == 0)
  {
  }
  EXPECT_EQ(r, kvx::KVX_MAX_REACHED);
  EXPECT_EQ(camera->GetShutterTime(), 1.0f / 8000.0f);
}

TEST_F(CanonCameras, ATwoCameraGroupNamesPicturesByCamera)
{
  AddCameras(2);
  auto group = Group(2);
  auto *oldFirst = group->GetCamera(0);
  oldFirst->Register();
  ASSERT_EQ(group->Initialize(), 0);
  // The null cameras were replaced (and released by the list).
  EXPECT_EQ(oldFirst->GetReferenceCount(), 1);
  oldFirst->Release();
  ASSERT_STREQ(group->GetCamera(1)->GetClassName(), "CanonCamera");
  EXPECT_EQ(group->GetCamera(1)->GetHardwareId(), 1);
  Settle(Canon(group.Get(), 0));
  Settle(Canon(group.Get(), 1));

  ASSERT_EQ(group->Update(), 0);
  ASSERT_EQ(group->Update(), 0);
  for (char const *name : {"tmp00.jpg", "tmp01.jpg", "tmp1-00.jpg", "tmp1-01.jpg"})
  {
    EXPECT_TRUE(std::filesystem::exists(m_Temp.File(name))) << name;
  }
  EXPECT_EQ(group->GetCamera(0)->GetImageCount(), 2);
  EXPECT_EQ(m_Sim.GetPicturesTaken(1), 2);
}

TEST_F(CanonCameras, AGroupWithMoreSlotsThanCamerasConnectsNone)
{
  AddCameras(2);
  auto group = Group(3);
  kvx::testing::LogCapture log;
  EXPECT_EQ(group->Initialize(), kvx::KVX_MISMATCHED_CAMERA_COUNT);
  EXPECT_EQ(log.CountContaining("Camera initialization failed."), 1);
  EXPECT_EQ(m_Sim.CountCalls(Call::OpenSession), 0);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(Canon(group.Get(), i)->GetCanonCommunications()->GetReadyToTakePicture(), 0);
  }
}

TEST_F(CanonCameras, WithoutCamerasAGroupMismatchesAndASingleCameraIsUnusable)
{
  auto group = Group(2);
  kvx::testing::LogCapture log;
  EXPECT_EQ(group->Initialize(), kvx::KVX_MISMATCHED_CAMERA_COUNT);
  EXPECT_EQ(log.CountContaining("Detected cameras fewer than number requested, Requested: 2, "
                                "Detected: 0 "),
            1);
  EXPECT_EQ(log.CountContaining("Cannot detect camera"), 0);

  // A single camera expects no particular number: it cannot find one.
  auto camera = kvx::MakeNew<CanonCamera>();
  camera->SetHardwareId(0);
  EXPECT_EQ(camera->Initialize(), kvx::KVX_UNABLE_TO_INITIALIZE_CANON);
  EXPECT_EQ(log.CountContaining("Cannot detect camera"), 1);
  EXPECT_EQ(camera->IsUsable(), 0);
  EXPECT_EQ(m_Sim.GetLiveReferences(), 0);
}

TEST_F(CanonCameras, ASecondInitializeKeepsTheOneSdkThread)
{
  AddCameras(1);
  auto group = Group(1);
  ASSERT_EQ(group->Initialize(), 0);
  int const thread = Processor().GetThreadId();
  ASSERT_EQ(group->Initialize(), 0);
  EXPECT_EQ(Processor().GetThreadId(), thread);
  EXPECT_EQ(m_Sim.CountCalls(Call::InitializeSdk), 1);
  Settle(Canon(group.Get(), 0));
  EXPECT_EQ(group->Update(), 0);
}

TEST_F(CanonCameras, AnSdkThatCannotStartFailsTheGroupWith29)
{
  AddCameras(1);
  m_Sim.ScriptResults(-1, Call::InitializeSdk, {0x8D01});
  auto group = Group(1);
  EXPECT_TRUE(
      ErrorHelper::AreErrorsTheSame(group->Initialize(), kvx::KVX_UNABLE_TO_INITIALIZE_CANON));
  EXPECT_FALSE(Processor().IsRunning());
}

TEST_F(CanonCameras, APictureWithoutAFocalLengthLeavesItUnknown)
{
  AddCameras(1);
  m_Sim.SetFocalLength(0, {-1, 0}, {-1, 0}, {-1, 0});
  auto group = Group(1);
  ASSERT_EQ(group->Initialize(), 0);
  CanonCamera *camera = Canon(group.Get(), 0);
  Settle(camera);
  kvx::testing::LogCapture log;
  ASSERT_EQ(camera->Update(), 0);
  EXPECT_EQ(camera->GetCanonCommunications()->GetFocalLength(), -1);
  EXPECT_EQ(camera->GetFocalLengthInPixels(), -1.0f);
  EXPECT_FALSE(camera->IsFocalLengthKnown());
  EXPECT_EQ(log.CountContaining("the focal length in pixels stays unknown"), 1);
}

TEST_F(CanonCameras, TheLensCalibrationFollowsTheFocalLength)
{
  // An installation of our own, so that the calibration files are ours.
  std::string const binary = kvx::DirectoryInitializer::GetBinaryDirectoryName();
  kvx::testing::ScratchDir install;
  std::filesystem::create_directories(install.File("bin"));
  kvx::ClassInitializer::InitializeFromDirectory(install.File("bin/").c_str());
  kvx::testing::ScopedSettings settings("RadialDistortionFromFocalLength = 1\n"
                                        "Min_Inter_Picture_Gap = 5000\n");
  kvx::testing::FreshTempDirectory temp;
  std::string const calibration =
      std::string(kvx::DirectoryInitializer::GetInformationDirectoryName()) + "CameraCalibration/";
  std::filesystem::create_directories(calibration);
  auto lens = kvx::MakeNew<kvx::RadialLensWarp>();
  ASSERT_EQ(lens->Write((calibration + "CanonHighRes18").c_str()), 0);
  ASSERT_EQ(lens->Write((calibration + "CanonHighRes_11_22_15").c_str()), 0);
  AddCameras(1);
  auto group = Group(1);
  ASSERT_EQ(group->Initialize(), 0);
  CanonCamera *camera = Canon(group.Get(), 0);
  Settle(camera);
  ASSERT_EQ(camera->Update(), 0);
  EXPECT_NE(camera->GetCameraCalibration(), nullptr);
  // The same lens: not read again, even when the file went away.
  std::filesystem::remove(calibration + "CanonHighRes18");
  ASSERT_EQ(camera->Update(), 0);
  EXPECT_NE(camera->GetCameraCalibration(), nullptr);
  // A wide-angle zoom at 15 mm has its own file.
  m_Sim.SetFocalLength(0, {15, 1}, {11, 1}, {22, 1});
  ASSERT_EQ(camera->Update(), 0);
  EXPECT_NE(camera->GetCameraCalibration(), nullptr);
  m_Sim.SetFocalLength(0, {20, 1}, {18, 1}, {55, 1});
  ASSERT_EQ(camera->Update(), 0); // no file for 20 mm: no calibration, still a picture
  EXPECT_EQ(camera->GetCameraCalibration(), nullptr);
  group.Reset();
  kvx::ClassInitializer::InitializeFromDirectory(binary.c_str());
}
} // namespace
