// A projector of the test rig is measured and its calibration kept; then
// the rig is replaced by what the emulator predicts from that calibration,
// and measuring again must find the spots where the calibration put them.
#include "kvxEmulatedRigDisplay.h"

#include "kvxCameraGroup.h"
#include "kvxDataArrayOfObjects.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRectilinearGrid.h"
#include "kvxRectilinearGridIntersectTriangleMesh.h"
#include "kvxScreenCaptureCamera.h"
#include "kvxSpotMeasurementsToCalibrationData.h"
#include "kvxTestRig.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using kvx::MakeNew;
using kvx::ProjectorCalibrationBase;
using kvx::Vector2;

namespace
{
int Measure(ProjectorCalibrationBase *p)
{
  if (int err = ProjectorCalibrationBase::SolidColorProjection(p))
  {
    return err;
  }
  if (int err = ProjectorCalibrationBase::SolidColorCaptureProjection(p))
  {
    return err;
  }
  if (int err = ProjectorCalibrationBase::GridOfSpotsProjection(p))
  {
    return err;
  }
  return ProjectorCalibrationBase::GridOfSpotsCaptureProjection(p);
}
} // namespace

TEST(EmulatedRig, SpotsMeasuredThroughTheEmulatorComeBackAtTheStoredCorrespondences)
{
  kvx::testing::ScopedTempDirectory temp;
  kvx::testing::ScopedSettings settings("");
  kvx::testing::LogCapture log;
  kvx::testing::TestRig rig(1);

  auto stored = MakeNew<ProjectorCalibrationBase>();
  stored->SetProjectorNum(1);
  stored->SetDisplay(rig.Display.Get());
  stored->SetCameraGroup(rig.Group.Get());
  stored->ClassInitialize();
  ASSERT_EQ(Measure(stored.Get()), 0) << log.Text();
  auto convert = MakeNew<kvx::SpotMeasurementsToCalibrationData>();
  convert->SetDisplay(rig.Display.Get());
  convert->SetCameraGroup(rig.Group.Get());
  ProjectorCalibrationBase *all[1] = {stored.Get()};
  convert->SetAllProjectorCalibration(1, all);
  convert->SetSmoothType(2);
  ASSERT_EQ(convert->Update(), 0) << log.Text();
  kvx::DataArray<Vector2> const *seen = stored->GetCameraSpaceCorrespondences(0);
  kvx::RectilinearConnectivityTriangleMesh const *mesh = stored->GetInputSpaceMesh();
  ASSERT_NE(seen, nullptr);
  ASSERT_NE(mesh, nullptr);

  auto emulated = MakeNew<kvx::testing::EmulatedRigDisplay>();
  emulated->CopyMonitors(*rig.Display);
  emulated->SetDrawingArea(rig.Display->GetWidth(), rig.Display->GetHeight());
  emulated->SetCalibrations({stored.Get()}, {1});
  kvx::ScreenCaptureCamera::SetDisplay(emulated.Get());
  auto again = MakeNew<ProjectorCalibrationBase>();
  again->SetProjectorNum(1);
  again->SetDisplay(emulated.Get());
  again->SetCameraGroup(rig.Group.Get());
  again->ClassInitialize();
  int const err = Measure(again.Get());
  kvx::ScreenCaptureCamera::SetDisplay(rig.Display.Get());
  ASSERT_EQ(err, 0) << log.Text();

  // Each spot node of the new grid, carried through the stored calibration.
  kvx::RectilinearGrid const &grid = *again->GetProjectorInputSpaceGrid();
  kvx::DataArray<Vector2> const *spots =
      again->GetCameraDeterminedInfo()->GetDataPointer()[0].GetGridMeasurements();
  ASSERT_NE(spots, nullptr);
  ASSERT_EQ(spots->GetNumElements(), unsigned(grid.GetNumPoints()));
  ASSERT_GT(grid.GetNumPoints(), 4);
  double worst = 0.0;
  for (int j = 0; j < grid.GetNumy(); ++j)
  {
    for (int i = 0; i < grid.GetNumx(); ++i)
    {
      Vector2 const node(grid.GetPointx(i), grid.GetPointy(j));
      Vector2 expected(-5, -5);
      kvx::RectilinearGridIntersectTriangleMesh::TransformPoint(*mesh, node, seen->GetDataPointer(),
                                                                expected, 0.01f);
      Vector2 const found = (*spots)[grid.GetPointNum(i, j)];
      ASSERT_NE(expected.Getx(), -5.0f) << i << " " << j;
      ASSERT_NE(found.Getx(), -5.0f) << i << " " << j;
      double const d = std::hypot(found.Getx() - expected.Getx(), found.Gety() - expected.Gety());
      worst = std::max(worst, d);
      EXPECT_LT(d, 0.5) << "spot " << i << " " << j;
    }
  }
  RecordProperty("WorstSpotDistance", std::to_string(worst));
}
