#include "kvxCameraToControlPointWarp.h"

#include "kvxRectilinearGridIntersectTriangleMesh.h"

#include <algorithm>

namespace kvx
{
namespace
{
// The inside test's tolerance, in the units of the mesh's space.
float const InsideTolerance = 0.05f;
} // namespace

CameraToControlPointWarp::~CameraToControlPointWarp()
{
  ReleaseCountedObject(m_ScreenSpaceMesh);
  ReleaseCountedObject(m_CameraSpaceMesh);
  ReleaseCountedObject(m_CameraSpaceCorrespondences);
  ReleaseCountedObject(m_ScreenSpaceCorrespondences);
}

int CameraToControlPointWarp::IsInitialized() const
{
  return (m_ScreenSpaceMesh && m_CameraSpaceMesh && m_CameraSpaceCorrespondences &&
          m_ScreenSpaceCorrespondences)
             ? 1
             : 0;
}

Vector2 CameraToControlPointWarp::Transfer(TriangleMesh const *mesh,
                                           DataArray<Vector2> const *values, Vector2 const &p)
{
  Vector2 out;
  // A mesh without its values, or with fewer values than vertices, would be
  // read beyond the values.
  if (!mesh || !values || !values->GetDataPointer() ||
      values->GetNumElements() < static_cast<unsigned>(std::max(mesh->GetNumPoints(), 0)))
  {
    kvxErrorMacro(<< "The control-point warp needs a mesh and one value per mesh point");
    return out;
  }
  RectilinearGridIntersectTriangleMesh::TransformPoint(*mesh, p, values->GetDataPointer(), out,
                                                       InsideTolerance);
  return out;
}

void CameraToControlPointWarp::Forward(double const &x, double const &y, double &u, double &v) const
{
  Vector2 const out = Transfer(m_ScreenSpaceMesh, m_CameraSpaceCorrespondences,
                               Vector2(static_cast<float>(x), static_cast<float>(y)));
  out.Get2Vec(u, v);
}

void CameraToControlPointWarp::Forward(float const &x, float const &y, float &u, float &v) const
{
  double du = 0.0;
  double dv = 0.0;
  this->Forward(static_cast<double>(x), static_cast<double>(y), du, dv);
  u = static_cast<float>(du);
  v = static_cast<float>(dv);
}

void CameraToControlPointWarp::Forward(Vector2 const &in, Vector2 &out) const
{
  this->Forward(in.Getx(), in.Gety(), out.Setx(), out.Sety());
}

void CameraToControlPointWarp::Forward(double const &x, double const &y, double &X, double &Y,
                                       double &Z) const
{
  X = x;
  Y = y;
  Z = 0.0;
}

int CameraToControlPointWarp::Invert(double const &u, double const &v, double &x, double &y) const
{
  Vector2 const out = Transfer(m_CameraSpaceMesh, m_ScreenSpaceCorrespondences,
                               Vector2(static_cast<float>(u), static_cast<float>(v)));
  out.Get2Vec(x, y);
  // An interpolated point that is exactly the missing mark counts as missing.
  return out.IsInitialized() ? KVX_SUCCESS : KVX_FAILURE;
}

int CameraToControlPointWarp::Invert(float const &u, float const &v, float &x, float &y) const
{
  double dx = 0.0;
  double dy = 0.0;
  int const result = this->Invert(static_cast<double>(u), static_cast<double>(v), dx, dy);
  x = static_cast<float>(dx);
  y = static_cast<float>(dy);
  return result;
}

int CameraToControlPointWarp::Invert(Vector2 const &in, Vector2 &out) const
{
  return this->Invert(in.Getx(), in.Gety(), out.Setx(), out.Sety());
}
} // namespace kvx
