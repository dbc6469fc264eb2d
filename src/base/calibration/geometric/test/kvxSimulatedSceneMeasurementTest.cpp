// The projector measurement end to end on a simulated scene: the display
// hands each monitor's picture to a simulated projector, the camera's
// picture is rendered by the simulator, and every spot found, and what the
// spot conversion makes of it, must land where the simulator itself carries
// that projector pixel into the camera.
#include "kvxCameraCollectedInfo.h"
#include "kvxGeometryCalibrationManager.h"
#include "kvxModeledCylinderScreen.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRectilinearGrid.h"
#include "kvxSimulatedInstallation.h"
#include "kvxSmartPointer.h"
#include "kvxSpotMeasurementsToCalibrationData.h"
#include "kvxSpotNodeCorrespondences.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <numbers>
#include <optional>

namespace
{
int const ProjectorWidth = 320;
int const ProjectorHeight = 240;
int const NumProjectors = 3;
int const CameraWidth = 1280;
int const CameraHeight = 960;

// The errors, in camera pixels, of measured positions against the truth.
struct Errors
{
  double Worst = 0;
  double SumDx = 0;
  double SumDy = 0;
  int Compared = 0;
  int Over = 0; // at least half a camera pixel off

  void Add(kvx::Vector2 const &got, kvx::Vector2 const &truth)
  {
    double const err = std::hypot(got.Getx() - truth.Getx(), got.Gety() - truth.Gety());
    Worst = std::max(Worst, err);
    SumDx += got.Getx() - truth.Getx();
    SumDy += got.Gety() - truth.Gety();
    ++Compared;
    Over += err >= 0.5 ? 1 : 0;
  }
  void Print(char const *what) const
  {
    std::cout << what << ": compared " << Compared << " nodes, " << Over
              << " half a pixel off or more, worst error " << Worst
              << " camera pixel, mean offset (" << SumDx / std::max(Compared, 1) << ", "
              << SumDy / std::max(Compared, 1) << ")\n";
  }
};
} // namespace

