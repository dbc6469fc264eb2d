// The many-grid calibration on the test rig: the sub-grids, captured one
// after the other, merge into the measurements of the full grid.
#include "kvxCamera.h"
#include "kvxCameraCollectedInfo.h"
#include "kvxCameraGroup.h"
#include "kvxErrorCode.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxProjectorCalibrationManyGrids.h"
#include "kvxRectilinearGrid.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxTestRig.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using kvx::ProjectorCalibrationBase;
using kvx::ProjectorCalibrationManyGrids;

namespace
{
// The measurements of projector 1's grid with the bright region found first.
// With many set (the same object as p) the grid is captured in sub-grids.
std::vector<kvx::Vector2> Measure(ProjectorCalibrationBase *p, kvx::testing::TestRig &rig,
                                  ProjectorCalibrationManyGrids *many)
{
  p->SetProjectorNum(1);
  p->SetDisplay(rig.Display.Get());
  p->SetCameraGroup(rig.Group.Get());
  if (many)
  {
    many->ClassInitialize();
  }
  else
  {
    p->ClassInitialize();
  }
  EXPECT_EQ(ProjectorCalibrationBase::SolidColorProjection(p), 0);
  EXPECT_EQ(ProjectorCalibrationBase::SolidColorCaptureProjection(p), 0);
  if (many)
  {
    // The first call only shows the first sub-grid; each further one
    // captures a sub-grid and shows the next.
    int calls = 0;
    int err = kvx::KVX_TASK_SEQUENCE_MAINTAIN_CONTROL;
    while (err == kvx::KVX_TASK_SEQUENCE_MAINTAIN_CONTROL && calls < 100)
    {
      err = ProjectorCalibrationManyGrids::CollectAllSpots(many);
      ++calls;
      if (err == kvx::KVX_TASK_SEQUENCE_MAINTAIN_CONTROL)
      {
        EXPECT_LT(many->GetPatternCounter(), many->GetNumPatterns());
      }
    }
    EXPECT_EQ(err, 0);
    EXPECT_EQ(calls, many->GetNumPatterns() + 1);
  }
  else
  {
    EXPECT_EQ(ProjectorCalibrationBase::GridOfSpotsProjection(p), 0);
    EXPECT_EQ(ProjectorCalibrationBase::GridOfSpotsCaptureProjection(p), 0);
  }
  std::vector<kvx::Vector2> out;
  kvx::CameraCollectedInfo const &info = p->GetCameraDeterminedInfo()->GetDataPointer()[0];
  if (info.GetGridMeasurements())
  {
    kvx::Vector2 const *m = info.GetGridMeasurements()->GetDataPointer();
    out.assign(m, m + info.GetGridMeasurements()->GetNumElements());
  }
  return out;
}
} // namespace

TEST(ProjectorCalibrationManyGrids, SubGridsOnTheRigMergeIntoTheFullGrid)
{
  kvx::testing::ScopedTempDirectory temp;
  std::vector<kvx::Vector2> full, merged;
  {
    kvx::testing::ScopedSettings settings("");
    kvx::testing::TestRig rig(1);
    auto p = kvx::MakeNew<ProjectorCalibrationBase>();
    full = Measure(p.Get(), rig, nullptr);
  }
  int patterns = 0;
  {
    kvx::testing::ScopedSettings settings("SampleX = 2\nSampleY = 2\n");
    kvx::testing::TestRig rig(1);
    auto p = kvx::MakeNew<ProjectorCalibrationManyGrids>();
    merged = Measure(p.Get(), rig, p.Get());
    patterns = p->GetNumPatterns();
  }
  EXPECT_EQ(patterns, 4);
  ASSERT_GT(full.size(), 4u);
  ASSERT_EQ(merged.size(), full.size());
  for (size_t k = 0; k < full.size(); ++k)
  {
    ASSERT_NE(full[k].Getx(), -5.0f) << k;
    ASSERT_NE(merged[k].Getx(), -5.0f) << k;
    EXPECT_NEAR(merged[k].Getx(), full[k].Getx(), 0.5f) << k;
    EXPECT_NEAR(merged[k].Gety(), full[k].Gety(), 0.5f) << k;
  }
}

TEST(ProjectorCalibrationManyGrids, WithoutBrightPicturesTheCapturesUseWholePictureFakes)
{
  // No bright-region step before the sub-grids: the first capture gives
  // every camera a bright region of its whole picture, with 0.8 times the
  // picture's brightest R + G + B as its average intensity.
  kvx::testing::ScopedTempDirectory temp;
  kvx::testing::ScopedSettings settings("SampleX = 2\nSampleY = 2\n");
  kvx::testing::TestRig rig(1);
  auto many = kvx::MakeNew<ProjectorCalibrationManyGrids>();
  many->SetProjectorNum(1);
  many->SetDisplay(rig.Display.Get());
  many->SetCameraGroup(rig.Group.Get());
  many->ClassInitialize();
  // The records of a bright-region step in which no camera saw the projector.
  auto none = kvx::MakeNew<kvx::DataArray<kvx::CameraCollectedInfo>>();
  none->SetNumElements(rig.Group->GetNumCameras());
  ASSERT_EQ(none->Allocate(), 0);
  many->SetCameraDeterminedInfo(none.Get());
  // The cameras' last picture: the projector in white.
  ASSERT_EQ(ProjectorCalibrationBase::SolidColorProjection(many.Get()), 0);
  ASSERT_EQ(rig.Group->Update(), 0);
  auto picture = kvx::MakeNew<kvx::Data2D<unsigned char, 3>>();
  ASSERT_NE(rig.Group->GetCamera(0)->GetOutput(), nullptr);
  ASSERT_EQ(picture->DeepCopy(*rig.Group->GetCamera(0)->GetOutput()), 0);
  ProjectorCalibrationManyGrids::CollectAllSpots(many.Get()); // shows the first sub-grid
  ProjectorCalibrationManyGrids::CollectAllSpots(many.Get()); // captures it
  ASSERT_NE(many->GetCameraDeterminedInfo(), nullptr);
  kvx::CameraCollectedInfo const &info = many->GetCameraDeterminedInfo()->GetDataPointer()[0];
  ASSERT_NE(info.GetCompressedBrightImage(), nullptr);
  auto bright = kvx::MakeNew<kvx::Data2D<unsigned char, 1>>();
  info.GetCompressedBrightImage()->Uncompress(*bright);
  ASSERT_EQ(bright->GetWidth(), picture->GetWidth());
  ASSERT_EQ(bright->GetHeight(), picture->GetHeight());
  size_t const n = size_t(picture->GetWidth()) * size_t(picture->GetHeight());
  int largest = 0;
  for (size_t i = 0; i < n; ++i)
  {
    ASSERT_EQ(bright->GetDataPointer()[i], 1) << i;
    unsigned char const *p = picture->GetDataPointer() + 3 * i;
    largest = std::max(largest, p[0] + p[1] + p[2]);
  }
  ASSERT_GT(largest, 0);
  EXPECT_EQ(info.GetBrightAverageIntensity(), int(0.8 * largest));
}
