#include "kvxVector3.h"

#include <algorithm>

namespace kvx
{
double Vector3::AngleBetween(Vector3 const &b) const
{
  double const c = Dot(b) / (std::sqrt(MagnitudeSquared()) * std::sqrt(b.MagnitudeSquared()));
  // Rounding can push the cosine of (anti)parallel vectors just past 1; acos
  // would then give NaN.
  return std::acos(std::clamp(c, -1.0, 1.0));
}

void Vector3::GetBoundingBox(Vector3 const *points, int n, Vector3 &min, Vector3 &max)
{
  if (n < 1)
  {
    min = Vector3();
    max = Vector3();
    return;
  }
  min = points[0];
  max = points[0];
  for (int i = 1; i < n; ++i)
  {
    Vector3 const &p = points[i];
    min.m_x = std::min(min.m_x, p.m_x);
    min.m_y = std::min(min.m_y, p.m_y);
    min.m_z = std::min(min.m_z, p.m_z);
    max.m_x = std::max(max.m_x, p.m_x);
    max.m_y = std::max(max.m_y, p.m_y);
    max.m_z = std::max(max.m_z, p.m_z);
  }
}

std::istream &operator>>(std::istream &is, Vector3 &v)
{
  double x = 0;
  double y = 0;
  double z = 0;
  if (is >> x >> y >> z)
  {
    v.Set3Vec(x, y, z);
  }
  return is;
}

std::ostream &operator<<(std::ostream &os, Vector3 const &v)
{
  return os << v.Getx() << ' ' << v.Gety() << ' ' << v.Getz();
}
} // namespace kvx
