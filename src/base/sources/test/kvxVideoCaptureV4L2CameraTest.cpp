// The video camera over V4L2 on a machine without video devices.
#include "kvxVideoCaptureV4L2System.h"
#include "kvxWindowsCamera.h"

#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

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
