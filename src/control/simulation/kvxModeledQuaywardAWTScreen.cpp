#include "kvxModeledQuaywardAWTScreen.h"

#include "kvxCreateQuaywardAWTMesh.h"
#include "kvxSmartPointer.h"

namespace kvx
{
void ModeledQuaywardAWTScreen::CreateScreenMesh()
{
  auto maker = MakeNew<CreateQuaywardAWTMesh>();
  if (!maker)
  {
    return;
  }
  maker->SetNumSubdivisions(6);
  maker->SetMajorRadius(m_Parameters.GetMajorRadius());
  maker->SetMinorRadius(m_Parameters.GetMinorRadius());
  maker->SetCrownHeight(m_Parameters.GetCrownHeight());
  if (int const err = maker->Update())
  {
    kvxErrorMacro(<< "Unable to mesh the Quayward screen, error " << err);
    return;
  }
  // The screen keeps its mesh in the rectilinear type; the Quayward mesh
  // is a plain one, so its points and triangles are copied over.
  auto mesh = SmartPointer<RectilinearConnectivityTriangleMesh>::Take(
      RectilinearConnectivityTriangleMesh::New());
  if (!mesh || !maker->GetOutput())
  {
    kvxErrorMacro(<< "No Quayward screen mesh");
    return;
  }
  mesh->Copy(maker->GetOutput());
  SetCountedObject(m_Mesh, mesh.Get());
}

Vector3 ModeledQuaywardAWTScreen::ScreenCoordinatesTo3D(Vector2 const &coordinate) const
{
  Vector3 point(-7.777, -7.777, -7.777);
  m_Parameters.Forward2DTo3D(coordinate, point);
  return point;
}
} // namespace kvx
