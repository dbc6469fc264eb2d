// kvx::CameraToControlPointWarp is the warp of a screen described only by
// control points: a triangle mesh in screen space whose vertices have known
// camera pixels, and a triangle mesh in camera space whose vertices have
// known screen points. Each direction locates the point in its own mesh
// (the first triangle that accepts it, tolerance 0.05) and interpolates the
// values of the triangle's corners; outside the mesh the result is the
// missing mark (-5, -5). As a surface, screen space is the plane Z = 0.
//
//   auto *warp = kvx::CameraToControlPointWarp::New();
//   warp->SetScreenSpaceMesh(screenMesh);            // all four registered
//   warp->SetCameraSpaceCorrespondences(pixelsOfScreenVertices);
//   warp->SetCameraSpaceMesh(cameraMesh);
//   warp->SetScreenSpaceCorrespondences(screenPointsOfCameraVertices);
//   if (warp->Invert(u, v, x, y) == 0) ...           // 1 outside the mesh
//   warp->Release();
#ifndef kvxCameraToControlPointWarp_h
#define kvxCameraToControlPointWarp_h

#include "kvxDataArray.h"
#include "kvxObject.h"
#include "kvxTriangleMesh.h"
#include "kvxVector2.h"

namespace kvx
{
class CameraToControlPointWarp : public Object
{
public:
  kvxTypeMacro(CameraToControlPointWarp, Object);
  kvxNewMacro(CameraToControlPointWarp);

  // Counted replacements; the getters add no reference.
  void SetScreenSpaceMesh(TriangleMesh *m) { SetCountedObject(m_ScreenSpaceMesh, m); }
  TriangleMesh *GetScreenSpaceMesh() const { return m_ScreenSpaceMesh; }
  void SetCameraSpaceMesh(TriangleMesh *m) { SetCountedObject(m_CameraSpaceMesh, m); }
  TriangleMesh *GetCameraSpaceMesh() const { return m_CameraSpaceMesh; }
  // The camera pixel of every vertex of the screen-space mesh.
  void SetCameraSpaceCorrespondences(DataArray<Vector2> *c)
  {
    SetCountedObject(m_CameraSpaceCorrespondences, c);
  }
  DataArray<Vector2> *GetCameraSpaceCorrespondences() const { return m_CameraSpaceCorrespondences; }
  // The screen point of every vertex of the camera-space mesh.
  void SetScreenSpaceCorrespondences(DataArray<Vector2> *c)
  {
    SetCountedObject(m_ScreenSpaceCorrespondences, c);
  }
  DataArray<Vector2> *GetScreenSpaceCorrespondences() const { return m_ScreenSpaceCorrespondences; }

  // 1 when all four are set.
  int IsInitialized() const;

  // Screen point to pixel; (-5, -5) outside the screen-space mesh.
  void Forward(double const &x, double const &y, double &u, double &v) const;
  void Forward(float const &x, float const &y, float &u, float &v) const;
  void Forward(Vector2 const &in, Vector2 &out) const;
  // The 3-D point of a screen point: (x, y, 0).
  void Forward(double const &x, double const &y, double &X, double &Y, double &Z) const;

  // Pixel to screen point: 0, or 1 when the pixel lies outside the
  // camera-space mesh (the output then (-5, -5)).
  int Invert(double const &u, double const &v, double &x, double &y) const;
  int Invert(float const &u, float const &v, float &x, float &y) const;
  int Invert(Vector2 const &in, Vector2 &out) const;

protected:
  CameraToControlPointWarp() = default;
  ~CameraToControlPointWarp() override;

  // The interpolation of `values` at p in the first triangle of `mesh` that
  // accepts it; (-5, -5) when none does or the inputs do not fit together.
  static Vector2 Transfer(TriangleMesh const *mesh, DataArray<Vector2> const *values,
                          Vector2 const &p);

  TriangleMesh *m_ScreenSpaceMesh = nullptr;
  TriangleMesh *m_CameraSpaceMesh = nullptr;
  DataArray<Vector2> *m_CameraSpaceCorrespondences = nullptr;
  DataArray<Vector2> *m_ScreenSpaceCorrespondences = nullptr;

private:
  kvxNoCopyMacro(CameraToControlPointWarp);
};
} // namespace kvx

#endif
