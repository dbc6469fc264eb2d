#include "kvxFindEllipsoidScene.h"

#include "kvxModeledEllipsoidAngleBoundingBoxScene1.h"
#include "kvxModeledEllipsoidAngleBoundingBoxScreen.h"
#include "kvxSmartPointer.h"

#include <cmath>
#include <numbers>

namespace kvx
{
FindEllipsoidScene::~FindEllipsoidScene()
{
  DeleteWarps(m_Warps);
}

EllipsoidAngleBoundingBoxParameters FindEllipsoidScene::GetEllipsoid() const
{
  return m_ScreenRegion ? m_ScreenRegion->GetEllipsoidBoundingBox()
                        : EllipsoidAngleBoundingBoxParameters();
}

CameraToEllipsoidWarp *FindEllipsoidScene::GetWarp(int const &camera) const
{
  return camera >= 0 && camera < static_cast<int>(m_Warps.size()) ? m_Warps[camera] : nullptr;
}

Vector3 FindEllipsoidScene::RealScreenCoordinatesTo3D(double const &x, double const &y)
{
  EllipsoidAngleBoundingBoxParameters const e = GetEllipsoid();
  return Vector3(e.GetXAxisRadius() * std::sin(x) * std::cos(y), e.GetYAxisRadius() * std::sin(y),
                 e.GetZAxisRadius() * std::cos(x) * std::cos(y));
}

Vector3 FindEllipsoidScene::HumanScreenCoordinatesTo3D(double const &x, double const &y)
{
  return RealScreenCoordinatesTo3D(x * 0.017453292519943295, y * 0.017453292519943295);
}

double FindEllipsoidScene::PolarPathAngle(int c, int w, double m)
{
  double const half = std::numbers::pi / 2;
  return half -
         std::fabs(static_cast<double>(c) / (w - 1) * (std::numbers::pi - 2 * m) - (half - m));
}

void FindEllipsoidScene::Set3DCameraCorrespondencesFromControlPoints(int const &camera,
                                                                     Data2D<Vector2, 1> *grid)
{
  if (!grid)
  {
    return;
  }
  int const w = grid->GetWidth();
  int const h = grid->GetHeight();
  if (w < 2 || h < 2 || !grid->GetDataPointer())
  {
    kvxErrorMacro(<< "A control-point grid needs two columns and two rows, not " << w << " x "
                  << h);
    return;
  }
  EllipsoidAngleBoundingBoxParameters const e = GetEllipsoid();
  double const x0 = e.GetMinXAngleInRadians();
  double const x1 = e.GetMaxXAngleInRadians();
  double const y0 = e.GetMinYAngleInRadians();
  double const y1 = e.GetMaxYAngleInRadians();
  auto points = MakeNew<DataArray<Vector3>>();
  points->SetNumElements(static_cast<unsigned>(w * h));
  if (points->Allocate())
  {
    kvxErrorMacro(<< "Unable to allocate the control points");
    return;
  }
  for (int r = 0; r < h; ++r)
  {
    for (int c = 0; c < w; ++c)
    {
      double const x = x0 + static_cast<double>(c) / (w - 1) * (x1 - x0);
      double const y = y0 + static_cast<double>(r) / (h - 1) * (y1 - y0);
      (*points)[r * w + c] = RealScreenCoordinatesTo3D(x, y);
    }
  }
  bool const lower = std::fabs(y0 + std::numbers::pi / 2) < 0.001;
  bool const upper = std::fabs(y1 - std::numbers::pi / 2) < 0.001;
  if (lower != upper)
  {
    // A whole row would fall onto the pole: walk the two meridians instead.
    double const m = std::min(std::fabs(y0), std::fabs(y1));
    int const half = w / 2;
    int const row = lower ? 0 : 1;
    for (int c = 0; c < w; ++c)
    {
      double const v = PolarPathAngle(c, w, m);
      (*points)[row * w + c] = RealScreenCoordinatesTo3D(c < half ? x0 : x1, lower ? -v : v);
    }
  }
  Set3DCameraSpaceCorrespondences(camera, points, grid);
}

ModeledScene *FindEllipsoidScene::CreateSceneWithScreen(ModeledSceneSolver *)
{
  ModeledEllipsoidAngleBoundingBoxScreen *screen = ModeledEllipsoidAngleBoundingBoxScreen::New();
  screen->m_Parameters = GetEllipsoid();
  screen->CreateScreenMesh();
  ModeledEllipsoidAngleBoundingBoxScene1 *scene = ModeledEllipsoidAngleBoundingBoxScene1::New();
  scene->SetScreen(screen);
  screen->UnRegister();
  return scene;
}

int FindEllipsoidScene::SetupOutputs(ModeledSceneSolver *solver)
{
  CreateWarps(m_Warps);
  ModeledScene const *scene = solver->GetScene();
  for (int i = 0; i < m_NumCamera; ++i)
  {
    m_Warps[i]->SetScreenParameters(GetEllipsoid());
    m_Warps[i]->SetPinHoleProjection(scene->m_Cameras[i]->m_Projection);
  }
  return KVX_SUCCESS;
}
} // namespace kvx
