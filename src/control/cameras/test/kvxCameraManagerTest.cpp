#include "kvxCameraManager.h"

#include "kvxCameraGroup.h"
#include "kvxCameraSdkSimulator.h"
#include "kvxCanonCameraGroup.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorHelper.h"
#include "kvxFakeVideoCapture.h"
#include "kvxImageTestSupport.h"
#include "kvxImageWriter.h"
#include "kvxNullCamera.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxWindowsCamera.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{
using kvx::CameraManager;
using kvx::ErrorHelper;
namespace vc = kvx::videocapture;

// Each device serves one camera: once opened it stays taken.
class OneUserCaptureSystem : public vc::FakeCaptureSystem
{
public:
  std::unique_ptr<vc::Device> OpenDevice(int index) override
  {
    ++Opens;
    if (taken.count(index))
    {
      return nullptr;
    }
    auto device = FakeCaptureSystem::OpenDevice(index);
    if (device)
    {
      taken.insert(index);
    }
    return device;
  }
  int Opens = 0;

private:
  std::set<int> taken;
};

// A camera whose picture is a fixed 2 x 1 colour image.
class StillCamera : public kvx::Camera
{
public:
  static StillCamera *New() { return new StillCamera; }
  int IncreaseGain() override { return 0; }
  int DecreaseGain() override { return 0; }
  int GetISOSpeed() override { return 100; }
  int SetISOSpeed(int) override { return 0; }
  int IncreaseISOSpeed() override { return 0; }
  int DecreaseISOSpeed() override { return 0; }
  void SetDesiredCameraName(char const *const) override {}
  std::wstring GetActualCameraName() override { return L"Still"; }
  int GetColorOrder() override { return 2; }
  int Update() override
  {
    m_OutputImageContainer->Allocate(2, 2, 1);
    return Result;
  }
  int Result = 0;
};

struct Cameras : ::testing::Test
{
  Cameras()
  {
    vc::SetCaptureSystem(&capture);
    kvx::camerasdk::SetCameraSdk(&noCanon);
  }
  ~Cameras() override
  {
    manager.Reset();
    vc::SetCaptureSystem(nullptr);
    kvx::camerasdk::SetCameraSdk(nullptr);
  }
  void Install(std::string const &settings)
  {
    manager.Reset();
    install.reset();
    install = std::make_unique<kvx::testing::ScratchInstallation>(settings);
    manager = kvx::MakeNew<CameraManager>();
    manager->Init();
  }
  bool IsNull(kvx::Camera *c) const { return !c || c->GetIsNullHardware(); }
  // A mask picture for camera i: black on the left half, white on the right.
  void WriteMask(int i, bool allBlack)
  {
    auto picture = kvx::MakeNew<kvx::Data2D<unsigned char, 3>>();
    picture->SetWidth(4);
    picture->SetHeight(2);
    picture->Allocate();
    picture->Zero();
    for (int y = 0; y < 2 && !allBlack; ++y)
    {
      for (int x = 2; x < 4; ++x)
      {
        picture->GetPixel(x, y)[1] = 255;
      }
    }
    std::filesystem::create_directories(kvx::DirectoryInitializer::GetConfigDirectoryName());
    ASSERT_EQ(
        kvx::ImageWriter::Write(CameraManager::GetCameraMaskFileName(i).c_str(), picture.Get()), 0);
  }
  static std::vector<int> MaskOf(kvx::Camera *camera)
  {
    if (!camera->GetMask())
    {
      return {};
    }
    kvx::UncompressedImage expanded(camera->GetMask());
    return kvx::testing::SamplesOf(expanded.GetImage());
  }

  OneUserCaptureSystem capture;
  kvx::camerasdk::Simulator noCanon; // no Canon camera is connected
  std::unique_ptr<kvx::testing::ScratchInstallation> install;
  kvx::SmartPointer<CameraManager> manager;
};

TEST_F(Cameras, ACameraNotFoundStopsTheConnectingAndIsNamed)
{
  capture.AddDevice("USB Video Camera");
  Install("NumCamera = 3\nCameraName = USB\n");
  int const err = manager->ConnectToAllCameras();
  EXPECT_EQ(ErrorHelper::GetErrorWithoutCustomMessageFlag(err),
            kvx::KVX_COULD_NOT_CONNECT_TO_ANY_CAMERA);
  ASSERT_TRUE(ErrorHelper::DoesErrorHaveCustomMessage(err));
  kvx::testing::LogCapture quiet;
  std::string const text = ErrorHelper::GetErrorMessage(err);
  EXPECT_EQ(text.rfind("Camera 2 not Found. Please check", 0), 0u) << text;
  EXPECT_NE(text.find("Camera Setup Wizard."), std::string::npos);
  EXPECT_STREQ(manager->GetNthCamera(0)->GetClassName(), "WindowsCamera");
  EXPECT_TRUE(IsNull(manager->GetNthCamera(1)));
  EXPECT_TRUE(IsNull(manager->GetNthCamera(2)));
  EXPECT_EQ(capture.Opens, 2) << "the third camera is not tried";
  EXPECT_TRUE(manager->DidWeSuccessfullyConnectToACamera(0));
  EXPECT_FALSE(manager->DidWeSuccessfullyConnectToAllCameras());
}

