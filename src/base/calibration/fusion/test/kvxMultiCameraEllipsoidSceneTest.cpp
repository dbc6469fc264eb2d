// The multi-camera path end to end on a simulated scene: two projectors on
// the inside of an ellipsoid cut-out (no pole in the box) are measured
// through two simulated cameras, converted, connected and carried into
// screen space; every measured mesh point must land within half a degree of
// where the simulator itself puts that projector pixel on the screen.
#include "kvxClassInitializer.h"
#include "kvxControlPoints.h"
#include "kvxCreateSpatialConnectivityFromGeometry.h"
#include "kvxDirectoryInitializer.h"
#include "kvxGeometryCalibrationManager.h"
#include "kvxModeledEllipsoidAngleBoundingBoxScreen.h"
#include "kvxMultiCameraToScreenTransform.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRectilinearGrid.h"
#include "kvxScreenRegion.h"
#include "kvxSimulatedInstallation.h"
#include "kvxSmartPointer.h"
#include "kvxSpatialConnectivity.h"
#include "kvxSpotMeasurementsToCalibrationData.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>

namespace
{
int const ProjectorWidth = 320;
int const ProjectorHeight = 240;
int const NumProjectors = 2;
int const NumCameras = 2;
int const CameraWidth = 1280;
int const CameraHeight = 960;
double const Degree = std::numbers::pi / 180.0;

// The configuration store answers from a scratch installation for the
// test's lifetime.
class ScopedInstall
{
public:
  ScopedInstall() : m_Binary(kvx::DirectoryInitializer::GetBinaryDirectoryName())
  {
    std::filesystem::create_directories(m_Install.File("bin"));
    kvx::ClassInitializer::InitializeFromDirectory(m_Install.File("bin/").c_str());
    std::filesystem::create_directories(kvx::DirectoryInitializer::GetConfigDirectoryName());
  }
  ~ScopedInstall() { kvx::ClassInitializer::InitializeFromDirectory(m_Binary.c_str()); }

private:
  kvx::testing::ScratchDir m_Install;
  std::string m_Binary;
};

// The ellipsoid (4, 3, 5) cut out by x angles of +-55 and y angles of +-25
// degrees: the box reaches no pole.
kvx::EllipsoidAngleBoundingBoxParameters Ellipsoid()
{
  kvx::EllipsoidAngleBoundingBoxParameters e;
  e.SetXAxisRadius(4);
  e.SetYAxisRadius(3);
  e.SetZAxisRadius(5);
  e.SetMinXAngleInRadians(-55 * Degree);
  e.SetMaxXAngleInRadians(55 * Degree);
  e.SetMinYAngleInRadians(-25 * Degree);
  e.SetMaxYAngleInRadians(25 * Degree);
  return e;
}

kvx::Vector3 OnScreen(kvx::EllipsoidAngleBoundingBoxParameters const &e, double x, double y)
{
  return kvx::Vector3(e.GetXAxisRadius() * std::sin(x) * std::cos(y),
                      e.GetYAxisRadius() * std::sin(y),
                      e.GetZAxisRadius() * std::cos(x) * std::cos(y));
}

// The screen angles where the projector's ray through pixel (u, v) meets
// the ellipsoid from inside; none when it leaves the angle box.
std::optional<kvx::Vector2> TrueScreenPoint(kvx::PinHoleProjection const *pin,
                                            kvx::EllipsoidAngleBoundingBoxParameters const &e,
                                            double u, double v)
{
  kvx::Vector3 const o = pin->GetPinHole();
  kvx::Vector3 d;
  pin->GetOutgoingRay(u, v, d);
  double const r[3] = {e.GetXAxisRadius(), e.GetYAxisRadius(), e.GetZAxisRadius()};
  double const oc[3] = {o.Getx(), o.Gety(), o.Getz()};
  double const dc[3] = {d.Getx(), d.Gety(), d.Getz()};
  double a = 0;
  double b = 0;
  double c = -1;
  for (int k = 0; k < 3; ++k)
  {
    a += dc[k] * dc[k] / (r[k] * r[k]);
    b += 2 * oc[k] * dc[k] / (r[k] * r[k]);
    c += oc[k] * oc[k] / (r[k] * r[k]);
  }
  double const t = (-b + std::sqrt(b * b - 4 * a * c)) / (2 * a);
  double const X = oc[0] + t * dc[0];
  double const Y = oc[1] + t * dc[1];
  double const Z = oc[2] + t * dc[2];
  double const x = std::atan2(X / r[0], Z / r[2]);
  double const y = std::asin(std::clamp(Y / r[1], -1.0, 1.0));
  if (x < e.GetMinXAngleInRadians() || x > e.GetMaxXAngleInRadians() ||
      y < e.GetMinYAngleInRadians() || y > e.GetMaxYAngleInRadians())
  {
    return std::nullopt;
  }
  return kvx::Vector2(float(x), float(y));
}

// The camera's true control points: a 5 x 3 grid spread evenly over the
// angle box, as the ellipsoid finder reads them.
void WriteTrueControlPoints(int camera, kvx::PinHoleProjection const *pin,
                            kvx::EllipsoidAngleBoundingBoxParameters const &e)
{
  auto cp = kvx::MakeNew<kvx::ControlPoints>();
  cp->SetNumx(5);
  cp->SetNumy(3);
  cp->Allocate();
  for (int r = 0; r < 3; ++r)
  {
    for (int c = 0; c < 5; ++c)
    {
      double const x = e.GetMinXAngleInRadians() +
                       c / 4.0 * (e.GetMaxXAngleInRadians() - e.GetMinXAngleInRadians());
      double const y = e.GetMinYAngleInRadians() +
                       r / 2.0 * (e.GetMaxYAngleInRadians() - e.GetMinYAngleInRadians());
      double u = 0;
      double v = 0;
      pin->GetPixel(OnScreen(e, x, y), u, v);
      cp->SetPoint(c, r) = kvx::Vector2(float(u), float(v));
    }
  }
  std::string const file = std::string(kvx::DirectoryInitializer::GetConfigDirectoryName()) +
                           "CameraSpaceControlPoints" + std::to_string(camera);
  ASSERT_EQ(cp->WriteToFile(file.c_str()), 0);
}
} // namespace

