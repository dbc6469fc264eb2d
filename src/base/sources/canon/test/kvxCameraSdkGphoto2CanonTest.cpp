// The Canon camera control over the gphoto2 camera SDK on a machine without
// cameras: what a user without a connected camera sees.
#include "kvxCameraSdkGphoto2.h"
#include "kvxCanonCameraGroup.h"
#include "kvxCanonCommunicationsEDSDK2.h"
#include "kvxCanonMessageProcessor.h"
#include "kvxDataArrayOfObjects.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using kvx::CanonCommunicationsEDSDK2;
using kvx::CanonMessageProcessor;
using namespace kvx::camerasdk;

class CanonOverGphoto2 : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!Gphoto2Sdk::DetectCameras(10000).empty())
    {
      GTEST_SKIP() << "a camera is connected to this machine";
    }
    SetCameraSdk(&m_Sdk);
  }

  void TearDown() override
  {
    CanonMessageProcessor &processor = *CanonCommunicationsEDSDK2::GetMessageProcessor();
    EXPECT_TRUE(processor.Shutdown());
    processor.SetCameraArray(nullptr);
    processor.SetErrorCode(0);
    SetCameraSdk(nullptr);
  }

  Gphoto2Sdk m_Sdk;
};
} // namespace

TEST_F(CanonOverGphoto2, WithoutCamerasInitializeCannotDetectOne)
{
  CanonMessageProcessor &processor = *CanonCommunicationsEDSDK2::GetMessageProcessor();
  auto *array = kvx::DataArray<CanonCommunicationsEDSDK2 *>::New();
  array->SetNumElements(0);
  array->Allocate();
  processor.SetCameraArray(array);
  array->Release();
  ASSERT_EQ(processor.LaunchInSeparateThread(), 0);

  auto comms = kvx::MakeNew<CanonCommunicationsEDSDK2>();
  comms->SetHardwareId(0);
  kvx::testing::LogCapture log;
  EXPECT_EQ(comms->Initialize(0), kvx::KVX_UNABLE_TO_INITIALIZE_CANON);
  EXPECT_EQ(log.CountContaining("Cannot detect camera"), 1);
}

TEST_F(CanonOverGphoto2, AGroupWithoutCamerasReportsTooFewCameras)
{
  auto slots = kvx::MakeNew<kvx::DataArrayOfObjects<kvx::Camera>>();
  slots->SetNumElements(2);
  slots->Allocate();
  auto group = kvx::MakeNew<kvx::CanonCameraGroup>();
  group->SetCameras(slots.Get());
  kvx::testing::LogCapture log;
  EXPECT_EQ(group->Initialize(), kvx::KVX_MISMATCHED_CAMERA_COUNT);
  EXPECT_EQ(log.CountContaining("Detected cameras fewer than number requested, Requested: 2, "
                                "Detected: 0 "),
            1);
  EXPECT_EQ(log.CountContaining("Camera initialization failed."), 1);
  EXPECT_EQ(log.CountContaining("Cannot detect camera"), 0);
}