TEST_F(Cameras, TheFirstCameraNotFoundCarriesNoText)
{
  Install("NumCamera = 1\nCameraName = USB\n");
  EXPECT_EQ(manager->ConnectToAllCameras(), kvx::KVX_COULD_NOT_CONNECT_TO_ANY_CAMERA);
}

TEST_F(Cameras, AnEmptyNameTriesCanonThenAnyVideoDevice)
{
  capture.AddDevice("Capture Card");
  Install("NumCamera = 1\n");
  kvx::testing::LogCapture log;
  ASSERT_EQ(manager->ConnectToAllCameras(), 0);
  kvx::Camera *camera = manager->GetFirstCamera();
  ASSERT_STREQ(camera->GetClassName(), "WindowsCamera");
  EXPECT_STREQ(static_cast<kvx::WindowsCamera *>(camera)->GetDesiredCameraName(), "");
  EXPECT_TRUE(log.Contains("CanonMessageProcessor is not running.")) << "Canon was asked first";
  EXPECT_EQ(camera->GetHardwareId(), 0);
  EXPECT_EQ(camera->GetReferenceCount(), 1) << "the place, in the list the group shares, holds it";
  EXPECT_EQ(manager->GetCameraGroup()->GetCamera(0), camera);
}

TEST_F(Cameras, MasksHideBlackAndAreReadOncePerConnection)
{
  capture.AddDevice("USB A");
  capture.AddDevice("USB B");
  Install("NumCamera = 2\nCameraName = USB\n");
  WriteMask(0, false);
  ASSERT_EQ(manager->ConnectToAllCameras(), 0);
  EXPECT_EQ(MaskOf(manager->GetNthCamera(0)), (std::vector<int>{0, 0, 1, 1, 0, 0, 1, 1}));
  EXPECT_TRUE(MaskOf(manager->GetNthCamera(1)).empty()) << "no mask file for camera 1";

  WriteMask(0, true);
  WriteMask(1, true);
  EXPECT_EQ(manager->ConnectToAllCameras(), 0);
  EXPECT_EQ(MaskOf(manager->GetNthCamera(0)), (std::vector<int>{0, 0, 1, 1, 0, 0, 1, 1}))
      << "a second call finds every camera connected and reads nothing";

  manager->SetNumCamera(2);
  manager->Init();
  ASSERT_TRUE(IsNull(manager->GetNthCamera(0))) << "a setter rebuilds the places";
  capture.AddDevice("USB C");
  capture.AddDevice("USB D");
  ASSERT_EQ(manager->ConnectToAllCameras(), 0);
  EXPECT_EQ(MaskOf(manager->GetNthCamera(1)), std::vector<int>(8, 0)) << "all black: all hidden";
  EXPECT_EQ(CameraManager::GetCameraMaskFileName(1),
            std::string(kvx::DirectoryInitializer::GetConfigDirectoryName()) + "CameraMask1.tif");
}

TEST_F(Cameras, SettingsAreReadAndBounded)
{
  Install("NumCamera = 0\nCameraName = " + std::string(300, 'n') +
          "\nCameraCalibrationFileName = lens.txt\n");
  EXPECT_EQ(manager->GetNumCamera(), 1);
  EXPECT_EQ(std::string(manager->GetDesiredCameraName()), std::string(259, 'n'));
  EXPECT_EQ(std::string(manager->GetCameraCalibrationFileName()),
            std::string(kvx::DirectoryInitializer::GetInformationDirectoryName()) + "lens.txt");
  EXPECT_EQ(manager->GetCanonCameraPortType(), "Server");
  EXPECT_EQ(manager->GetNumCameras(), 1);
  EXPECT_EQ(manager->SetNthCamera(1, nullptr), kvx::KVX_ID_TOO_BIG);
  EXPECT_TRUE(IsNull(manager->GetNthCamera(4)));
  EXPECT_EQ(manager->GetListOfConnectedButNotWorkingCameras(), nullptr);
}

