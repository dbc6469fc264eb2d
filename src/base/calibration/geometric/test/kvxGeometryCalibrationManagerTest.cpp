#include "kvxGeometryCalibrationManager.h"

#include "kvxCamera.h"
#include "kvxCameraCollectedInfo.h"
#include "kvxCameraGroup.h"
#include "kvxDataArrayOfObjects.h"
#include "kvxErrorHelper.h"
#include "kvxImageTestSupport.h"
#include "kvxMemoryDisplay.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxProjectorCalibrationRPTV.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kvx::GeometryCalibrationManager;
using kvx::MakeNew;
using kvx::SmartPointer;

namespace
{
class StillCamera : public kvx::Camera
{
public:
  kvxTypeMacro(StillCamera, kvx::Camera);
  kvxNewMacro(StillCamera);
  int IncreaseGain() override { return kvx::KVX_NOT_IMPLEMENTED; }
  int DecreaseGain() override { return kvx::KVX_NOT_IMPLEMENTED; }
  int GetISOSpeed() override { return 100; }
  int SetISOSpeed(int) override { return 0; }
  int IncreaseISOSpeed() override { return 0; }
  int DecreaseISOSpeed() override { return 0; }
  void SetDesiredCameraName(char const *const) override {}
  std::wstring GetActualCameraName() override { return L"Still"; }
  int GetColorOrder() override { return 2; }
  int Update() override { return 0; }

protected:
  StillCamera() = default;
};

SmartPointer<kvx::CameraGroup> Cameras(int n)
{
  auto group = MakeNew<kvx::CameraGroup>();
  auto list = MakeNew<kvx::DataArrayOfObjects<kvx::Camera>>();
  list->SetNumElements(unsigned(n));
  list->Allocate();
  for (int i = 0; i < n; ++i)
  {
    list->SetElement(unsigned(i), MakeNew<StillCamera>().Get());
  }
  group->SetCameras(list.Get());
  return group;
}

SmartPointer<GeometryCalibrationManager> Manager(int displays)
{
  auto manager = MakeNew<GeometryCalibrationManager>();
  manager->SetNumDisplay(displays);
  return manager;
}

// Gives display d of the manager a bright region in each of the cameras.
void Sees(GeometryCalibrationManager *manager, int cameras, int display, std::vector<int> seen)
{
  auto info = MakeNew<kvx::DataArray<kvx::CameraCollectedInfo>>();
  info->SetNumElements(unsigned(cameras));
  info->Allocate();
  for (int c : seen)
  {
    (*info)[c].SetCompressedBrightImage(MakeNew<kvx::RunLengthEncodedImage<unsigned char>>().Get());
  }
  manager->GetGeometryCalibration(display)->SetCameraDeterminedInfo(info.Get());
}

int Plain(int code)
{
  return kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(code);
}

TEST(GeometryCalibrationManager, TypesMakeTheirClassesAndUnknownOnesMakeTheBase)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  auto cameras = Cameras(1);
  auto display = MakeNew<kvx::testing::MemoryDisplay>();
  struct
  {
    int type;
    char const *className;
    bool unknown;
  } const cases[] = {{0, "ProjectorCalibrationBase", true},
                     {8, "ProjectorCalibrationBase", true},
                     {6, "ProjectorCalibrationBase", false},
                     {5, "ProjectorCalibrationRPTV", false},
                     {7, "ColorCalibration", false}};
  for (auto const &c : cases)
  {
    log.Clear();
    auto manager = Manager(2);
    manager->Initialize(c.type, cameras.Get(), display.Get());
    ASSERT_EQ(manager->IsInitialized(), 1);
    for (int i = 0; i < 2; ++i)
    {
      kvx::ProjectorCalibrationBase *p = manager->GetGeometryCalibration(i);
      EXPECT_STREQ(p->GetClassName(), c.className) << c.type;
      EXPECT_EQ(p->GetProjectorNum(), i);
      EXPECT_EQ(p->GetCameraGroup(), cameras.Get());
      EXPECT_EQ(p->GetDisplay(), display.Get());
    }
    EXPECT_EQ(log.CountContaining("Unknown Projector Calibration Type. Using Base"),
              c.unknown ? 2 : 0)
        << c.type;
  }
}

