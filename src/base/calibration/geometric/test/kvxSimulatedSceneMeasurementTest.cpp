// The projector measurement end to end on a simulated scene: the display
// hands each monitor's picture to a simulated projector, the camera's
// picture is rendered by the simulator, and every spot found must land where
// the simulator itself carries that projector pixel into the camera.
#include "kvxCameraCollectedInfo.h"
#include "kvxCameraGroup.h"
#include "kvxCreatePinHoleProjectionFromPosition.h"
#include "kvxDataArrayOfObjects.h"
#include "kvxErrorCode.h"
#include "kvxImageContainer.h"
#include "kvxMemoryDisplay.h"
#include "kvxModeledCylinderScreen.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRectilinearGrid.h"
#include "kvxScreenCaptureCamera.h"
#include "kvxSimulatorEngine.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>

namespace
{
int const ProjectorWidth = 320;
int const ProjectorHeight = 240;
int const NumProjectors = 3;
int const CameraWidth = 1280;
int const CameraHeight = 960;

// Opens the simulator's cached mesh pixels: the ground truth.
class Simulator : public kvx::SimulatorEngine
{
public:
  static Simulator *New() { return new Simulator; }

  // The camera pixel the simulator gives the projector pixel p, through the
  // mesh triangle holding p in the projector's picture; none off the screen.
  std::optional<kvx::Vector2> CameraPixel(int projector, kvx::Vector2 const &p) const
  {
    kvx::TriangleMesh const *mesh = m_Screen->m_Mesh;
    kvx::Vector2 const *pc = m_ProjectorPixelCaches[projector]->GetDataPointer();
    kvx::Vector2 const *cc = m_CameraPixelCaches[0]->GetDataPointer();
    for (int t = 0; t < mesh->GetNumTriangles(); ++t)
    {
      int v[3];
      mesh->GetTriangleVerticiesInArray(t, v);
      bool seen = true;
      for (int k : v)
      {
        seen = seen && pc[k].Getx() >= 0 && pc[k].Gety() >= 0 && cc[k].Getx() >= 0 &&
               cc[k].Gety() >= 0;
      }
      if (!seen)
      {
        continue;
      }
      double const x0 = pc[v[0]].Getx(), y0 = pc[v[0]].Gety();
      double const ax = pc[v[1]].Getx() - x0, ay = pc[v[1]].Gety() - y0;
      double const bx = pc[v[2]].Getx() - x0, by = pc[v[2]].Gety() - y0;
      double const det = ax * by - ay * bx;
      if (std::abs(det) < 1e-12)
      {
        continue;
      }
      double const px = p.Getx() - x0, py = p.Gety() - y0;
      double const w1 = (px * by - py * bx) / det;
      double const w2 = (ax * py - ay * px) / det;
      double const w0 = 1 - w1 - w2;
      double const e = 1e-6;
      if (w0 < -e || w1 < -e || w2 < -e)
      {
        continue;
      }
      return kvx::Vector2(
          float(w0 * cc[v[0]].Getx() + w1 * cc[v[1]].Getx() + w2 * cc[v[2]].Getx()),
          float(w0 * cc[v[0]].Gety() + w1 * cc[v[1]].Gety() + w2 * cc[v[2]].Gety()));
    }
    return std::nullopt;
  }
};

kvx::SmartPointer<kvx::SimulatorOpticalObject> MakeObject(kvx::Vector3 const &position,
                                                          kvx::Vector3 const &view, int width,
                                                          int height, double focal)
{
  auto o = kvx::MakeNew<kvx::SimulatorOpticalObject>();
  o->m_Width = width;
  o->m_Height = height;
  auto b = kvx::MakeNew<kvx::CreatePinHoleProjectionFromPosition>();
  b->GetProjection()->SetFocalLengthInPixels(focal);
  b->GetProjection()->SetCameraCenterFromCameraSize(width, height);
  b->SetPosition(position);
  b->SetViewDirection(view);
  b->SetUpDirection(kvx::Vector3(0, 1, 0));
  b->ComputeRotation();
  b->ComputeTranslation();
  o->SetProjection(b->GetProjection());
  auto picture = kvx::MakeNew<kvx::Data2D<unsigned char, 3>>();
  picture->SetWidth(width);
  picture->SetHeight(height);
  EXPECT_EQ(picture->Allocate(), 0);
  picture->Zero();
  o->SetPicture(picture);
  return o;
}

// Monitors side by side; each monitor's picture is what its projector shows.
class SimulatedDisplay : public kvx::testing::MemoryDisplay
{
public:
  static SimulatedDisplay *New() { return new SimulatedDisplay; }
  Simulator *Sim = nullptr;
  std::vector<kvx::SimulatorOpticalObject *> Projectors;

