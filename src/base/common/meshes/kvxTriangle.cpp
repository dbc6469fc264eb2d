#include "kvxTriangle.h"

#include "kvxVector2.h"

namespace kvx
{
Triangle::Triangle() : m_Corners{nullptr, nullptr, nullptr} {}

Triangle::Triangle(Vector2 *a, Vector2 *b, Vector2 *c) : m_Corners{a, b, c} {}

void Triangle::SetCorners(Vector2 *a, Vector2 *b, Vector2 *c)
{
  m_Corners[0] = a;
  m_Corners[1] = b;
  m_Corners[2] = c;
}

void Triangle::GetCorners(Vector2 **a, Vector2 **b, Vector2 **c) const
{
  *a = m_Corners[0];
  *b = m_Corners[1];
  *c = m_Corners[2];
}

void Triangle::GetCorners(float *a, float *b, float *c) const
{
  m_Corners[0]->Get2VecInArray(a);
  m_Corners[1]->Get2VecInArray(b);
  m_Corners[2]->Get2VecInArray(c);
}

int Triangle::IsInitialized() const
{
  return (m_Corners[0] && m_Corners[1] && m_Corners[2]) ? 1 : 0;
}

int Triangle::IsCornersInitialized() const
{
  for (Vector2 const *c : m_Corners)
  {
    if (!c->IsInitialized())
    {
      return 0;
    }
  }
  return 1;
}

char Triangle::DoesContainVertex(Vector2 const *p) const
{
  return (p == m_Corners[0] || p == m_Corners[1] || p == m_Corners[2]) ? 1 : 0;
}

void Triangle::GetVertexNumInArray(Vector2 const *base, int out[3]) const
{
  for (int k = 0; k < 3; ++k)
  {
    out[k] = static_cast<int>(m_Corners[k] - base);
  }
}

float Triangle::SignedArea(Vector2 const &a, Vector2 const &b, Vector2 const &c)
{
  float const l = (b.Gety() - a.Gety()) * (c.Getx() - a.Getx());
  float const r = (c.Gety() - a.Gety()) * (b.Getx() - a.Getx());
  return (l - r) * 0.5f;
}

float Triangle::SignedArea() const
{
  return SignedArea(*m_Corners[0], *m_Corners[1], *m_Corners[2]);
}

void Triangle::GetAB(Vector2 const &p, float &A, float &B) const
{
  InsideTest(*this).GetAB(p, A, B);
}

void Triangle::GetBaryCoord(Vector2 const &p, float out[3]) const
{
  float A = 0.0f;
  float B = 0.0f;
  GetAB(p, A, B);
  out[0] = 1.0f - A;
  out[1] = A - B;
  out[2] = B;
}

char Triangle::TestInsidedness(Vector2 const &p, float const &tolerance, float out[3]) const
{
  return InsideTest(*this).Test(p, tolerance, out) ? 1 : 0;
}

void Triangle::GetBoundingBox(Vector2 &min, Vector2 &max) const
{
  Vector2 const corners[3] = {*m_Corners[0], *m_Corners[1], *m_Corners[2]};
  Vector2::GetBoundingBox(corners, 3, min, max);
}

void Triangle::PrintTriangle(std::ostream &os) const
{
  os << *m_Corners[0] << " " << *m_Corners[1] << " " << *m_Corners[2];
}
} // namespace kvx
