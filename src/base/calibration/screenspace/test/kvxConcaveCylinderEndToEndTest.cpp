// The spatial processing end to end on a simulated concave cylinder: three
// projectors measured through one camera, converted, connected, carried
// through the camera-to-screen transform (the screen sampled and pushed into
// every projector's input space) and formed into the writer's mesh. Every
// screen sample must name the projector pixel that truly lights it.
#include "kvxCameraToCylinderWarp.h"
#include "kvxCameraToScreenTransform.h"
#include "kvxClassInitializer.h"
#include "kvxControlPoints.h"
#include "kvxCreateSpatialConnectivityFromGeometry.h"
#include "kvxCreateWarpingRepresentation.h"
#include "kvxDirectoryInitializer.h"
#include "kvxFormMapping.h"
#include "kvxGeometryCalibrationManager.h"
#include "kvxModeledCylinderScreen.h"
#include "kvxNonUniformRectilinearGrid.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRectilinearGrid.h"
#include "kvxScreenRegion.h"
#include "kvxScreenToTextureSpace.h"
#include "kvxSimulatedInstallation.h"
#include "kvxSmartPointer.h"
#include "kvxSpatialConnectivity.h"
#include "kvxSpotMeasurementsToCalibrationData.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <numbers>

namespace
{
int const ProjectorWidth = 320;
int const ProjectorHeight = 240;
int const NumProjectors = 3;
int const CameraWidth = 1280;
int const CameraHeight = 960;

class KeepingWriter : public kvx::CreateWarpingRepresentation
{
public:
  static KeepingWriter *New() { return new KeepingWriter; }
  int Update() override { return 0; }
};

// The configuration store answers from a scratch installation for the
// test's lifetime.
class ScopedInstall
{
public:
  explicit ScopedInstall(char const *settings)
      : m_Binary(kvx::DirectoryInitializer::GetBinaryDirectoryName())
  {
    std::filesystem::create_directories(m_Install.File("bin"));
    kvx::ClassInitializer::InitializeFromDirectory(m_Install.File("bin/").c_str());
    std::filesystem::create_directories(kvx::DirectoryInitializer::GetConfigDirectoryName());
    m_Settings = std::make_unique<kvx::testing::ScopedSettings>(settings);
  }
  ~ScopedInstall()
  {
    m_Settings.reset();
    kvx::ClassInitializer::InitializeFromDirectory(m_Binary.c_str());
  }

private:
  kvx::testing::ScratchDir m_Install;
  std::string m_Binary;
  std::unique_ptr<kvx::testing::ScopedSettings> m_Settings;
};

kvx::Vector3 OnScreen(kvx::CylinderParameters const &c, double angle, double height)
{
  double X = 0, Y = 0, Z = 0;
  kvx::CameraToCylinderWarp::Forward2DTo3D(c, angle, height, X, Y, Z);
  return kvx::Vector3(X, Y, Z);
}

// The camera's true control points: a 4 x 2 grid over the whole screen, as
// the cylinder finder reads them.
void WriteTrueControlPoints(kvx::PinHoleProjection const *camera, kvx::CylinderParameters const &c)
{
  auto cp = kvx::MakeNew<kvx::ControlPoints>();
  cp->SetNumx(4);
  cp->SetNumy(2);
  cp->Allocate();
  for (int r = 0; r < 2; ++r)
  {
    for (int k = 0; k < 4; ++k)
    {
      double u = 0;
      double v = 0;
      camera->GetPixel(OnScreen(c, k / 3.0 * c.GetMaxAngleInRadians(), r * c.GetHeight()), u, v);
      cp->SetPoint(k, r) = kvx::Vector2(float(u), float(v));
    }
  }
  std::string const file = std::string(kvx::DirectoryInitializer::GetConfigDirectoryName()) +
                           "CameraSpaceControlPoints0";
  ASSERT_EQ(cp->WriteToFile(file.c_str()), 0);
}

// Whether the projector pixel lies in a cell of the spot grid whose four
// nodes were all measured.
bool InMeasuredCell(kvx::ProjectorCalibrationBase const *p, kvx::Vector2 const &q)
{
  kvx::RectilinearGrid const *grid = p->GetProjectorInputSpaceGrid();
  kvx::DataArray<kvx::Vector2> const *m =
      p->GetCameraDeterminedInfo()->GetDataPointer()[0].GetGridMeasurements();
  if (!grid || !m)
  {
    return false;
  }
  auto measured = [&](int i, int j)
  {
    kvx::Vector2 const s = m->GetDataPointer()[grid->GetPointNum(i, j)];
    return s.Getx() >= 0 && s.Gety() >= 0;
  };
  for (int j = 0; j + 1 < grid->GetNumy(); ++j)
  {
    for (int i = 0; i + 1 < grid->GetNumx(); ++i)
    {
      if (q.Getx() >= grid->GetPointx(i) && q.Getx() <= grid->GetPointx(i + 1) &&
          q.Gety() >= grid->GetPointy(j) && q.Gety() <= grid->GetPointy(j + 1))
      {
        return measured(i, j) && measured(i + 1, j) && measured(i, j + 1) && measured(i + 1, j + 1);
      }
    }
  }
  return false;
}
} // namespace

