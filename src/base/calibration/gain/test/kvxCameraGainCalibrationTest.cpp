#include "kvxCameraGainCalibration.h"

#include "kvxCameraGroup.h"
#include "kvxErrorCode.h"
#include "kvxImageTestSupport.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A camera whose gain steps through a table of brightest values: a picture
// holds that value in one sample and 0 elsewhere.
class GainCamera : public kvx::Camera
{
public:
  kvxTypeMacro(GainCamera, kvx::Camera);
  kvxNewMacro(GainCamera);

  std::vector<int> Levels;
  int Gain = 0;
  int Channels = 3;
  int Updates = 0;
  int IncreaseAnswer = -1; // -1: step while the table allows
  int DecreaseAnswer = -1;

  int IncreaseGain() override
  {
    if (IncreaseAnswer >= 0)
    {
      return IncreaseAnswer;
    }
    if (Gain + 1 >= int(Levels.size()))
    {
      return kvx::KVX_MAX_REACHED | kvx::KVX_USE_CUSTOM_ERROR_MESSAGE;
    }
    ++Gain;
    return 0;
  }
  int DecreaseGain() override
  {
    if (DecreaseAnswer >= 0)
    {
      return DecreaseAnswer;
    }
    if (Gain == 0)
    {
      return kvx::KVX_MIN_REACHED;
    }
    --Gain;
    return 0;
  }
  int GetISOSpeed() override { return 100; }
  int SetISOSpeed(int) override { return 0; }
  int IncreaseISOSpeed() override { return 0; }
  int DecreaseISOSpeed() override { return 0; }
  void SetDesiredCameraName(char const *const) override {}
  std::wstring GetActualCameraName() override { return L"Gain"; }
  int GetColorOrder() override { return 2; }
  int Update() override
  {
    ++Updates;
    kvx::ImageContainer *c = GetOutputImageContainer();
    c->Allocate(Channels == 3 ? 2 : 0, 4, 2);
    auto *data = static_cast<kvx::DataArray<unsigned char> *>(c->GetImageData());
    data->Zero();
    // The brightest sample sits in the last pixel.
    data->GetDataPointer()[data->GetNumElements() - 1] = (unsigned char)(Levels[Gain]);
    return 0;
  }

protected:
  GainCamera() = default;
};

struct Rig
{
  kvx::SmartPointer<kvx::CameraGroup> Group = kvx::MakeNew<kvx::CameraGroup>();
  kvx::SmartPointer<GainCamera> Camera = kvx::MakeNew<GainCamera>();
  kvx::SmartPointer<kvx::CameraGainCalibration> Gain = kvx::MakeNew<kvx::CameraGainCalibration>();

  Rig(std::vector<int> levels, int gain, float fraction, int result)
  {
    Camera->Levels = std::move(levels);
    Camera->Gain = gain;
    auto list = kvx::MakeNew<kvx::DataArrayOfObjects<kvx::Camera>>();
    list->SetNumElements(1);
    EXPECT_EQ(list->Allocate(), 0);
    list->SetElement(0, Camera.Get());
    Group->SetCameras(list.Get());
    Gain->SetCameraGroup(Group.Get());
    Gain->SetTargetFraction(fraction);
    Gain->SetTargetResult(result);
  }
};
} // namespace

TEST(CameraGainCalibration, StartsUnchosenAndSizesSelectImagesFromTheGroup)
{
  auto gain = kvx::MakeNew<kvx::CameraGainCalibration>();
  EXPECT_EQ(gain->GetTargetResult(), kvx::CameraGainCalibration::NotChosen);
  EXPECT_EQ(gain->GetTargetFraction(), -1.0f);
  EXPECT_EQ(gain->GetNumCameras(), -1);
  Rig rig({100}, 0, 0.8f, 0);
  EXPECT_EQ(rig.Gain->GetNumCameras(), 1);
  EXPECT_EQ(rig.Gain->GetSelectImage(0), nullptr);
  EXPECT_EQ(rig.Gain->GetSelectImage(1), nullptr);
  rig.Gain->SetCameraGroup(nullptr);
  EXPECT_EQ(rig.Gain->GetNumCameras(), -1);
}

