#include "kvxTriangleCollection.h"

#include <algorithm>
#include <limits>

namespace kvx
{
void TriangleCollection::Set(unsigned i, Corners const &corners)
{
  if (&m_Triangles[i] == &corners)
  {
    return;
  }
  m_Triangles[i] = corners;
}

double TriangleCollection::InsideScore(Vector2 const &p0, Vector2 const &p1, Vector2 const &p2,
                                       Vector2 const &p)
{
  double const px = p.Getx();
  double const py = p.Gety();
  double const ax = p0.Getx() - px;
  double const ay = p0.Gety() - py;
  double const bx = p1.Getx() - px;
  double const by = p1.Gety() - py;
  double const cx = p2.Getx() - px;
  double const cy = p2.Gety() - py;
  double const c0 = bx * cy - by * cx;
  double const c1 = cx * ay - cy * ax;
  double const c2 = ax * by - ay * bx;
  return std::min(c2 * c0, c1 * c0);
}

unsigned TriangleCollection::Find(Vector2 const &p, double tolerance) const
{
  unsigned candidate = std::numeric_limits<unsigned>::max();
  for (unsigned j = 0; j < m_Triangles.size(); ++j)
  {
    Corners const &t = m_Triangles[j];
    double const score = InsideScore(t[0], t[1], t[2], p);
    if (score >= 0.0)
    {
      return j;
    }
    if (score >= -tolerance)
    {
      candidate = j;
    }
  }
  return candidate;
}
} // namespace kvx
