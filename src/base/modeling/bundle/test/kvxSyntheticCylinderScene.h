// A concave cylinder installation of known truth for the scene solver tests:
// three projectors of the cylinder preset, one camera that sees the whole
// screen, the grid points each projector lights, where the camera sees them
// and a few known 3-D points with their camera pixels.
//
//   kvx::testing::SyntheticCylinderScene truth(0.2);  // pixel noise
//   solver->SetModeledScene(truth.MakeStartScene());
#ifndef kvxSyntheticCylinderScene_h
#define kvxSyntheticCylinderScene_h

#include "kvxCreatePinHoleProjectionFromPosition.h"
#include "kvxModeledCylinderScene1.h"
#include "kvxRectilinearGrid.h"
#include "kvxScreenRegion.h"
#include "kvxSmartPointer.h"

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace kvx
{
namespace testing
{
class SyntheticCylinderScene
{
public:
  static constexpr int NumProjectors = 3;
  static constexpr int CameraWidth = 1600;
  static constexpr int CameraHeight = 1200;
  static constexpr double CameraFocal = 800.0;

  explicit SyntheticCylinderScene(double noise = 0.0, int gridx = 6, int gridy = 4)
  {
    m_Region = MakeNew<ScreenRegion>();
    m_Region->SetScreenType(ScreenRegion::Cylinder);
    CylinderParameters c;
    c.SetHeight(4.0);
    c.SetMaxAngleInDegrees(140.0);
    c.SetRadius(6.0);
    c.SetConcave(true);
    m_Region->SetCylinderInfo(c);
    m_Truth = MakeNew<ModeledCylinderScene1>();
    for (int p = 0; p < NumProjectors; ++p)
    {
      ModeledOpticalObject *o = ModeledOpticalObject::New();
      o->m_Width = 1024;
      o->m_Height = 768;
      m_Truth->PlaceProjector(p, o);
      m_Truth->m_Projectors.Push(o);
    }
    m_Camera = ModeledOpticalObject::New();
    m_Camera->m_Width = CameraWidth;
    m_Camera->m_Height = CameraHeight;
    auto b = MakeNew<CreatePinHoleProjectionFromPosition>();
    b->GetProjection()->SetFocalLengthInPixels(CameraFocal);
    b->GetProjection()->SetCameraCenterFromCameraSize(CameraWidth, CameraHeight);
    b->SetPosition(Vector3(0.3, 0.2, -4.0));
    b->SetViewDirection(Vector3(-0.02, -0.03, 1));
    b->SetUpDirection(Vector3(0, 1, 0.03)); // orthogonal to the view
    b->ComputeRotation();
    b->ComputeTranslation();
    m_Camera->SetProjection(b->GetProjection());
    m_Truth->m_Cameras.Push(m_Camera);

    std::mt19937 random(7);
    std::normal_distribution<double> jitter(0.0, noise > 0 ? noise : 1.0);
    auto const noisy = [&](double v) { return noise > 0 ? v + jitter(random) : v; };
    for (int p = 0; p < NumProjectors; ++p)
    {
      auto grid = MakeNew<RectilinearGrid>();
      grid->SetNumx(gridx);
      grid->SetNumy(gridy);
      grid->SetOffsetx(150);
      grid->SetOffsety(250);
      grid->SetSpacex(720.0f / (gridx - 1));
      grid->SetSpacey(270.0f / (gridy - 1));
      auto seen = MakeNew<DataArray<Vector2>>();
      seen->SetNumElements(gridx * gridy);
      seen->Allocate();
      PinHoleProjection const *projection = m_Truth->m_Projectors[p]->m_Projection;
      for (int k = 0; k < gridx * gridy; ++k)
      {
        double const u = grid->GetPointx(k % gridx);
        double const v = grid->GetPointy(k / gridx);
        Vector3 x;
        double cu = 0;
        double cv = 0;
        if (Hit(*projection, u, v, x) && m_Camera->m_Projection->GetPixel(x, cu, cv) && cu > 0 &&
            cv > 0 && cu < CameraWidth - 1 && cv < CameraHeight - 1)
        {
          (*seen)[k] = Vector2(static_cast<float>(noisy(cu)), static_cast<float>(noisy(cv)));
          ++m_NumSeen;
        }
      }
      m_Grids.push_back(grid);
      m_Seen.push_back(seen);
    }
    // Known 3-D points: two rows of four across the screen.
    m_Points = MakeNew<DataArray<Vector3>>();
    m_Pixels = MakeNew<DataArray<Vector2>>();
    m_Points->SetNumElements(8);
    m_Pixels->SetNumElements(8);
    m_Points->Allocate();
    m_Pixels->Allocate();
    for (int i = 0; i < 8; ++i)
    {
      double const angle = (-55.0 + 110.0 * (i % 4) / 3.0) * std::numbers::pi / 180.0;
      double const y = i < 4 ? -1.6 : 1.6;
      Vector3 const x(6 * std::sin(angle), y, 6 * std::cos(angle));
      double cu = 0;
      double cv = 0;
      m_Camera->m_Projection->GetPixel(x, cu, cv);
      (*m_Points)[i] = x;
      (*m_Pixels)[i] = Vector2(static_cast<float>(noisy(cu)), static_cast<float>(noisy(cv)));
    }
  }

  // The far crossing of a projector pixel's ray with the screen.
  bool Hit(PinHoleProjection const &projection, double u, double v, Vector3 &x) const
  {
    Vector3 const e = projection.GetPinHole();
    Vector3 d;
    projection.GetOutgoingRay(u, v, d);
    double const a = d.Getx() * d.Getx() + d.Getz() * d.Getz();
    double const b = 2 * (e.Getx() * d.Getx() + e.Getz() * d.Getz());
    double const c = e.Getx() * e.Getx() + e.Getz() * e.Getz() - 36.0;
    double const disc = b * b - 4 * a * c;
    if (disc < 0)
    {
      return false;
    }
    double const t = (-b + std::sqrt(disc)) / (2 * a);
    x = e + d * t;
    double const angle = std::atan2(x.Getx(), x.Getz());
    return t > 0 && std::fabs(x.Gety()) < 2.0 && std::fabs(angle) < 70.0 * std::numbers::pi / 180;
  }

  // A scene of the same objects whose pin-holes know only their sizes, the
  // centres and (for the camera) the focal length.
  SmartPointer<ModeledCylinderScene1> MakeStartScene() const
  {
    auto scene = MakeNew<ModeledCylinderScene1>();
    for (int p = 0; p < NumProjectors; ++p)
    {
      ModeledOpticalObject *o = ModeledOpticalObject::New();
      o->m_Width = 1024;
      o->m_Height = 768;
      o->m_Projection->SetCameraCenterFromCameraSize(1024, 768);
      scene->m_Projectors.Push(o);
    }
    ModeledOpticalObject *c = ModeledOpticalObject::New();
    c->m_Width = CameraWidth;
    c->m_Height = CameraHeight;
    c->m_Projection->SetCameraCenterFromCameraSize(CameraWidth, CameraHeight);
    c->m_Projection->SetFocalLengthInPixels(CameraFocal);
    scene->m_Cameras.Push(c);
    return scene;
  }

  SmartPointer<ScreenRegion> m_Region;
  SmartPointer<ModeledCylinderScene1> m_Truth;
  ModeledOpticalObject *m_Camera = nullptr; // owned by m_Truth
  std::vector<SmartPointer<RectilinearGrid>> m_Grids;
  std::vector<SmartPointer<DataArray<Vector2>>> m_Seen;
  SmartPointer<DataArray<Vector3>> m_Points;
  SmartPointer<DataArray<Vector2>> m_Pixels;
  int m_NumSeen = 0;
};
} // namespace testing
} // namespace kvx

#endif