TEST(CameraGainCalibration, ReachedFromBelowEndsOneStepDownWithoutANewPicture)
{
  Rig rig({100, 150, 190, 210, 230}, 0, 0.8f, 0);
  EXPECT_EQ(rig.Gain->Update(), 0);
  EXPECT_EQ(rig.Camera->Gain, 2);
  EXPECT_EQ(rig.Camera->Updates, 4);
  // The colour picture's pixels are given up after measuring.
  EXPECT_EQ(rig.Camera->GetOutputImageContainer()->GetTriColor8bitImageData()->GetDataPointer(),
            nullptr);
}

TEST(CameraGainCalibration, FullFractionStepsASaturatedCameraBelowTheTarget)
{
  // 255 x 0.999 = 254.745: 255 is too bright, 254 is not.
  Rig rig({200, 254, 255, 255}, 3, 1.0f, 0);
  EXPECT_EQ(rig.Gain->Update(), 0);
  EXPECT_EQ(rig.Camera->Gain, 1);
}

TEST(CameraGainCalibration, AMaximumEqualToTheTargetIsReachedUpAndTooBrightDown)
{
  ASSERT_EQ(0.8f * 255.0f, 204.0f);
  Rig up({100, 204, 230}, 0, 0.8f, 1);
  EXPECT_EQ(up.Gain->Update(), 0);
  EXPECT_EQ(up.Camera->Gain, 1);

  Rig down({150, 204, 230}, 1, 0.8f, 0);
  EXPECT_EQ(down.Gain->Update(), 0);
  EXPECT_EQ(down.Camera->Gain, 0);
}

TEST(CameraGainCalibration, FinalChecksReportWhatCouldNotBeReached)
{
  kvx::testing::LogCapture log;
  {
    // The step back down is refused.
    Rig rig({100, 210}, 0, 0.8f, 0);
    rig.Camera->DecreaseAnswer = kvx::KVX_MIN_REACHED;
    EXPECT_EQ(rig.Gain->Update(), kvx::KVX_FAILED_TO_BARELY_SATURATE_CAMERA);
    EXPECT_TRUE(log.Contains("Cannot decrease gain of camera more"));
  }
  {
    // Never bright enough at the highest gain, wanting at-or-above.
    Rig rig({100, 150}, 0, 0.8f, 1);
    EXPECT_EQ(rig.Gain->Update(), kvx::KVX_FAILED_TO_BARELY_SATURATE_CAMERA);
    EXPECT_EQ(rig.Camera->Gain, 1);
    EXPECT_TRUE(log.Contains("Cannot increase gain of camera more"));
  }
  {
    // Still too bright at the lowest gain.
    Rig rig({230, 250}, 1, 0.8f, 0);
    EXPECT_EQ(rig.Gain->Update(), kvx::KVX_FAILED_TO_BARELY_UNSATURATE_CAMERA);
    EXPECT_EQ(rig.Camera->Gain, 0);
  }
  {
    // At-or-above wanted, stepped below while going down: one step back up.
    Rig rig({100, 210, 230}, 2, 0.8f, 1);
    EXPECT_EQ(rig.Gain->Update(), 0);
    EXPECT_EQ(rig.Camera->Gain, 1);
    EXPECT_EQ(rig.Camera->Updates, 3);
  }
}

TEST(CameraGainCalibration, AnAllZeroSelectImageRaisesTheGainToItsLimit)
{
  Rig rig({100, 150, 200, 250}, 0, 0.8f, 0);
  auto picture = kvx::testing::MakePicture<kvx::Data2D<unsigned char, 1>>(4, 2);
  auto region = kvx::SmartPointer<kvx::RunLengthEncodedImage<unsigned char>>::Take(
      new kvx::RunLengthEncodedImage<unsigned char>());
  ASSERT_EQ(region->Compress(*picture), 0);
  rig.Gain->SetSelectImage(0, region.Get());
  EXPECT_EQ(rig.Gain->GetSelectImage(0), region.Get());
  EXPECT_EQ(rig.Gain->Update(), 0);
  EXPECT_EQ(rig.Camera->Gain, 3);
}