// Three projectors side by side on the inside of a concave cylinder (R 6,
// H 4, 140 degrees), one camera behind them seeing the whole screen; the
// manager's calibration objects measure them and the spot conversion runs
// without smoothing.
TEST(SimulatedScene, MeasuredSpotsMatchTheSimulatorsMapping)
{
  kvx::testing::ScopedTempDirectory temp;
  kvx::testing::ScopedSettings settings("SmoothType = 2\n");

  auto screen = kvx::MakeNew<kvx::ModeledCylinderScreen>();
  screen->CreateScreenMesh();
  auto sim =
      kvx::SmartPointer<kvx::testing::SimulatorTruth>::Take(kvx::testing::SimulatorTruth::New());
  sim->SetScreen(screen.Get());

  std::vector<kvx::SmartPointer<kvx::SimulatorOpticalObject>> projectors;
  double const deg = std::numbers::pi / 180.0;
  for (double const a : {-40.0, 0.0, 40.0})
  {
    projectors.push_back(kvx::testing::MakeOpticalObject(
        kvx::Vector3(0, 0, 0), kvx::Vector3(std::sin(a * deg), 0, std::cos(a * deg)),
        ProjectorWidth, ProjectorHeight, 400));
    sim->AddAndCacheProjector(projectors.back().Get());
  }
  auto cameraObject = kvx::testing::MakeOpticalObject(kvx::Vector3(0, 0, -2), kvx::Vector3(0, 0, 1),
                                                      CameraWidth, CameraHeight, 400);
  sim->AddAndCacheCamera(cameraObject.Get());
  kvx::testing::SimulatedInstallation rig(sim.Get(), projectors, ProjectorWidth, ProjectorHeight);

  auto manager = kvx::MakeNew<kvx::GeometryCalibrationManager>();
  manager->ClassInitialize();
  manager->SetNumDisplay(NumProjectors);
  manager->Initialize(rig.Group.Get(), rig.Display.Get());
  ASSERT_TRUE(manager->IsInitialized());
  kvx::ProjectorCalibrationBase **all = manager->GetAllGeometryCalibration();

  // The projector pixel of a grid node: the grid is in the display's
  // coordinates, the simulator's in the projector's picture.
  auto local = [](kvx::RectilinearGrid const *grid, int n, int i, int j)
  { return kvx::Vector2(grid->GetPointx(i) - float(n * ProjectorWidth), grid->GetPointy(j)); };

  Errors raw;
  for (int n = 0; n < NumProjectors; ++n)
  {
    SCOPED_TRACE(n);
    kvx::ProjectorCalibrationBase *p = all[n];
    ASSERT_EQ(kvx::ProjectorCalibrationBase::SolidColorProjection(p), 0);
    ASSERT_EQ(kvx::ProjectorCalibrationBase::SolidColorCaptureProjection(p), 0);
    ASSERT_EQ(kvx::ProjectorCalibrationBase::GridOfSpotsProjection(p), 0);
    ASSERT_EQ(kvx::ProjectorCalibrationBase::GridOfSpotsCaptureProjection(p), 0);

    kvx::RectilinearGrid const *grid = p->GetProjectorInputSpaceGrid();
    ASSERT_NE(grid, nullptr);
    kvx::CameraCollectedInfo const &info = p->GetCameraDeterminedInfo()->GetDataPointer()[0];
    ASSERT_NE(info.GetGridMeasurements(), nullptr);
    kvx::Vector2 const *m = info.GetGridMeasurements()->GetDataPointer();
    ASSERT_EQ(int(info.GetGridMeasurements()->GetNumElements()), grid->GetNumPoints());
    int measured = 0;
    for (int j = 0; j < grid->GetNumy(); ++j)
    {
      for (int i = 0; i < grid->GetNumx(); ++i)
      {
        kvx::Vector2 const &got = m[grid->GetPointNum(i, j)];
        if (got.Getx() < 0 || got.Gety() < 0)
        {
          continue;
        }
        std::optional<kvx::Vector2> const truth = sim->CameraPixel(n, 0, local(grid, n, i, j));
        // The outermost nodes lie past the last mesh triangle seen whole.
        if (!truth)
        {
          continue;
        }
        raw.Add(got, *truth);
        EXPECT_LT(std::hypot(got.Getx() - truth->Getx(), got.Gety() - truth->Gety()), 0.6)
            << "node " << i << " " << j << " at (" << got.Getx() << ", " << got.Gety()
            << "), truth (" << truth->Getx() << ", " << truth->Gety() << ")";
        ++measured;
      }
    }
    EXPECT_GT(measured, grid->GetNumPoints() / 2);
    std::cout << "projector " << n << ": " << measured << " of " << grid->GetNumPoints()
              << " nodes measured\n";
  }
  // Half a camera pixel, all but about one node in a hundred: a spot's
  // centre is weighed over its lit pixels above the threshold, and where
  // the camera sees the screen coarser than the projectors do, those are
  // few.
  EXPECT_GE(raw.Compared, 200);
  EXPECT_LE(raw.Over, raw.Compared / 100);
  raw.Print("measured");

  // The conversion as calibration control runs it.
  auto convert = kvx::MakeNew<kvx::SpotMeasurementsToCalibrationData>();
  convert->SetDisplay(rig.Display.Get());
  convert->SetCameraGroup(rig.Group.Get());
  convert->SetAllProjectorCalibration(NumProjectors, all);
  convert->ClassInitialize();
  ASSERT_EQ(convert->GetSmoothType(), 2);
  convert->SetKeepRawData(true);
  testing::internal::CaptureStdout();
  ASSERT_EQ(convert->Update(), 0);
  testing::internal::GetCapturedStdout();

  Errors converted;
  for (int n = 0; n < NumProjectors; ++n)
  {
    SCOPED_TRACE(n);
    kvx::ProjectorCalibrationBase const *p = all[n];
    kvx::RectilinearGrid const *grid = p->GetProjectorInputSpaceGrid();
    auto at = kvx::testing::SpotNodeCorrespondences(p, 0);
    ASSERT_TRUE(at);
    for (int j = 0; j < grid->GetNumy(); ++j)
    {
      for (int i = 0; i < grid->GetNumx(); ++i)
      {
        kvx::Vector2 const got = at->GetDataPointer()[grid->GetPointNum(i, j)];
        std::optional<kvx::Vector2> const truth = sim->CameraPixel(n, 0, local(grid, n, i, j));
        if (got.Getx() < 0 || got.Gety() < 0 || !truth)
        {
          continue;
        }
        converted.Add(got, *truth);
        EXPECT_LT(std::hypot(got.Getx() - truth->Getx(), got.Gety() - truth->Gety()), 0.6)
            << "node " << i << " " << j;
      }
    }
  }
  // No lens model and no smoothing: the spot nodes keep what was measured.
  EXPECT_EQ(converted.Compared, raw.Compared);
  EXPECT_LE(converted.Over, converted.Compared / 100);
  converted.Print("converted");
}
