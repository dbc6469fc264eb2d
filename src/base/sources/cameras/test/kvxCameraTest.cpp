#include "kvxCamera.h"
#include "kvxCameraGroup.h"
#include "kvxNullCamera.h"

#include "kvxErrorHelper.h"
#include "kvxFakeClock.h"
#include "kvxImageTestSupport.h"
#include "kvxRadialLensWarp.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using kvx::testing::MakePicture;
using kvx::testing::SamplesOf;

namespace
{
// A camera whose pictures are set by the test and whose Update answers a
// scripted code.
class TestCamera : public kvx::Camera
{
public:
  kvxTypeMacro(TestCamera, kvx::Camera);
  kvxNewMacro(TestCamera);

  int Answer = 0;
  int Updates = 0;

  int IncreaseGain() override { return 0; }
  int DecreaseGain() override { return 0; }
  int GetISOSpeed() override { return 100; }
  int SetISOSpeed(int) override { return 0; }
  int IncreaseISOSpeed() override { return 0; }
  int DecreaseISOSpeed() override { return 0; }
  void SetDesiredCameraName(char const *const) override {}
  std::wstring GetActualCameraName() override { return L"Test"; }
  int GetColorOrder() override { return 2; }
  int Update() override
  {
    ++Updates;
    return Answer;
  }
  using kvx::Camera::CheckSaveCameraImages;

protected:
  TestCamera() = default;
};

template <class TImage> void Hold(kvx::Camera *camera, kvx::SmartPointer<TImage> const &image)
{
  camera->GetOutputImageContainer()->SetImageData(image.Get());
}

kvx::SmartPointer<kvx::DataArrayOfObjects<kvx::Camera>> CamerasAnswering(std::vector<int> answers)
{
  auto list = kvx::MakeNew<kvx::DataArrayOfObjects<kvx::Camera>>();
  list->SetNumElements(unsigned(answers.size()));
  EXPECT_EQ(list->Allocate(), 0);
  for (size_t i = 0; i < answers.size(); ++i)
  {
    auto camera = kvx::MakeNew<TestCamera>();
    camera->Answer = answers[i];
    list->SetElement(unsigned(i), camera.Get());
  }
  return list;
}

TestCamera *At(kvx::CameraGroup *group, int i)
{
  return static_cast<TestCamera *>(group->GetCamera(i));
}
} // namespace

TEST(Camera, NewCameraKnowsNothingYet)
{
  auto camera = kvx::MakeNew<TestCamera>();
  EXPECT_FALSE(camera->IsFocalLengthKnown());
  EXPECT_EQ(camera->GetOutputImageContainer()->GetImageType(), -1);
  EXPECT_EQ(camera->GetOutputImageContainer()->GetImageData(), nullptr);
  EXPECT_TRUE(camera->GetLastImageFileTaken().empty());
  EXPECT_EQ(camera->GetHardwareId(), -1);
  EXPECT_EQ(camera->GetGainAdjustmentType(), 1);
  EXPECT_EQ(camera->GetResolutionRange(), 99);
  EXPECT_EQ(camera->GetSaveCameraImages(), 0);
  EXPECT_EQ(camera->SetProperty(kvx::KVXVideoProp_Gain, 3), kvx::KVX_FAILURE);
  EXPECT_EQ(camera->GetVideoPropertyMax(kvx::KVXVideoProp_Gain), -1);
  std::ostringstream os;
  camera->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find("Background:  NULL"), std::string::npos);
  EXPECT_NE(os.str().find("Output:  Not Null"), std::string::npos);
  EXPECT_NE(os.str().find("16bit?:         0"), std::string::npos);
  EXPECT_NE(os.str().find("ResolutionRange:99"), std::string::npos);
}

TEST(Camera, SettingsAreReadAndClamped)
{
  kvx::testing::ScopedSettings settings(
      "GainAdjustmentType = 7\nResolutionRange = -4\nSaveCameraImages = 1\n");
  auto camera = kvx::MakeNew<TestCamera>();
  EXPECT_EQ(camera->GetGainAdjustmentType(), 3);
  EXPECT_EQ(camera->GetResolutionRange(), 0);
  EXPECT_EQ(camera->GetSaveCameraImages(), 1);
}

TEST(NullCamera, StandsForNoCamera)
{
  auto camera = kvx::MakeNew<kvx::NullCamera>();
  EXPECT_TRUE(camera->GetIsNullHardware());
  EXPECT_EQ(camera->Update(), kvx::KVX_NULL_CAMERA);
  EXPECT_EQ(camera->IncreaseGain(), kvx::KVX_NOT_IMPLEMENTED);
  EXPECT_EQ(camera->GetISOSpeed(), -1);
  EXPECT_EQ(camera->GetActualCameraName(), L"No Camera");
  EXPECT_EQ(camera->GetColorOrder(), 2);
}

