#include "kvxQuadCollection.h"

#include "kvxTriangleCollection.h"

#include <limits>

namespace kvx
{
void QuadCollection::Set(unsigned i, Corners const &corners)
{
  if (&m_Quads[i] != &corners)
  {
    m_Quads[i] = corners;
  }
  Vector2::GetBoundingBox(m_Quads[i].GetDataPointer(), 4, m_Min[i], m_Max[i]);
}

void QuadCollection::Resize(unsigned n)
{
  m_Quads.resize(n);
  m_Min.resize(n);
  m_Max.resize(n);
}

unsigned QuadCollection::Find(Vector2 const &p, double tolerance) const
{
  unsigned candidate = std::numeric_limits<unsigned>::max();
  double const x = p.Getx();
  double const y = p.Gety();
  for (unsigned j = 0; j < m_Quads.size(); ++j)
  {
    Vector2 const &lo = m_Min[j];
    Vector2 const &hi = m_Max[j];
    if (!lo.IsInitialized() || !hi.IsInitialized())
    {
      continue;
    }
    if (!(lo.Getx() - tolerance <= x && x <= hi.Getx() + tolerance && lo.Gety() - tolerance <= y &&
          y <= hi.Gety() + tolerance))
    {
      continue;
    }
    Corners const &q = m_Quads[j];
    double const first = TriangleCollection::InsideScore(q[0], q[1], q[2], p);
    double const second = TriangleCollection::InsideScore(q[2], q[1], q[3], p);
    if (first >= 0.0 || second >= 0.0)
    {
      return j;
    }
    if (first >= -tolerance || second >= -tolerance)
    {
      candidate = j;
    }
  }
  return candidate;
}
} // namespace kvx
