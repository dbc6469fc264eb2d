#include "kvxOrderedQuadrilateral.h"

#include "kvxOutputNumbers.h"

#include <algorithm>
#include <cmath>

namespace kvx
{
namespace
{
// The next corner round the boundary 0, 1, 3, 2.
int const NextCorner[4] = {1, 3, 0, 2};
} // namespace

void OrderedQuadrilateral::Reset()
{
  for (Vector2 &p : m_Points)
  {
    p = Vector2();
  }
}

int OrderedQuadrilateral::IsInitialized() const
{
  for (Vector2 const &p : m_Points)
  {
    if (!p.IsInitialized())
    {
      return 0;
    }
  }
  return 1;
}

int OrderedQuadrilateral::ArePointsUnique() const
{
  for (int i = 0; i < 4; ++i)
  {
    for (int j = i + 1; j < 4; ++j)
    {
      if (m_Points[i] == m_Points[j])
      {
        return 0;
      }
    }
  }
  return 1;
}

void OrderedQuadrilateral::GetBoundingBox(Vector2 &min, Vector2 &max) const
{
  Vector2::GetBoundingBox(m_Points, 4, min, max);
}

int OrderedQuadrilateral::ReadFromFile(char const *name)
{
  return OutputNumbers::ReadVectorArrayOfKnownLength(name, m_Points, 4);
}

int OrderedQuadrilateral::WriteToFile(char const *name) const
{
  return OutputNumbers::OutputVector2File(name, m_Points, 4);
}

void OrderedQuadrilateral::GetValuesForTestingInsidedness(Rectangle &outer, Rectangle &inner,
                                                          Vector2 *normals) const
{
  Vector2 min;
  Vector2 max;
  GetBoundingBox(min, max);
  outer = Rectangle(min, max);
  Vector2 const *c = m_Points;
  inner = Rectangle(std::max(c[0].Getx(), c[2].Getx()), std::max(c[0].Gety(), c[1].Gety()),
                    std::min(c[1].Getx(), c[3].Getx()), std::min(c[2].Gety(), c[3].Gety()));
  for (int i = 0; i < 4; ++i)
  {
    Vector2 const d = c[NextCorner[i]] - c[i];
    float const length = std::sqrt(d.MagnitudeSquared());
    normals[i] = Vector2(-d.Gety() / length, d.Getx() / length);
  }
}

int OrderedQuadrilateral::IsInside(Rectangle const &outer, Rectangle const &inner,
                                   Vector2 const *normals, Vector2 const &p, float const &tol) const
{
  if (inner.IsInRange(p, tol))
  {
    return 1;
  }
  if (!outer.IsInRange(p, tol))
  {
    return 0;
  }
  for (int i = 0; i < 4; ++i)
  {
    if ((p - m_Points[i]).Dot(normals[i]) < -tol)
    {
      return 0;
    }
  }
  return 1;
}
} // namespace kvx
