// kvx::ModeledScreen is the curved surface of a modelled installation: a
// 2-D parametrisation (screen coordinates) with its 3-D points, a triangle
// mesh over the parameter domain and a test whether the surface hides one of
// its own points from a viewpoint. Subclasses supply the shape.
//
//   screen->CreateScreenMesh();
//   kvx::Vector3 x = screen->ScreenCoordinatesTo3D(screen->m_Mesh->GetPoint(0));
#ifndef kvxModeledScreen_h
#define kvxModeledScreen_h

#include "kvxObject.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRectilinearGrid.h"
#include "kvxVector2.h"
#include "kvxVector3.h"

namespace kvx
{
class ModeledScreen : public Object
{
public:
  kvxTypeMacro(ModeledScreen, Object);

  // Builds m_Mesh from the screen parameters.
  virtual void CreateScreenMesh() = 0;
  // The surface point at a screen coordinate.
  virtual Vector3 ScreenCoordinatesTo3D(Vector2 const &coordinate) const = 0;
  // True when the surface itself hides `point` (at `coordinate`) from the
  // optical centre `viewpoint`.
  virtual bool IsOccluded(Vector2 const &coordinate, Vector3 const &point,
                          Vector3 const &viewpoint) const = 0;

  // The mesh over the parameter domain; null until CreateScreenMesh.
  RectilinearConnectivityTriangleMesh *m_Mesh = nullptr;

protected:
  ModeledScreen() = default;
  ~ModeledScreen() override { ReleaseCountedObject(m_Mesh); }

  // The mesh of a numx x numy grid; replaces (and releases) the old one.
  void MeshGrid(int numx, int numy, float originx, float originy, float spacex, float spacey)
  {
    RectilinearGrid *grid = RectilinearGrid::New();
    grid->SetNumx(numx);
    grid->SetNumy(numy);
    grid->SetOffsetx(originx);
    grid->SetOffsety(originy);
    grid->SetSpacex(spacex);
    grid->SetSpacey(spacey);
    RectilinearConnectivityTriangleMesh *mesh = RectilinearConnectivityTriangleMesh::New();
    if (int const err = mesh->CreateTriangleMesh(grid))
    {
      kvxErrorMacro(<< "Unable to mesh the screen, error " << err);
    }
    SetCountedObject(m_Mesh, mesh);
    mesh->UnRegister();
    grid->UnRegister();
  }

private:
  kvxNoCopyMacro(ModeledScreen);
};
} // namespace kvx

#endif
