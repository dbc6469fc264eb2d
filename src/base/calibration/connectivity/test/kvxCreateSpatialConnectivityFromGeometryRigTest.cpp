// The neighbours of the test rig's projectors, from their measured geometry.
#include "kvxCreateSpatialConnectivityFromGeometry.h"

#include "kvxGeometryCalibrationManager.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxSpatialConnectivity.h"
#include "kvxSpotMeasurementsToCalibrationData.h"
#include "kvxTestRig.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

using kvx::ProjectorCalibrationBase;

TEST(CreateSpatialConnectivityFromGeometry, TheRigsProjectorsAreRelatedToTheirNeighboursOnly)
{
  kvx::testing::ScopedTempDirectory temp;
  kvx::testing::ScopedSettings settings("");
  kvx::testing::LogCapture log;
  kvx::testing::TestRig rig(1, 900, 600);
  int const n = rig.Display->GetNumberOfMonitors();
  ASSERT_EQ(n, 4);
  auto manager = kvx::MakeNew<kvx::GeometryCalibrationManager>();
  manager->SetNumDisplay(n);
  manager->Initialize(6, rig.Group.Get(), rig.Display.Get());
  for (int p = 0; p < n; ++p)
  {
    ProjectorCalibrationBase *calibration = manager->GetGeometryCalibration(p);
    ASSERT_NE(calibration, nullptr);
    ASSERT_EQ(ProjectorCalibrationBase::SolidColorProjection(calibration), 0);
    ASSERT_EQ(ProjectorCalibrationBase::SolidColorCaptureProjection(calibration), 0)
        << p << log.Text();
    ASSERT_EQ(ProjectorCalibrationBase::GridOfSpotsProjection(calibration), 0);
    ASSERT_EQ(ProjectorCalibrationBase::GridOfSpotsCaptureProjection(calibration), 0) << p;
  }
  auto convert = kvx::MakeNew<kvx::SpotMeasurementsToCalibrationData>();
  convert->SetDisplay(rig.Display.Get());
  convert->SetCameraGroup(rig.Group.Get());
  convert->SetAllProjectorCalibration(n, manager->GetAllGeometryCalibration());
  convert->ClassInitialize();
  ASSERT_EQ(convert->Update(), 0) << log.Text();

  auto f = kvx::MakeNew<kvx::CreateSpatialConnectivityFromGeometry>();
  f->SetGeometry(manager.Get());
  f->SetNumProjector(n);
  f->SetMxNGridOrdering(0);
  f->SetNumLayer(1, 1);
  ASSERT_EQ(f->Update(), 0) << log.Text();
  std::set<std::pair<int, int>> pairs;
  kvx::SpatialConnectivity const *c = f->GetOutputConnectivity();
  for (int p = 0; p < c->GetNumProjector(); ++p)
  {
    kvx::DataArray<kvx::SpatialNeighbor> const *list = c->GetProjectorInputSpaceNeighbors(p);
    for (unsigned k = 0; list && k < list->GetNumElements(); ++k)
    {
      if ((*list)[k].Neighbor >= 0)
      {
        pairs.insert({p, (*list)[k].Neighbor});
      }
    }
  }
  EXPECT_EQ(pairs, (std::set<std::pair<int, int>>{{0, 1}, {1, 0}, {1, 2}, {2, 1}, {2, 3}, {3, 2}}));
  EXPECT_FALSE(pairs.count({0, 2}));
}