TEST(CameraGainCalibration, MaxLabelOverARegionCountsEveryChannelOfItsPixels)
{
  auto picture = kvx::MakeNew<kvx::ImageContainer>();
  picture->Allocate(3, 3, 1);
  unsigned short *p = picture->GetTriColor16bitImageData()->GetDataPointer();
  unsigned short const samples[9] = {9000, 1, 2, 3, 4, 700, 65535, 6, 7};
  std::copy(samples, samples + 9, p);
  auto mask = kvx::testing::MakePicture<kvx::Data2D<unsigned char, 1>>(3, 1, {0, 5, 0});
  auto region = kvx::SmartPointer<kvx::RunLengthEncodedImage<unsigned char>>::Take(
      new kvx::RunLengthEncodedImage<unsigned char>());
  ASSERT_EQ(region->Compress(*mask), 0);
  int maxPossible = 0;
  EXPECT_EQ(kvx::CameraGainCalibration::GetMaxLabel(*picture, maxPossible, *region), 700);
  EXPECT_EQ(maxPossible, 65535);
  maxPossible = 0;
  EXPECT_EQ(kvx::CameraGainCalibration::GetMaxLabel(picture.Get(), maxPossible), 65535);

  kvx::testing::LogCapture log;
  auto empty = kvx::MakeNew<kvx::ImageContainer>();
  maxPossible = 17;
  EXPECT_EQ(kvx::CameraGainCalibration::GetMaxLabel(empty.Get(), maxPossible), 0);
  EXPECT_EQ(maxPossible, 17);
  EXPECT_TRUE(log.Contains("Unknown Image Type"));
}

TEST(CameraGainCalibration, UnchosenTargetResultFailsAfterStepping)
{
  kvx::testing::LogCapture log;
  Rig rig({100, 150, 210}, 0, 0.8f, 2);
  EXPECT_EQ(rig.Gain->Update(), kvx::KVX_FAILURE);
  EXPECT_EQ(rig.Camera->Gain, 2);
  EXPECT_TRUE(log.Contains("Should not get here"));
}

TEST(CameraGainCalibration, AOneChannelCameraIsAdjustedThenRefused)
{
  kvx::testing::LogCapture log;
  Rig rig({100, 150, 210}, 0, 0.8f, 0);
  rig.Camera->Channels = 1;
  EXPECT_EQ(rig.Gain->Update(), kvx::KVX_INVALID_PARAMETERS | kvx::KVX_USE_CUSTOM_ERROR_MESSAGE);
  EXPECT_EQ(rig.Camera->Gain, 1);
  EXPECT_TRUE(log.Contains("Camera image has an unsupported bit depth"));
}

TEST(CameraGainCalibration, ACameraWithoutGainControlLeavesItToTheFinalCheck)
{
  kvx::testing::LogCapture log;
  Rig below({100}, 0, 0.8f, 0);
  below.Camera->IncreaseAnswer = kvx::KVX_NOT_IMPLEMENTED | kvx::KVX_USE_CUSTOM_ERROR_MESSAGE;
  EXPECT_EQ(below.Gain->Update(), 0);
  EXPECT_TRUE(log.Contains("Cannot change gain of camera"));

  Rig above({100}, 0, 0.8f, 1);
  above.Camera->IncreaseAnswer = kvx::KVX_NOT_IMPLEMENTED;
  EXPECT_EQ(above.Gain->Update(), kvx::KVX_FAILED_TO_BARELY_SATURATE_CAMERA);

  // Any other camera code ends the adjustment with that code.
  Rig broken({100}, 0, 0.8f, 0);
  broken.Camera->IncreaseAnswer = kvx::KVX_INIT_CAMERA_GRAPH_ERROR;
  EXPECT_EQ(broken.Gain->Update(), kvx::KVX_INIT_CAMERA_GRAPH_ERROR);
}