  int Clear() override
  {
    for (auto *p : Projectors)
    {
      p->m_Picture->Zero();
      p->m_PictureChanged = 1;
    }
    return MemoryDisplay::Clear();
  }
  using MemoryDisplay::PushBytes;
  int PushBytes(unsigned int const &x0, unsigned int const &y0, unsigned int const &x1,
                unsigned int const &y1, void *pixels) override
  {
    MemoryDisplay::PushBytes(x0, y0, x1, y1, pixels);
    auto const *in = static_cast<unsigned char const *>(pixels);
    unsigned const w = x1 - x0;
    for (unsigned y = y0; y < y1; ++y)
    {
      for (unsigned x = x0; x < x1; ++x)
      {
        int const k = int(x) / ProjectorWidth;
        if (k >= int(Projectors.size()) || int(y) >= ProjectorHeight)
        {
          continue;
        }
        unsigned char *d =
            Projectors[size_t(k)]->m_Picture->GetPixel(int(x) % ProjectorWidth, int(y));
        std::memcpy(d, in + 3 * (size_t(y - y0) * w + (x - x0)), 3);
        Projectors[size_t(k)]->m_PictureChanged = 1;
      }
    }
    return 0;
  }
};

// A camera whose picture the simulator renders.
class SimulatedCamera : public kvx::ScreenCaptureCamera
{
public:
  static SimulatedCamera *New() { return new SimulatedCamera; }
  Simulator *Sim = nullptr;
  int Update() override
  {
    Sim->TakePicture();
    kvx::Data2D<unsigned char, 3> const *rendered = Sim->GetCamera(0)->m_Picture;
    auto copy = kvx::MakeNew<kvx::Data2D<unsigned char, 3>>();
    copy->SetWidth(rendered->GetWidth());
    copy->SetHeight(rendered->GetHeight());
    if (copy->Allocate())
    {
      return kvx::KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    std::memcpy(copy->GetDataPointer(), rendered->GetDataPointer(),
                size_t(rendered->GetWidth()) * size_t(rendered->GetHeight()) * 3);
    GetOutputImageContainer()->SetImageData(copy.Get());
    return 0;
  }
  std::wstring GetActualCameraName() override { return L"SimulatedCamera"; }
};
} // namespace

// Three projectors side by side on the inside of a concave cylinder (R 6,
// H 4, 140 degrees), one camera behind them seeing the whole screen.
TEST(SimulatedScene, MeasuredSpotsMatchTheSimulatorsMapping)
{
  kvx::testing::ScopedTempDirectory temp;
  kvx::testing::ScopedSettings settings("");

  auto screen = kvx::MakeNew<kvx::ModeledCylinderScreen>();
  screen->CreateScreenMesh();
  auto sim = kvx::SmartPointer<Simulator>::Take(Simulator::New());
  sim->SetScreen(screen.Get());

  std::vector<kvx::SmartPointer<kvx::SimulatorOpticalObject>> projectors;
  double const deg = std::numbers::pi / 180.0;
  for (double const a : {-40.0, 0.0, 40.0})
  {
    projectors.push_back(MakeObject(kvx::Vector3(0, 0, 0),
                                    kvx::Vector3(std::sin(a * deg), 0, std::cos(a * deg)),
                                    ProjectorWidth, ProjectorHeight, 400));
    sim->AddAndCacheProjector(projectors.back().Get());
  }
  auto cameraObject =
      MakeObject(kvx::Vector3(0, 0, -2), kvx::Vector3(0, 0, 1), CameraWidth, CameraHeight, 400);
  sim->AddAndCacheCamera(cameraObject.Get());

  auto display = kvx::SmartPointer<SimulatedDisplay>::Take(SimulatedDisplay::New());
  display->Sim = sim.Get();
  for (auto &p : projectors)
  {
    display->Projectors.push_back(p.Get());
  }
  display->SetInputTexture(ProjectorWidth, ProjectorHeight);
  display->SetDrawingArea(ProjectorWidth * NumProjectors, ProjectorHeight);
  display->SetShowInitialLineImage(0);
  display->InitializeForAddingMonitors(NumProjectors);
  for (int i = 0; i < NumProjectors; ++i)
  {
    int across = 0;
    int down = 0;
    display->AddClusterMonitor(i * ProjectorWidth, 0, (i + 1) * ProjectorWidth, ProjectorHeight,
                               across, down);
  }

  auto camera = kvx::SmartPointer<SimulatedCamera>::Take(SimulatedCamera::New());
  camera->Sim = sim.Get();
  auto group = kvx::MakeNew<kvx::CameraGroup>();
  auto list = kvx::MakeNew<kvx::DataArrayOfObjects<kvx::Camera>>();
  list->SetNumElements(1);
  list->Allocate();
  list->SetElement(0, camera.Get());
  group->SetCameras(list.Get());

  double worst = 0;
  double sumDx = 0;
  double sumDy = 0;
  int compared = 0;
  int over = 0;
  for (int n = 0; n < NumProjectors; ++n)
  {
    SCOPED_TRACE(n);
    auto p = kvx::MakeNew<kvx::ProjectorCalibrationBase>();
    p->SetProjectorNum(n);
    p->SetDisplay(display.Get());
    p->SetCameraGroup(group.Get());
    p->ClassInitialize();
    ASSERT_EQ(kvx::ProjectorCalibrationBase::SolidColorProjection(p.Get()), 0);
    ASSERT_EQ(kvx::ProjectorCalibrationBase::SolidColorCaptureProjection(p.Get()), 0);
    ASSERT_EQ(kvx::ProjectorCalibrationBase::GridOfSpotsProjection(p.Get()), 0);
    ASSERT_EQ(kvx::ProjectorCalibrationBase::GridOfSpotsCaptureProjection(p.Get()), 0);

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
        // The grid is in the display's coordinates, the simulator's in the
        // projector's picture.
        kvx::Vector2 const local(grid->GetPointx(i) - float(n * ProjectorWidth),
                                 grid->GetPointy(j));
        std::optional<kvx::Vector2> const truth = sim->CameraPixel(n, local);
        // The outermost nodes lie past the last mesh triangle seen whole.
        if (!truth)
        {
          continue;
        }
        double const err = std::hypot(got.Getx() - truth->Getx(), got.Gety() - truth->Gety());
        worst = std::max(worst, err);
        sumDx += got.Getx() - truth->Getx();
        sumDy += got.Gety() - truth->Gety();
        ++compared;
        over += err >= 0.5 ? 1 : 0;
        EXPECT_LT(err, 0.6) << "node " << i << " " << j << " at (" << got.Getx() << ", "
                            << got.Gety() << "), truth (" << truth->Getx() << ", " << truth->Gety()
                            << ")";
        ++measured;
      }
    }
    EXPECT_GT(measured, grid->GetNumPoints() / 2);
    std::cout << "projector " << n << ": " << measured << " of " << grid->GetNumPoints()
              << " nodes measured\n";
  }
  // Half a camera pixel, all but about one node in a hundred; the spots
  // are only a few camera pixels wide.
  EXPECT_GE(compared, 200);
  EXPECT_LE(over, compared / 100);
  std::cout << "compared " << compared << " nodes, worst error " << worst
            << " camera pixel, mean offset (" << sumDx / std::max(compared, 1) << ", "
            << sumDy / std::max(compared, 1) << ")\n";
}