TEST(ConcaveCylinderEndToEnd, ScreenSamplesNameThePixelThatLightsThem)
{
  kvx::testing::ScopedTempDirectory temp;
  ScopedInstall install("SmoothType = 2\nReadCameraSpaceControlPoints = 1\n");

  auto screen = kvx::MakeNew<kvx::ModeledCylinderScreen>();
  screen->CreateScreenMesh();
  kvx::CylinderParameters const cylinder = screen->m_Parameters;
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
  WriteTrueControlPoints(cameraObject->GetProjection(), cylinder);

  // Measuring, conversion and neighbours as calibration control runs them.
  auto manager = kvx::MakeNew<kvx::GeometryCalibrationManager>();
  manager->ClassInitialize();
  manager->SetNumDisplay(NumProjectors);
  manager->Initialize(rig.Group.Get(), rig.Display.Get());
  ASSERT_TRUE(manager->IsInitialized());
  kvx::ProjectorCalibrationBase **all = manager->GetAllGeometryCalibration();
  for (int n = 0; n < NumProjectors; ++n)
  {
    SCOPED_TRACE(n);
    ASSERT_EQ(kvx::ProjectorCalibrationBase::SolidColorProjection(all[n]), 0);
    ASSERT_EQ(kvx::ProjectorCalibrationBase::SolidColorCaptureProjection(all[n]), 0);
    ASSERT_EQ(kvx::ProjectorCalibrationBase::GridOfSpotsProjection(all[n]), 0);
    ASSERT_EQ(kvx::ProjectorCalibrationBase::GridOfSpotsCaptureProjection(all[n]), 0);
  }
  auto convert = kvx::MakeNew<kvx::SpotMeasurementsToCalibrationData>();
  convert->SetDisplay(rig.Display.Get());
  convert->SetCameraGroup(rig.Group.Get());
  convert->SetAllProjectorCalibration(NumProjectors, all);
  convert->ClassInitialize();
  convert->SetKeepRawData(true);
  testing::internal::CaptureStdout();
  ASSERT_EQ(convert->Update(), 0);
  testing::internal::GetCapturedStdout();
  auto neighbours = kvx::MakeNew<kvx::CreateSpatialConnectivityFromGeometry>();
  neighbours->SetGeometry(manager.Get());
  neighbours->SetNumProjector(NumProjectors);
  neighbours->SetNumLayer(1, 1);
  ASSERT_EQ(neighbours->Update(), 0);

  auto region = kvx::MakeNew<kvx::ScreenRegion>();
  region->SetScreenType(kvx::ScreenRegion::Cylinder);
  region->SetCylinderInfo(cylinder);
  auto sampling =
      kvx::SmartPointer<kvx::ScreenToTextureSpace>::Take(kvx::ScreenToTextureSpace::New());
  sampling->SetScreenRegion(region);
  auto transform = kvx::MakeNew<kvx::CameraToScreenTransform>();
  transform->SetScreenRegion(region);
  transform->SetScreenToTextureSpace(sampling);
  transform->ClassInitialize();
  transform->SetTransformType(kvx::CameraToScreenTransform::TransSetCameraSpaceControlPoints);
  transform->ResetCameraToScreenWarp();
  transform->ResetMemoryExceptWarp();
  transform->SetAllProjectorCalibration(NumProjectors, all);
  transform->SetSpatialConnectivity(neighbours->GetOutputConnectivity());
  // As the calibration step runs it: the diagnostic pictures may outlast
  // Update, and the caller waits for them.
  transform->SetPicturesAfterUpdate(1);
  testing::internal::CaptureStdout();
  int const transformed = transform->Update();
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(transformed, 0);
  transform->ResetMemoryExceptWarp();
  transform->FinishPictures();
  EXPECT_TRUE(
      std::filesystem::exists(std::string(kvx::DirectoryInitializer::GetTempDirectoryName()) +
                              "ScreenToCameraDebug_0.jpg"));

  // Every sample against the pixel that truly lights it.
  ASSERT_TRUE(sampling->IsUpdated());
  ASSERT_FALSE(sampling->UseTriangleMesh());
  std::vector<kvx::Vector2> samples(size_t(sampling->GetNumPointsSlow()));
  sampling->GetScreenSpaceGrid()->FillInPoints(samples.data());
  double worst = 0;
  int compared = 0;
  int unlit = 0;
  for (int n = 0; n < NumProjectors; ++n)
  {
    SCOPED_TRACE(n);
    kvx::DataArray<kvx::Vector2> const *got = all[n]->GetScreenToInputSpaceCorrespondences();
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(got->GetNumElements(), samples.size());
    kvx::Rectangle const range = all[n]->GetInputSpaceRange();
    for (size_t j = 0; j < samples.size(); ++j)
    {
      double u = -1;
      double v = -1;
      bool const front = projectors[size_t(n)]->GetProjection()->GetPixel(
          OnScreen(cylinder, samples[j].Getx(), samples[j].Gety()), u, v);
      // The display's coordinates: monitor n starts at n * width.
      kvx::Vector2 const truth(float(u + n * ProjectorWidth), float(v));
      kvx::Vector2 const q = got->GetDataPointer()[j];
      if (front && InMeasuredCell(all[n], truth))
      {
        double const err = std::hypot(q.Getx() - truth.Getx(), q.Gety() - truth.Gety());
        worst = std::max(worst, err);
        ++compared;
        // A run measures about 1.0 at worst: spot centres and the fitted
        // cylinder warp each add a little.
        EXPECT_LT(err, 1.5) << "sample " << j << " (" << samples[j].Getx() << ", "
                            << samples[j].Gety() << ") gave (" << q.Getx() << ", " << q.Gety()
                            << "), truth (" << truth.Getx() << ", " << truth.Gety() << ")";
        continue;
      }
      // Well off the projector's mesh no input pixel lights the sample.
      bool const off = !front || truth.Getx() < range.GetMinX() - 3 ||
                       truth.Getx() > range.GetMaxX() + 3 || truth.Gety() < range.GetMinY() - 3 ||
                       truth.Gety() > range.GetMaxY() + 3;
      if (off)
      {
        ++unlit;
        EXPECT_TRUE(q == kvx::Vector2(-5, -5))
            << "sample " << j << " gave (" << q.Getx() << ", " << q.Gety() << ")";
      }
    }
  }
  EXPECT_GE(compared, 500);
  EXPECT_GE(unlit, 500);
  std::cout << "compared " << compared << " samples, worst error " << worst << " projector pixels; "
            << unlit << " unlit samples\n";

  // The form mapping takes the correspondences over and loads the writer.
  auto writer = kvx::SmartPointer<KeepingWriter>::Take(KeepingWriter::New());
  auto mapping = kvx::MakeNew<kvx::FormMapping>();
  mapping->SetScreenToTextureSpace(sampling);
  mapping->SetDisplay(rig.Display.Get());
  mapping->SetAllProjectorCalibration(NumProjectors, all);
  mapping->SetRepresentationCreator(writer);
  mapping->SetScreenRegion(region);
  mapping->ClassInitialize();
  ASSERT_EQ(mapping->Update(), 0);
  ASSERT_NE(writer->GetTextureMapTriMesh(), nullptr);
  EXPECT_EQ(all[0]->GetScreenToInputSpaceCorrespondences(), nullptr);
  for (int n = 0; n < NumProjectors; ++n)
  {
    ASSERT_NE(writer->GetTriangleMeshAlphas(n), nullptr);
    EXPECT_EQ(int(writer->GetTriangleMeshAlphas(n)->GetNumElements()),
              writer->GetTextureMapTriMesh()->GetNumPoints());
  }
}
