// The video camera over V4L2 on a machine without video devices.
#include "kvxVideoCaptureV4L2System.h"
#include "kvxWindowsCamera.h"

#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(WindowsCameraOverV4L2, WithoutADeviceNothingIsFound)
{
  kvx::testing::ScratchDir devices; // no video nodes in it
  std::string folder = devices.Path();
  folder.pop_back();
  kvx::v4l2::V4L2CaptureSystem system(folder);
  kvx::videocapture::SetCaptureSystem(&system);
  auto camera = kvx::MakeNew<kvx::WindowsCamera>();
  EXPECT_EQ(camera->TryToFindCamera(), 1);
  EXPECT_EQ(camera->Update(), 2);
  EXPECT_EQ(camera->GetActualCameraName(), L"No Camera");
  kvx::videocapture::SetCaptureSystem(nullptr);
}

TEST(WindowsCameraOverV4L2, TheDefaultSystemIsV4L2AndFindsNoDeviceWithoutOne)
{
  for (auto const &entry : std::filesystem::directory_iterator("/dev"))
  {
    if (entry.path().filename().string().rfind("video", 0) == 0)
    {
      GTEST_SKIP() << "this machine has a video device";
    }
  }
  kvx::testing::ScopedSettings settings("VideoCapture = auto\n");
  EXPECT_NE(dynamic_cast<kvx::v4l2::V4L2CaptureSystem *>(&kvx::videocapture::GetCaptureSystem()),
            nullptr);
  auto camera = kvx::MakeNew<kvx::WindowsCamera>();
  EXPECT_EQ(camera->TryToFindCamera(), 1);
  EXPECT_EQ(camera->Update(), 2);
  EXPECT_EQ(camera->GetActualCameraName(), L"No Camera");
}

TEST(WindowsCameraOverV4L2, WithTheFakeSettingTheCameraSeesNoDevice)
{
  kvx::testing::ScopedSettings settings("VideoCapture = fake\n");
  auto camera = kvx::MakeNew<kvx::WindowsCamera>();
  EXPECT_EQ(camera->TryToFindCamera(), 1);
  EXPECT_EQ(camera->Update(), 2);
  EXPECT_EQ(camera->GetActualCameraName(), L"No Camera");
}
