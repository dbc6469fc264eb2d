#include "kvxCameraToEllipsoidWarp.h"

#include <cmath>

namespace kvx
{
namespace
{
// How far an angle lies outside [lo, hi].
double Outside(double const &angle, double const &lo, double const &hi)
{
  if (angle < lo)
  {
    return lo - angle;
  }
  if (angle > hi)
  {
    return angle - hi;
  }
  return 0.0;
}
} // namespace

int CameraToEllipsoidWarp::Invert(double const &u, double const &v, double &x, double &y) const
{
  EllipsoidAngleBoundingBoxParameters const &p = m_ScreenParameters;
  Vector3 d;
  m_PinHoleProjection->GetOutgoingRay(u, v, d);
  Vector3 const c = m_PinHoleProjection->GetPinHole();

  // |C + t D|^2 = 1 in the norm weighted by 1/a^2, 1/b^2, 1/c^2.
  double const wx = 1.0 / (p.GetXAxisRadius() * p.GetXAxisRadius());
  double const wy = 1.0 / (p.GetYAxisRadius() * p.GetYAxisRadius());
  double const wz = 1.0 / (p.GetZAxisRadius() * p.GetZAxisRadius());
  double const alpha =
      wx * d.Getx() * d.Getx() + wy * d.Gety() * d.Gety() + wz * d.Getz() * d.Getz();
  double const beta =
      2.0 * (wx * c.Getx() * d.Getx() + wy * c.Gety() * d.Gety() + wz * c.Getz() * d.Getz());
  double const gamma =
      wx * c.Getx() * c.Getx() + wy * c.Gety() * c.Gety() + wz * c.Getz() * c.Getz() - 1.0;
  double const disc = beta * beta - 4.0 * alpha * gamma;
  if (disc < 0.0 || alpha == 0.0)
  {
    return KVX_NO_INTERSECTIONS_FOUND;
  }
  double const root = std::sqrt(disc);
  double const t1 = (root - beta) / (2.0 * alpha);
  double const t2 = (-root - beta) / (2.0 * alpha);

  if (t1 > 0.0 && t2 <= 0.0)
  {
    // The camera inside the ellipsoid.
    Vector3 const point = c + d * t1;
    return p.Invert3DTo2D(point.Getx(), point.Gety(), point.Getz(), x, y);
  }
  if (t1 <= 0.0)
  {
    return KVX_NO_INTERSECTIONS_FOUND;
  }

  // Both in front: the far point only when it lies nearer to the angle box.
  Vector3 const far = c + d * t1;
  Vector3 const near = c + d * t2;
  double farX = 0.0;
  double farY = 0.0;
  double nearX = 0.0;
  double nearY = 0.0;
  if (int const err = p.RealInvert3DTo2D(far.Getx(), far.Gety(), far.Getz(), farX, farY))
  {
    return err;
  }
  if (int const err = p.RealInvert3DTo2D(near.Getx(), near.Gety(), near.Getz(), nearX, nearY))
  {
    return err;
  }
  double const minX = p.GetMinXAngleInRadians();
  double const maxX = p.GetMaxXAngleInRadians();
  double const minY = p.GetMinYAngleInRadians();
  double const maxY = p.GetMaxYAngleInRadians();
  double const farOutside = Outside(farX, minX, maxX) + Outside(farY, minY, maxY);
  double const nearOutside = Outside(nearX, minX, maxX) + Outside(nearY, minY, maxY);
  double const ax = farOutside < nearOutside ? farX : nearX;
  double const ay = farOutside < nearOutside ? farY : nearY;
  return p.RealAnglesToScreenParametrization(ax, ay, x, y);
}

int CameraToEllipsoidWarp::Invert(float const &u, float const &v, float &x, float &y) const
{
  double dx = 0.0;
  double dy = 0.0;
  int const result =
      this->CameraToEllipsoidWarp::Invert(static_cast<double>(u), static_cast<double>(v), dx, dy);
  if (result == KVX_SUCCESS)
  {
    x = static_cast<float>(dx);
    y = static_cast<float>(dy);
  }
  return result;
}

int CameraToEllipsoidWarp::Invert(Vector2 const &in, Vector2 &out) const
{
  return this->CameraToEllipsoidWarp::Invert(in.Getx(), in.Gety(), out.Setx(), out.Sety());
}

void CameraToEllipsoidWarp::PrintSelf(std::ostream &os, Indent indent) const
{
  this->Object::PrintSelf(os, indent);
}
} // namespace kvx