TEST(MultiCameraEllipsoidScene, FusedMeshPointsLieOnTheirTrueScreenAngles)
{
  kvx::testing::ScopedTempDirectory temp;
  ScopedInstall install;
  kvx::testing::ScopedSettings settings("ReadCameraSpaceControlPoints = 1\n");

  kvx::EllipsoidAngleBoundingBoxParameters const e = Ellipsoid();
  auto screen = kvx::MakeNew<kvx::ModeledEllipsoidAngleBoundingBoxScreen>();
  screen->m_Parameters = e;
  screen->CreateScreenMesh();
  auto sim = kvx::MakeNew<kvx::SimulatorEngine>();
  sim->SetScreen(screen.Get());

  // Two projectors at the centre aiming left and right of it, overlapping
  // in the middle; two cameras behind them, each seeing the whole screen.
  std::vector<kvx::SmartPointer<kvx::SimulatorOpticalObject>> projectors;
  for (double const a : {-19.0, 19.0})
  {
    kvx::Vector3 const aim = OnScreen(e, a * Degree, 0);
    projectors.push_back(kvx::testing::MakeOpticalObject(kvx::Vector3(0, 0, 0), aim, ProjectorWidth,
                                                         ProjectorHeight, 400));
    sim->AddAndCacheProjector(projectors.back().Get());
  }
  std::vector<kvx::SmartPointer<kvx::SimulatorOpticalObject>> cameraObjects;
  kvx::Vector3 const eyes[NumCameras] = {kvx::Vector3(-0.6, 0.2, -1.5),
                                         kvx::Vector3(0.7, -0.1, -1.4)};
  for (kvx::Vector3 const &eye : eyes)
  {
    cameraObjects.push_back(kvx::testing::MakeOpticalObject(
        eye, kvx::Vector3(-0.1 * eye.Getx(), 0, 1), CameraWidth, CameraHeight, 520));
    sim->AddAndCacheCamera(cameraObjects.back().Get());
  }

  kvx::testing::SimulatedInstallation rig(sim.Get(), projectors, ProjectorWidth, ProjectorHeight);
  for (int c = 0; c < NumCameras; ++c)
  {
    WriteTrueControlPoints(c, cameraObjects[size_t(c)]->GetProjection(), e);
  }
  kvx::Display *display = rig.Display.Get();
  kvx::CameraGroup *group = rig.Group.Get();

  // Measuring every projector through both cameras.
  auto manager = kvx::MakeNew<kvx::GeometryCalibrationManager>();
  manager->ClassInitialize();
  manager->SetNumDisplay(NumProjectors);
  manager->Initialize(group, display);
  ASSERT_TRUE(manager->IsInitialized());
  kvx::ProjectorCalibrationBase **all = manager->GetAllGeometryCalibration();
  for (int n = 0; n < NumProjectors; ++n)
  {
    SCOPED_TRACE(n);
    kvx::ProjectorCalibrationBase *p = all[n];
    ASSERT_EQ(kvx::ProjectorCalibrationBase::SolidColorProjection(p), 0);
    ASSERT_EQ(kvx::ProjectorCalibrationBase::SolidColorCaptureProjection(p), 0);
    ASSERT_EQ(kvx::ProjectorCalibrationBase::GridOfSpotsProjection(p), 0);
    ASSERT_EQ(kvx::ProjectorCalibrationBase::GridOfSpotsCaptureProjection(p), 0);
  }

  auto convert = kvx::MakeNew<kvx::SpotMeasurementsToCalibrationData>();
  convert->SetDisplay(display);
  convert->SetCameraGroup(group);
  convert->SetAllProjectorCalibration(NumProjectors, all);
  convert->ClassInitialize();
  convert->SetKeepRawData(true);
  ASSERT_EQ(convert->Update(), 0);

  auto neighbours = kvx::MakeNew<kvx::CreateSpatialConnectivityFromGeometry>();
  neighbours->SetGeometry(manager.Get());
  neighbours->SetNumProjector(NumProjectors);
  neighbours->SetNumLayer(1, 1);
  ASSERT_EQ(neighbours->Update(), 0);

  auto region = kvx::MakeNew<kvx::ScreenRegion>();
  region->SetScreenType(kvx::ScreenRegion::EllipsoidBoundingBox);
  region->SetEllipsoidBoundingBox(e);
  auto transform = kvx::SmartPointer<kvx::MultiCameraToScreenTransform>::Take(
      kvx::MultiCameraToScreenTransform::New());
  transform->SetScreenRegion(region);
  transform->SetSpatialConnectivity(neighbours->GetOutputConnectivity());
  transform->SetAllProjectorCalibration(NumProjectors, all);
  ASSERT_EQ(transform->Update(), 0);

  double worst = 0;
  int compared = 0;
  int both = 0;
  int total = 0;
  for (int n = 0; n < NumProjectors; ++n)
  {
    SCOPED_TRACE(n);
    kvx::ProjectorCalibrationBase const *p = all[n];
    EXPECT_EQ(p->GetCorrespondenceState(), 9);
    kvx::RectilinearConnectivityTriangleMesh const *mesh = p->GetInputSpaceMesh();
    kvx::DataArray<kvx::Vector2> const *fused = p->GetProcessedCorrespondences();
    ASSERT_TRUE(mesh && fused);
    ASSERT_EQ(int(fused->GetNumElements()), mesh->GetNumPoints());
    // The mesh holds the spot grid's nodes and extrapolated points around.
    kvx::RectilinearGrid const *grid = p->GetProjectorInputSpaceGrid();
    auto node = [grid](kvx::Vector2 const &q)
    {
      for (int j = 0; j < grid->GetNumy(); ++j)
      {
        for (int i = 0; i < grid->GetNumx(); ++i)
        {
          if (std::abs(grid->GetPointx(i) - q.Getx()) < 1e-3f &&
              std::abs(grid->GetPointy(j) - q.Gety()) < 1e-3f)
          {
            return grid->GetPointNum(i, j);
          }
        }
      }
      return -1;
    };
    int measured = 0;
    for (int i = 0; i < mesh->GetNumPoints(); ++i)
    {
      // Measured: a camera found the spot of that grid node.
      kvx::Vector2 const input = mesh->GetPoint(i);
      int const k = node(input);
      int seen = 0;
      for (int c = 0; c < NumCameras && k >= 0; ++c)
      {
        kvx::DataArray<kvx::Vector2> const *m =
            p->GetCameraDeterminedInfo()->GetDataPointer()[c].GetGridMeasurements();
        seen += m && unsigned(k) < m->GetNumElements() && m->GetDataPointer()[k].Getx() >= 0 &&
                m->GetDataPointer()[k].Gety() >= 0;
      }
      if (!seen)
      {
        continue;
      }
      ++measured;
      // The mesh is in the display's coordinates, the projector's pixels
      // are its own.
      std::optional<kvx::Vector2> const truth =
          TrueScreenPoint(projectors[size_t(n)]->GetProjection(), e,
                          input.Getx() - double(n * ProjectorWidth), input.Gety());
      ASSERT_TRUE(truth) << "mesh point " << i << " was measured off the screen";
      both += seen == NumCameras;
      kvx::Vector2 const got = fused->GetDataPointer()[i];
      double const dx = (got.Getx() - truth->Getx()) / Degree;
      double const dy = (got.Gety() - truth->Gety()) / Degree;
      double const err = std::max(std::abs(dx), std::abs(dy));
      worst = std::max(worst, err);
      ++compared;
      EXPECT_LT(err, 0.5) << "mesh point " << i << " at (" << got.Getx() << ", " << got.Gety()
                          << "), truth (" << truth->Getx() << ", " << truth->Gety() << ")";
    }
    EXPECT_GT(measured, grid->GetNumPoints() / 2);
    total += measured;
  }
  EXPECT_GE(compared, 100);
  EXPECT_EQ(compared, total);
  // Most points are blended from both cameras.
  EXPECT_GE(both, compared / 2);
  std::cout << "compared " << compared << " of " << total << " measured mesh points (" << both
            << " seen by both cameras), worst error " << worst << " degrees\n";
}