TEST(PanTiltZoom, OperationsPassToTheMountBehind)
{
  auto camera = kvx::MakeNew<TestCamera>();
  EXPECT_EQ(camera->GetTiltMinimum(), -999999);
  EXPECT_EQ(camera->PositionCamera(1, 2, 3), kvx::KVX_UNSUPPORTED_FUNCTION_CALL);
  EXPECT_EQ(camera->GetPanResolution(), 999999.0f);

  class Mount : public kvx::PanTiltZoom
  {
  public:
    static Mount *New() { return new Mount; }
    int GetTiltMinimum() override { return -45; }
    int PositionCamera(int p, int, int) override { return p; }
  };
  auto mount = kvx::SmartPointer<Mount>::Take(Mount::New());
  camera->SetPTZ(mount.Get());
  EXPECT_EQ(mount->GetReferenceCount(), 2);
  EXPECT_EQ(camera->GetTiltMinimum(), -45);
  EXPECT_EQ(camera->PositionCamera(17, 0, 0), 17);
  EXPECT_EQ(camera->GetTiltMaximum(), 999999); // the mount's own default
}

TEST(Camera, BackgroundSubtractionSaturatesAtZero)
{
  auto camera = kvx::MakeNew<TestCamera>();
  auto picture = MakePicture<kvx::Data2D<unsigned char, 3>>(2, 1, {10, 200, 30, 25, 26, 0});
  auto background = MakePicture<kvx::Data2D<unsigned char, 3>>(2, 1, {25, 25, 25, 25, 25, 25});
  Hold(camera.Get(), picture);
  auto container = kvx::MakeNew<kvx::ImageContainer>();
  container->SetImageData(background.Get());
  camera->SetBackground(container.Get());
  EXPECT_EQ(camera->SubtractBackground(), 0);
  EXPECT_EQ(SamplesOf(picture.Get()), (std::vector<int>{0, 175, 5, 0, 1, 0}));

  auto deep = MakePicture<kvx::Data2D<unsigned short, 1>>(2, 1, {1000, 5});
  auto deepBackground = MakePicture<kvx::Data2D<unsigned short, 1>>(2, 1, {400, 9});
  Hold(camera.Get(), deep);
  container->SetImageData(deepBackground.Get());
  EXPECT_EQ(camera->SubtractBackground(), 0);
  EXPECT_EQ(SamplesOf(deep.Get()), (std::vector<int>{600, 0}));
}

TEST(Camera, BackgroundOfAnotherSizeIsRefused)
{
  kvx::testing::LogCapture log;
  auto camera = kvx::MakeNew<TestCamera>();
  auto picture = MakePicture<kvx::Data2D<unsigned char, 3>>(4, 4);
  picture->Fill(50);
  auto small = MakePicture<kvx::Data2D<unsigned char, 3>>(2, 2);
  Hold(camera.Get(), picture);
  auto container = kvx::MakeNew<kvx::ImageContainer>();
  container->SetImageData(small.Get());
  camera->SetBackground(container.Get());
  EXPECT_EQ(camera->SubtractBackground(), kvx::KVX_INVALID_PARAMETERS);
  auto grey = MakePicture<kvx::Data2D<unsigned char, 1>>(4, 4);
  container->SetImageData(grey.Get());
  EXPECT_EQ(camera->SubtractBackground(), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_EQ(SamplesOf(picture.Get()), std::vector<int>(48, 50));
  EXPECT_TRUE(log.Contains("Background does not match"));
}

TEST(Camera, MaskBlacksOutTheRunsOfZero)
{
  auto camera = kvx::MakeNew<TestCamera>();
  auto picture = MakePicture<kvx::Data2D<unsigned char, 3>>(8, 1);
  picture->Fill(9);
  Hold(camera.Get(), picture);
  auto flat = MakePicture<kvx::Data2D<unsigned char, 1>>(8, 1, {0, 0, 0, 1, 1, 1, 1, 1});
  auto mask = kvx::MakeNew<kvx::RunLengthEncodedImage<unsigned char>>();
  mask->Compress(*flat);
  ASSERT_EQ(mask->GetNumRuns(), 2u);
  camera->SetMask(mask.Get());
  EXPECT_EQ(camera->MaskOutput(), 0);
  std::vector<int> expected(24, 9);
  std::fill(expected.begin(), expected.begin() + 9, 0);
  EXPECT_EQ(SamplesOf(picture.Get()), expected);

  auto other = MakePicture<kvx::Data2D<unsigned char, 3>>(4, 2);
  other->Fill(9);
  Hold(camera.Get(), other);
  int const result = camera->MaskOutput();
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(result),
            kvx::KVX_INVALID_PARAMETERS);
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(result), "Mask has wrong image size");
  EXPECT_EQ(SamplesOf(other.Get()), std::vector<int>(24, 9));
}

