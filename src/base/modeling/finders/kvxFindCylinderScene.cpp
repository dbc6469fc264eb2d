#include "kvxFindCylinderScene.h"

#include "kvxModeledCylinderScene1.h"
#include "kvxModeledCylinderScreen.h"
#include "kvxSmartPointer.h"

namespace kvx
{
FindCylinderScene::~FindCylinderScene()
{
  DeleteWarps(m_Warps);
}

CylinderParameters FindCylinderScene::GetCylinder() const
{
  return m_ScreenRegion ? m_ScreenRegion->GetCylinderInfo() : CylinderParameters();
}

double FindCylinderScene::GetHeight() const
{
  return GetCylinder().GetHeight();
}

double FindCylinderScene::GetMaxAngleInRadians() const
{
  return GetCylinder().GetMaxAngleInRadians();
}

CameraToCylinderWarp *FindCylinderScene::GetWarp(int const &camera) const
{
  return camera >= 0 && camera < static_cast<int>(m_Warps.size()) ? m_Warps[camera] : nullptr;
}

Vector3 FindCylinderScene::RealScreenCoordinatesTo3D(double const &a, double const &h)
{
  double x = 0;
  double y = 0;
  double z = 0;
  CameraToCylinderWarp::Forward2DTo3D(GetCylinder(), a, h, x, y, z);
  return Vector3(x, y, z);
}

Vector3 FindCylinderScene::HumanScreenCoordinatesTo3D(double const &a, double const &h)
{
  return RealScreenCoordinatesTo3D(a * 0.017453292519943295, h);
}

void FindCylinderScene::Set3DCameraCorrespondencesFromControlPoints(int const &camera,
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
  auto points = MakeNew<DataArray<Vector3>>();
  points->SetNumElements(static_cast<unsigned>(w * h));
  if (points->Allocate())
  {
    kvxErrorMacro(<< "Unable to allocate the control points");
    return;
  }
  double const angle = GetMaxAngleInRadians();
  double const height = GetHeight();
  for (int r = 0; r < h; ++r)
  {
    for (int c = 0; c < w; ++c)
    {
      double const a = static_cast<double>(c) / (w - 1) * angle;
      double const y = static_cast<double>(r) / (h - 1) * height;
      (*points)[r * w + c] = RealScreenCoordinatesTo3D(a, y);
      Vector2 const &pixel = *grid->GetPixel(c, r);
      kvxMessageAtLineMacro(90, << "coord " << a << "," << y);
      kvxMessageAtLineMacro(92, << "cam point" << pixel);
    }
  }
  // The grid itself, row by row, is the camera points.
  Set3DCameraSpaceCorrespondences(camera, points, grid);
}

ModeledScene *FindCylinderScene::CreateSceneWithScreen(ModeledSceneSolver *)
{
  ModeledCylinderScreen *screen = ModeledCylinderScreen::New();
  screen->m_Parameters = GetCylinder();
  screen->CreateScreenMesh();
  ModeledCylinderScene1 *scene = ModeledCylinderScene1::New();
  scene->SetScreen(screen);
  screen->UnRegister();
  return scene;
}

int FindCylinderScene::SetupOutputs(ModeledSceneSolver *solver)
{
  if (!m_CameraMeasurements.empty() && m_CameraMeasurements[0])
  {
    if (int const err = solver->FixCylinder())
    {
      return err;
    }
  }
  CreateWarps(m_Warps);
  ModeledScene const *scene = solver->GetScene();
  for (int i = 0; i < m_NumCamera; ++i)
  {
    m_Warps[i]->SetScreenParameters(GetCylinder());
    m_Warps[i]->SetPinHoleProjection(scene->m_Cameras[i]->m_Projection);
  }
  return KVX_SUCCESS;
}
} // namespace kvx