TEST(GeometryCalibrationManager, FlagsChooseTheType)
{
  auto manager = Manager(1);
  EXPECT_EQ(manager->GetCalibrationType(), kvx::KVX_PROJECTOR_CALIBRATION_BASE);
  manager->SetUseManyGrids(1);
  EXPECT_EQ(manager->GetCalibrationType(), kvx::KVX_PROJECTOR_CALIBRATION_MANY_GRIDS);
  manager->SetAllSpotsGuaranteedVisible(0);
  EXPECT_EQ(manager->GetCalibrationType(), kvx::KVX_PROJECTOR_CALIBRATION_MANY_GRIDS_RPTV);
  manager->SetUseManyGrids(0);
  EXPECT_EQ(manager->GetCalibrationType(), kvx::KVX_PROJECTOR_CALIBRATION_RPTV);
  manager->SetPerColorGeometry(1);
  EXPECT_EQ(manager->GetCalibrationType(), kvx::KVX_PROJECTOR_CALIBRATION_MULTI_COLOR);
  manager->SetCharacterizeProjectorColors(true);
  EXPECT_EQ(manager->GetCalibrationType(), kvx::KVX_PROJECTOR_CALIBRATION_COLOR);
  manager->SetUseBackCamera(true);
  EXPECT_EQ(manager->GetCalibrationType(), kvx::KVX_PROJECTOR_CALIBRATION_BACK_CAMERA);
}

TEST(GeometryCalibrationManager, DisplayOrientationsApplyOnlyWithOneValuePerDisplay)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  auto cameras = Cameras(1);
  auto display = MakeNew<kvx::testing::MemoryDisplay>();
  struct
  {
    std::string settings;
    std::vector<int> orientations;
  } const cases[] = {{"DisplayOrientations = 3 5 1\n", {3, 5, 1}},
                     {"DisplayOrientations = 3 5\n", {0, 0, 0}},
                     {"", {0, 0, 0}}};
  for (auto const &c : cases)
  {
    kvx::testing::ScopedSettings settings(c.settings);
    auto manager = Manager(3);
    manager->Initialize(6, cameras.Get(), display.Get());
    std::vector<int> got;
    for (int i = 0; i < 3; ++i)
    {
      got.push_back(manager->GetGeometryCalibration(i)->GetDisplayOrientation());
    }
    EXPECT_EQ(got, c.orientations) << c.settings;
  }
}

TEST(GeometryCalibrationManager, BrightImagesMustLinkEveryCameraToDisplayZero)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  auto display = MakeNew<kvx::testing::MemoryDisplay>();
  {
    // One camera seeing only display 2 of three.
    auto cameras = Cameras(1);
    auto manager = Manager(3);
    manager->Initialize(6, cameras.Get(), display.Get());
    for (int d = 0; d < 3; ++d)
    {
      Sees(manager.Get(), 1, d, d == 2 ? std::vector<int>{0} : std::vector<int>{});
    }
    log.Clear();
    EXPECT_EQ(Plain(manager->CheckBrightImages()), kvx::KVX_NO_ABILITY_TO_TRANSFER_INFO_TO_CAMERA);
    EXPECT_TRUE(log.Contains("Camera 1 is unable to transfer information to other cameras."));
  }
  {
    // The first camera sees display 1, the second displays 0 and 1.
    auto cameras = Cameras(2);
    auto manager = Manager(2);
    manager->Initialize(6, cameras.Get(), display.Get());
    Sees(manager.Get(), 2, 0, {1});
    Sees(manager.Get(), 2, 1, {0, 1});
    log.Clear();
    EXPECT_EQ(manager->CheckBrightImages(), 0);
    EXPECT_TRUE(log.Contains("New Camera 1 at display 0"));
    EXPECT_TRUE(log.Contains("New Transfer Node at display1 from camera 1"));
    EXPECT_TRUE(log.Contains("New Camera 0 at display 1"));
  }
  {
    // A camera without any projector.
    auto cameras = Cameras(2);
    auto manager = Manager(1);
    manager->Initialize(6, cameras.Get(), display.Get());
    Sees(manager.Get(), 2, 0, {0});
    log.Clear();
    EXPECT_EQ(Plain(manager->CheckBrightImages()), kvx::KVX_NO_ABILITY_TO_TRANSFER_INFO_TO_CAMERA);
    EXPECT_TRUE(log.Contains("Camera 2 saw no projectors!"));
  }
  {
    // The same, but the camera-use file gives that camera no projector: it
    // measures nothing and is not asked to see one; a camera given one
    // still is.
    std::string const file =
        std::string(kvx::DirectoryInitializer::GetConfigDirectoryName()) + "CameraUseArray";
    struct
    {
      char const *use;
      int code;
    } const cases[] = {{"2\n1\n0\n", 0},
                       {"2\n1\n1\n", kvx::KVX_NO_ABILITY_TO_TRANSFER_INFO_TO_CAMERA}};
    for (auto const &c : cases)
    {
      kvx::testing::WriteFile(file, c.use);
      auto cameras = Cameras(2);
      auto manager = Manager(1);
      manager->SetSelectCamerasFromFile(1);
      manager->Initialize(6, cameras.Get(), display.Get());
      Sees(manager.Get(), 2, 0, {0});
      EXPECT_EQ(Plain(manager->CheckBrightImages()), c.code) << c.use;
    }
  }
}