TEST_F(Cameras, RecordedSeriesAndScreenCaptureFillEveryPlace)
{
  struct Case
  {
    char const *name;
    char const *className;
  } const cases[] = {{"SerialReader", "SerialReader"},
                     {"SerialFileReader", "SerialReader"},
                     {"ScreenCapture", "ScreenCaptureCamera"}};
  for (auto const &c : cases)
  {
    Install(std::string("NumCamera = 2\nCameraName = ") + c.name + "\n");
    kvx::testing::LogCapture quiet;
    EXPECT_EQ(manager->ConnectToAllCameras(), 0) << c.name;
    for (int i = 0; i < 2; ++i)
    {
      EXPECT_STREQ(manager->GetNthCamera(i)->GetClassName(), c.className) << c.name;
      EXPECT_EQ(manager->GetNthCamera(i)->GetHardwareId(), i) << c.name;
    }
  }
}

// A Canon group standing in for the real one: fills every place.
class FillingGroup : public kvx::CanonCameraGroup
{
public:
  static FillingGroup *New() { return new FillingGroup; }
  int Initialize() override
  {
    for (unsigned i = 0; i < GetCameras()->GetNumElements(); ++i)
    {
      auto camera = kvx::MakeNew<StillCamera>();
      GetCameras()->SetElement(i, camera);
    }
    return Result;
  }
  static inline int Result = 0;
  static inline std::string PortType;
};
kvx::CanonCameraGroup *MakeCanon(std::string type)
{
  FillingGroup::PortType = type;
  return FillingGroup::New();
}

TEST_F(Cameras, TheSimulatorNameGivesTheSimulatedGroup)
{
  Install("NumCamera = 2\nCameraName = Simulator\n");
  WriteMask(1, true);
  ASSERT_EQ(manager->ConnectToAllCameras(), 0);
  EXPECT_STREQ(manager->GetCameraGroup()->GetClassName(), "SimulatorCameraGroup");
  for (int i = 0; i < 2; ++i)
  {
    EXPECT_STREQ(manager->GetNthCamera(i)->GetClassName(), "SimulatorCamera") << i;
    EXPECT_EQ(manager->GetNthCamera(i)->GetHardwareId(), i);
  }
  EXPECT_EQ(manager->GetNumCameras(), 2);
  EXPECT_EQ(MaskOf(manager->GetNthCamera(1)), std::vector<int>(8, 0));
}

TEST_F(Cameras, TheCanonNameHandsThePlacesToTheGroupOfThePortType)
{
  auto const canon = CameraManager::GetCanonCameraGroupFactory();
  CameraManager::SetCanonCameraGroupFactory(MakeCanon);
  Install("NumCamera = 2\nCameraName = Canon\nCameraPortType = Local\n");
  WriteMask(1, true);
  FillingGroup::Result = 184;
  EXPECT_EQ(manager->ConnectToAllCameras(), 184) << "the group's code";
  EXPECT_EQ(FillingGroup::PortType, "Local");
  EXPECT_TRUE(dynamic_cast<FillingGroup *>(manager->GetCameraGroup())) << "the group is replaced";
  EXPECT_EQ(manager->GetNthCamera(1)->GetHardwareId(), 1);
  EXPECT_EQ(MaskOf(manager->GetNthCamera(1)), std::vector<int>(8, 0))
      << "masks are read after a failed start too";
  FillingGroup::Result = 0;
  CameraManager::SetCanonCameraGroupFactory(canon);
}

TEST_F(Cameras, BackgroundsAreThePicturesJustTaken)
{
  Install("NumCamera = 2\n");
  auto first = kvx::MakeNew<StillCamera>();
  auto second = kvx::MakeNew<StillCamera>();
  ASSERT_EQ(manager->SetNthCamera(0, first), 0);
  ASSERT_EQ(manager->SetNthCamera(1, second), 0);
  kvx::ImageContainer *taken = first->GetOutputImageContainer();
  ASSERT_EQ(manager->TakeAndSetBackgroundImages(), 0);
  EXPECT_EQ(first->GetBackground(), taken);
  EXPECT_NE(first->GetOutputImageContainer(), taken) << "a fresh container for the next picture";
  EXPECT_TRUE(second->GetBackground());

  second->Result = 41;
  kvx::ImageContainer *background = first->GetBackground();
  EXPECT_EQ(manager->TakeAndSetBackgroundImages(), 41);
  EXPECT_EQ(first->GetBackground(), background) << "a failed picture changes no background";
}
} // namespace
