// The many-grid calibration on the test rig: the sub-grids, captured one
// after the other, merge into the measurements of the full grid.
#include "kvxCameraCollectedInfo.h"
#include "kvxErrorCode.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxProjectorCalibrationManyGrids.h"
#include "kvxRectilinearGrid.h"
#include "kvxTestRig.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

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
