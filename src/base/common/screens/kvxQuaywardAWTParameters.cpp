#include "kvxQuaywardAWTParameters.h"

#include "kvxClassInitializer.h"

#include <cmath>

namespace kvx
{
namespace
{
// Tolerance of the surface tests, world units.
double const Slack = 0.0001;

// The roots t- <= t+ of |E + t D|^2 = 1 (E, D already scaled to a unit
// surface); false when the ray misses.
bool UnitQuadricRoots(Vector3 const &e, Vector3 const &d, double &tMinus, double &tPlus)
{
  double const a = d.Dot(d);
  double const g = 2.0 * e.Dot(d);
  double const c = e.Dot(e) - 1.0;
  double const disc = g * g - 4.0 * a * c;
  if (disc < 0.0 || a == 0.0)
  {
    return false;
  }
  double const root = std::sqrt(disc);
  tMinus = (-g - root) / (2.0 * a);
  tPlus = (-g + root) / (2.0 * a);
  return true;
}
} // namespace

void QuaywardAWTParameters::ClassInitialize()
{
  ClassInitializer::Get("QuaywardAWTMajorRadius", m_MajorRadius, 96.0, 0.0, 1000.0);
  ClassInitializer::Get("QuaywardAWTMinorRadius", m_MinorRadius, 88.0, 0.0, 1000.0);
  ClassInitializer::Get("QuaywardAWTCrownHeight", m_CrownHeight, 24.0, 0.0, 1000.0);
}

bool QuaywardAWTParameters::IsInitialized() const
{
  return m_MajorRadius > 0.0 && m_MinorRadius > 0.0 && m_CrownHeight > 0.0;
}

void QuaywardAWTParameters::Human2DTo3D(Vector2 const &p, Vector3 &out) const
{
  out = Vector3();
  float const a = p.Getx();
  float const b = p.Gety();
  if (a < -90.0f || a > 90.0f)
  {
    return;
  }
  float const toRadians = 0.017453292f;
  float const sa = std::sin(a * toRadians);
  float const ca = std::cos(a * toRadians);
  if (b >= -90.0f && b <= 0.0f)
  {
    // On the half-ellipsoid, b degrees below the rim.
    float const sb = std::sin(b * toRadians);
    float const cb = std::cos(b * toRadians);
    out = Vector3(sa * cb * m_MajorRadius, sb * m_MinorRadius, -ca * cb * m_MajorRadius);
  }
  else if (b >= 0.0f && b <= 1.0f)
  {
    // On the band, b the fraction of its height.
    out = Vector3(sa * m_MajorRadius, b * m_CrownHeight, -ca * m_MajorRadius);
  }
}

void QuaywardAWTParameters::Forward2DTo3D(Vector2 const &p, Vector3 &out) const
{
  out = this->Intersect(static_cast<double>(p.Getx()), static_cast<double>(p.Gety()));
}

void QuaywardAWTParameters::Forward2DTo3D(double const &x, double const &y, double &X, double &Y,
                                          double &Z) const
{
  Vector3 const hit = this->Intersect(x, y);
  X = hit.Getx();
  Y = hit.Gety();
  Z = hit.Getz();
}

Rectangle QuaywardAWTParameters::FitRatio(Rectangle const &box, double const &ratio)
{
  double const width = box.GetMaxX() - box.GetMinX();
  double const height = box.GetMaxY() - box.GetMinY();
  if (!(ratio > 0.0) || !(width > 0.0) || !(height > 0.0))
  {
    return box;
  }
  double const cx = 0.5 * (box.GetMinX() + box.GetMaxX());
  double const cy = 0.5 * (box.GetMinY() + box.GetMaxY());
  double const w = width > ratio * height ? ratio * height : width;
  double const h = width > ratio * height ? height : width / ratio;
  return Rectangle(static_cast<float>(cx - 0.5 * w), static_cast<float>(cy - 0.5 * h),
                   static_cast<float>(cx + 0.5 * w), static_cast<float>(cy + 0.5 * h));
}

bool QuaywardAWTParameters::IntersectContinued(Vector3 const &origin, Vector3 const &direction,
                                               Vector3 &hit) const
{
  double const R = m_MajorRadius;
  double const r = m_MinorRadius;
  double t0 = 0.0;
  double t1 = 0.0;
  if (UnitQuadricRoots(Vector3(origin.Getx() / R, 0.0, origin.Getz() / R),
                       Vector3(direction.Getx() / R, 0.0, direction.Getz() / R), t0, t1) &&
      t1 > 0.0)
  {
    Vector3 const q = origin + direction * t1;
    if (q.Gety() >= 0.0)
    {
      hit = q;
      return true;
    }
  }
  if (UnitQuadricRoots(Vector3(origin.Getx() / R, origin.Gety() / r, origin.Getz() / R),
                       Vector3(direction.Getx() / R, direction.Gety() / r, direction.Getz() / R),
                       t0, t1) &&
      t1 > 0.0)
  {
    hit = origin + direction * t1;
    return true;
  }
  return false;
}

Vector3 QuaywardAWTParameters::Intersect(double const &x, double const &y) const
{
  double const R = m_MajorRadius;
  double const r = m_MinorRadius;
  double const H = m_CrownHeight;
  // The ray from the eye through the viewing-plane point (x, y, -R).
  Vector3 const eye(0.0, H, 2.0 * R);
  Vector3 const dir(x, y - H, -3.0 * R);
  auto at = [&](double t) { return eye + dir * t; };

  // The half-ellipsoid below the rim, scaled to the unit sphere.
  double t0 = 0.0;
  double t1 = 0.0;
  if (UnitQuadricRoots(Vector3(eye.Getx() / R, eye.Gety() / r, eye.Getz() / R),
                       Vector3(dir.Getx() / R, dir.Gety() / r, dir.Getz() / R), t0, t1))
  {
    for (double t : {t0, t1})
    {
      Vector3 const q = at(t);
      if (q.Gety() <= Slack && q.Getz() <= Slack)
      {
        return q;
      }
    }
  }
  // The band: the vertical cylinder of radius R.
  if (UnitQuadricRoots(Vector3(eye.Getx() / R, 0.0, eye.Getz() / R),
                       Vector3(dir.Getx() / R, 0.0, dir.Getz() / R), t0, t1))
  {
    for (double t : {t0, t1})
    {
      Vector3 const q = at(t);
      if (q.Gety() >= 0.0 && q.Gety() <= H + Slack && q.Getz() <= Slack)
      {
        return q;
      }
    }
  }
  return Vector3();
}
} // namespace kvx