TEST(GeometryCalibrationManager, GetManagerNeverAnswersAReleasedManager)
{
  GeometryCalibrationManager *before = GeometryCalibrationManager::GetManager();
  ASSERT_EQ(before, nullptr);
  auto first = Manager(1);
  {
    auto second = Manager(1);
    EXPECT_EQ(GeometryCalibrationManager::GetManager(), first.Get());
  }
  first = SmartPointer<GeometryCalibrationManager>();
  EXPECT_EQ(GeometryCalibrationManager::GetManager(), nullptr);
  auto third = Manager(1);
  EXPECT_EQ(GeometryCalibrationManager::GetManager(), third.Get());
}

TEST(GeometryCalibrationManager, CameraUseFileSelectsCamerasPerProjector)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  std::string const file =
      std::string(kvx::DirectoryInitializer::GetConfigDirectoryName()) + "CameraUseArray";
  auto cameras = Cameras(2);
  auto display = MakeNew<kvx::testing::MemoryDisplay>();
  {
    kvx::testing::WriteFile(file, "4\n1\n0\n0\n1\n");
    auto manager = Manager(2);
    manager->SetSelectCamerasFromFile(1);
    manager->Initialize(6, cameras.Get(), display.Get());
    kvx::DataArray<bool> *use = manager->GetGeometryCalibration(1)->GetCameraUseArray();
    ASSERT_NE(use, nullptr);
    EXPECT_FALSE((*use)[0]);
    EXPECT_TRUE((*use)[1]);
  }
  {
    // Seven flags for two displays are refused: no use arrays.
    kvx::testing::WriteFile(file, "7\n1\n0\n0\n1\n1\n1\n1\n");
    auto manager = Manager(2);
    manager->SetSelectCamerasFromFile(1);
    manager->Initialize(6, cameras.Get(), display.Get());
    EXPECT_EQ(manager->GetCameraUseArray(), nullptr);
    EXPECT_EQ(manager->GetGeometryCalibration(0)->GetCameraUseArray(), nullptr);
  }
}

TEST(GeometryCalibrationManager, ChannelListsWithoutPerColourGeometryAreThePlainOnes)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  auto cameras = Cameras(1);
  auto display = MakeNew<kvx::testing::MemoryDisplay>();
  auto manager = Manager(2);
  manager->Initialize(6, cameras.Get(), display.Get());
  EXPECT_EQ(manager->GetAllGeometryCalibration(1), manager->GetAllGeometryCalibration());
  EXPECT_EQ(manager->GetGeometryCalibration(1, 2), manager->GetGeometryCalibration(1));
  EXPECT_EQ(log.CountContaining("Should not get here.  Returning single color geometry "
                                "calibration in case this is what you wanted."),
            2);
  manager->Reset();
  EXPECT_EQ(manager->IsInitialized(), 0);
  EXPECT_EQ(manager->GetDisplay(), nullptr);
  EXPECT_EQ(manager->GetNumDisplay(), 2);
}
} // namespace