TEST(Camera, SavedPicturesAreNumberedByCameraAndCount)
{
  kvx::testing::ScratchInstallation install;
  for (int id : {0, 1})
  {
    auto camera = kvx::MakeNew<TestCamera>();
    camera->SetHardwareId(id);
    camera->SetSaveCameraImages(1);
    camera->SetImageCount(4);
    Hold(camera.Get(), MakePicture<kvx::Data2D<unsigned char, 3>>(2, 2));
    camera->CheckSaveCameraImages();
    EXPECT_EQ(camera->GetImageCount(), 5);
    std::string const name = id == 0 ? "tmp4.bmp" : "tmp1-4.bmp";
    EXPECT_TRUE(std::filesystem::exists(install.Temp() + name)) << name;
  }
  // Saving off: nothing is written and the count stays.
  auto quiet = kvx::MakeNew<TestCamera>();
  quiet->CheckSaveCameraImages();
  EXPECT_EQ(quiet->GetImageCount(), 0);
}

TEST(Camera, AFailedSaveIsLogged)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  auto camera = kvx::MakeNew<TestCamera>();
  camera->SetHardwareId(0);
  camera->SetSaveCameraImages(1);
  camera->CheckSaveCameraImages(); // the container holds no picture
  EXPECT_TRUE(log.Contains("Could not save the camera picture " + install.Temp() + "tmp0.bmp"))
      << log.Text();
  EXPECT_EQ(camera->GetImageCount(), 1);
}

TEST(Camera, CalibrationDataFromALensFile)
{
  kvx::testing::ScratchDir dir;
  auto camera = kvx::MakeNew<TestCamera>();
  EXPECT_EQ(camera->ReadCalibrationData(dir.File("missing").c_str()), kvx::KVX_FILE_NOT_FOUND);
  EXPECT_EQ(camera->GetCameraCalibration(), nullptr);
  auto lens = kvx::MakeNew<kvx::RadialLensWarp>();
  std::string const file = dir.File("lens");
  ASSERT_EQ(lens->Write(file.c_str()), 0);
  EXPECT_EQ(camera->ReadCalibrationData(file.c_str()), 0);
  EXPECT_NE(camera->GetCameraCalibration(), nullptr);
}

TEST(CameraGroup, TheLastFailureIsTheResult)
{
  struct Case
  {
    std::vector<int> answers;
    int result;
  } const cases[] = {{{0, 2, 0}, 2}, {{5, 0, 3}, 3}, {{0, 0}, 0}, {{}, 0}};
  for (Case const &c : cases)
  {
    auto group = kvx::MakeNew<kvx::CameraGroup>();
    group->SetCameras(CamerasAnswering(c.answers).Get());
    EXPECT_EQ(group->Update(), c.result);
    for (unsigned i = 0; i < c.answers.size(); ++i)
    {
      EXPECT_EQ(At(group.Get(), int(i))->Updates, 1); // nobody skipped
    }
  }
  auto group = kvx::MakeNew<kvx::CameraGroup>();
  group->SetCameras(CamerasAnswering({4, 6}).Get());
  EXPECT_EQ(group->Update(1), 6);
  EXPECT_EQ(group->Update(2), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_EQ(group->GetCamera(5), nullptr);
}

TEST(CameraGroup, SubsetsWaitFirstAndOnlyFlaggedCamerasTakePictures)
{
  kvx::testing::ScopedSettings settings("TakePictureWaitTime = 1500\n");
  auto clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope scope(clock);
  auto group = kvx::MakeNew<kvx::CameraGroup>();
  group->SetCameras(CamerasAnswering({1, 2, 3}).Get());
  auto which = kvx::MakeNew<kvx::DataArray<bool>>();
  which->SetNumElements(3);
  which->Allocate();
  which->Fill(false);
  int64_t const start = kvx::Clock::Now();
  EXPECT_EQ(group->Update(*which), 0);
  EXPECT_EQ(kvx::Clock::Now() - start, 1500);
  which->GetDataPointer()[0] = true;
  which->GetDataPointer()[1] = true;
  EXPECT_EQ(group->Update(*which), 2);
  EXPECT_EQ(At(group.Get(), 2)->Updates, 0);
}

TEST(CameraGroup, SettingsReachEveryCameraAndElementsAreCounted)
{
  auto group = kvx::MakeNew<kvx::CameraGroup>();
  auto list = CamerasAnswering({0, 0});
  group->SetCameras(list.Get());
  group->SetDesired16bit(1);
  group->SetResolutionRange(3);
  for (int i = 0; i < 2; ++i)
  {
    EXPECT_EQ(group->GetCamera(i)->GetDesired16bit(), 1);
    EXPECT_EQ(group->GetCamera(i)->GetResolutionRange(), 3);
  }
  kvx::Camera *first = group->GetFirstCamera();
  EXPECT_EQ(first->GetReferenceCount(), 1);
  list->SetElement(0, first); // the camera it already holds
  EXPECT_EQ(first->GetReferenceCount(), 1);
  EXPECT_EQ(group->GetFirstCamera(), first);
  std::ostringstream os;
  group->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find("Cameras:  Not Null"), std::string::npos);
  EXPECT_NE(os.str().find("ArrayName[1]:  Not Null"), std::string::npos);
}
