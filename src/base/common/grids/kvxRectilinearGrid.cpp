#include "kvxRectilinearGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvx
{
namespace
{
// A rounded index as int: values past the int range (a zero step, a point
// far away) saturate instead of overflowing; NaN gives `nanValue`.
int ToIndex(float v, int nanValue)
{
  if (std::isnan(v))
  {
    return nanValue;
  }
  if (v >= 2147483647.0f)
  {
    return std::numeric_limits<int>::max();
  }
  if (v <= -2147483648.0f)
  {
    return std::numeric_limits<int>::min();
  }
  return static_cast<int>(v);
}
} // namespace

void RectilinearGrid::Copy(RectilinearGrid const &other)
{
  m_Offsetx = other.m_Offsetx;
  m_Offsety = other.m_Offsety;
  m_Spacex = other.m_Spacex;
  m_Spacey = other.m_Spacey;
  m_Numx = other.m_Numx;
  m_Numy = other.m_Numy;
}

int RectilinearGrid::GetPointI(float x) const
{
  return ToIndex(std::floor((x - m_Offsetx) / m_Spacex + 0.5f), -1);
}

int RectilinearGrid::GetPointJ(float y) const
{
  return ToIndex(std::floor((y - m_Offsety) / m_Spacey + 0.5f), -1);
}

int RectilinearGrid::IsInRange(Vector2 const &p) const
{
  return (m_Offsetx < p.Getx() && p.Getx() < GetLastPointx() && m_Offsety < p.Gety() &&
          p.Gety() < GetLastPointy())
             ? 1
             : 0;
}

void RectilinearGrid::FillInPoints(Vector2 *out) const
{
  float y = m_Offsety;
  int k = 0;
  for (int j = 0; j < m_Numy; ++j)
  {
    float x = m_Offsetx;
    for (int i = 0; i < m_Numx; ++i)
    {
      out[k++] = Vector2(x, y);
      x += m_Spacex;
    }
    y += m_Spacey;
  }
}

void RectilinearGrid::FindPointsInside(Vector2 const &lo, Vector2 const &hi, int &i0, int &j0,
                                       int &i1, int &j1, float const &tol) const
{
  // An undefined bound (NaN) gives an empty range.
  int const big = std::numeric_limits<int>::max();
  int const small = std::numeric_limits<int>::min();
  i0 = ToIndex(std::ceil((lo.Getx() - m_Offsetx) / m_Spacex - tol), big);
  i1 = ToIndex(std::floor((hi.Getx() - m_Offsetx) / m_Spacex + tol), small);
  j0 = ToIndex(std::ceil((lo.Gety() - m_Offsety) / m_Spacey - tol), big);
  j1 = ToIndex(std::floor((hi.Gety() - m_Offsety) / m_Spacey + tol), small);
  i0 = std::max(i0, 0);
  j0 = std::max(j0, 0);
  i1 = std::min(i1, m_Numx - 1);
  j1 = std::min(j1, m_Numy - 1);
}

void RectilinearGrid::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "x0      : " << m_Offsetx << "\n";
  os << indent << "y0      : " << m_Offsety << "\n";
  os << indent << "SpaceX: " << m_Spacex << "\n";
  os << indent << "SpaceY: " << m_Spacey << "\n";
  os << indent << "Numx    : " << m_Numx << "\n";
  os << indent << "Numy    : " << m_Numy << "\n";
}
} // namespace kvx
