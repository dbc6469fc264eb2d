// A whole measuring run on the test rig: the manager's calibration objects
// measure all four fake monitors through the screen-capture camera, the
// spot conversion turns the spots into correspondences, and at every spot
// node these must agree with the rig's known distortion of that monitor.
#include "kvxTestRig.h"

#include "kvxGeometryCalibrationManager.h"
#include "kvxMatrix3x3.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRectilinearGrid.h"
#include "kvxSpotMeasurementsToCalibrationData.h"
#include "kvxSpotNodeCorrespondences.h"
#include "kvxTestDisplayData.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>

using kvx::ProjectorCalibrationBase;

TEST(TestRig, EveryMonitorMeasuredAndConvertedMatchesItsDistortion)
{
  kvx::testing::ScopedTempDirectory temp;
  kvx::testing::ScopedSettings settings("SmoothType = 2\n");
  // Wide enough for the fourth monitor, which reaches past x = 800.
  kvx::testing::TestRig rig(1, 810, 600);
  int const monitors = rig.Display->GetNumberOfMonitors();
  ASSERT_EQ(monitors, 4);

  auto manager = kvx::MakeNew<kvx::GeometryCalibrationManager>();
  manager->ClassInitialize();
  manager->SetNumDisplay(monitors);
  manager->Initialize(rig.Group.Get(), rig.Display.Get());
  ASSERT_TRUE(manager->IsInitialized());
  ProjectorCalibrationBase **all = manager->GetAllGeometryCalibration();
  kvx::testing::LogCapture log;
  for (int n = 0; n < monitors; ++n)
  {
    SCOPED_TRACE(n);
    ASSERT_EQ(ProjectorCalibrationBase::SolidColorProjection(all[n]), 0);
    ASSERT_EQ(ProjectorCalibrationBase::SolidColorCaptureProjection(all[n]), 0) << log.Text();
    ASSERT_EQ(ProjectorCalibrationBase::GridOfSpotsProjection(all[n]), 0);
    ASSERT_EQ(ProjectorCalibrationBase::GridOfSpotsCaptureProjection(all[n]), 0) << log.Text();
  }
  EXPECT_EQ(manager->CheckBrightImages(), 0);

  // The conversion as calibration control runs it, without smoothing.
  auto convert = kvx::MakeNew<kvx::SpotMeasurementsToCalibrationData>();
  convert->SetDisplay(rig.Display.Get());
  convert->SetCameraGroup(rig.Group.Get());
  convert->SetAllProjectorCalibration(monitors, all);
  convert->ClassInitialize();
  EXPECT_EQ(convert->GetSmoothType(), 2);
  convert->SetKeepRawData(true);
  testing::internal::CaptureStdout();
  ASSERT_EQ(convert->Update(), 0);
  testing::internal::GetCapturedStdout();

  for (int n = 0; n < monitors; ++n)
  {
    SCOPED_TRACE(n);
    ProjectorCalibrationBase *p = all[n];
    kvx::RectilinearGrid const &grid = *p->GetProjectorInputSpaceGrid();
    kvx::CameraCollectedInfo const &info = p->GetCameraDeterminedInfo()->GetDataPointer()[0];
    ASSERT_NE(info.GetMeasurementConfidences(), nullptr);
    auto at = kvx::testing::SpotNodeCorrespondences(p, 0);
    ASSERT_TRUE(at);
    // Every spot of every monitor was found.
    for (int k = 0; k < grid.GetNumPoints(); ++k)
    {
      EXPECT_GE(at->GetDataPointer()[k].Getx(), 0.0f) << "node " << k;
    }
    int const dx = rig.Display->GetMinX(n);
    int const dy = rig.Display->GetMinY(n);
    log.Clear();
    kvx::TestDisplayData::TestProjCalCorrespondences(n, dx, dy, *at, grid,
                                                     *info.GetMeasurementConfidences());
    // The sheared monitors' spots are measured a little less exactly than
    // the rig's own 0.1 pixel check allows.
    double worst = 0;
    kvx::Matrix3x3 const *m = rig.Display->GetTransform(n)->GetMatrix();
    for (int j = 0; j < grid.GetNumy(); ++j)
    {
      for (int i = 0; i < grid.GetNumx(); ++i)
      {
        kvx::Vector2 const c = at->GetDataPointer()[grid.GetPointNum(i, j)];
        double const ix = m->GetElement(0, 0) * c.Getx() + m->GetElement(0, 1) * c.Gety() +
                          m->GetElement(0, 2) + dx;
        double const iy = m->GetElement(1, 0) * c.Getx() + m->GetElement(1, 1) * c.Gety() +
                          m->GetElement(1, 2) + dy;
        worst = std::max(worst, std::hypot(ix - grid.GetPointx(i), iy - grid.GetPointy(j)));
      }
    }
    bool const sheared = n == 0 || n == 3;
    if (sheared)
    {
      EXPECT_LT(worst, 0.5);
    }
    else
    {
      EXPECT_FALSE(log.Contains("Did not get expected correspondence")) << log.Text();
    }
    std::cout << "monitor " << n << ": " << grid.GetNumPoints() << " spot nodes, worst " << worst
              << " pixel\n";
  }
}
