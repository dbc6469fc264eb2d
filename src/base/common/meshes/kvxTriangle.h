// kvx::Triangle is the element of a kvx::TriangleMesh: three pointers to 2-D
// points that the mesh owns, with the barycentric tests that locate a point
// in the triangle. All arithmetic is in single precision.
//
//   float bary[3];
//   if (mesh->GetTriangle(t).TestInsidedness(p, 0.001f, bary)) { ... }
#ifndef kvxTriangle_h
#define kvxTriangle_h

#include "kvxVector2.h"

#include <ostream>

namespace kvx
{
class Triangle
{
public:
  Triangle();
  Triangle(Vector2 *a, Vector2 *b, Vector2 *c);

  void SetCorners(Vector2 *a, Vector2 *b, Vector2 *c);
  void GetCorners(Vector2 **a, Vector2 **b, Vector2 **c) const;
  // Each corner's x and y into a two-float buffer.
  void GetCorners(float *a, float *b, float *c) const;
  Vector2 *GetCorner(int const &k) const { return m_Corners[k]; }

  // 1 when all three corners are set.
  int IsInitialized() const;
  // 0 when a corner is the undefined point (-5, -5).
  int IsCornersInitialized() const;
  // 1 when p is one of the corner pointers (identity, not coordinates).
  char DoesContainVertex(Vector2 const *p) const;
  // The corners' indices relative to the start of the point array `base`.
  void GetVertexNumInArray(Vector2 const *base, int out[3]) const;

  // Minus half the cross product (b - a) x (c - a).
  static float SignedArea(Vector2 const &a, Vector2 const &b, Vector2 const &c);
  float SignedArea() const;

  // Barycentric coordinates of p with respect to corners 0, 1, 2.
  void GetBaryCoord(Vector2 const &p, float out[3]) const;
  // 1, with out filled, when every barycentric coordinate of p is at least
  // -tolerance; 0 (out untouched) otherwise or for a degenerate triangle.
  char TestInsidedness(Vector2 const &p, float const &tolerance, float out[3]) const;

  void GetBoundingBox(Vector2 &min, Vector2 &max) const;

  // The barycentric test of many points against one triangle, with the
  // terms of the corners computed once; every result is bit for bit that of
  // TestInsidedness and GetBaryCoord, which use it too.
  class InsideTest
  {
  public:
    explicit InsideTest(Triangle const &t)
        : m_Origin(*t.m_Corners[0]), m_U(*t.m_Corners[1] - *t.m_Corners[0]),
          m_W(*t.m_Corners[2] - *t.m_Corners[1]), m_UU(m_U.Dot(m_U)), m_UW(m_U.Dot(m_W)),
          m_Denominator(m_W.Dot(m_W) - m_UW * m_UW / m_UU), m_UWOverUU(m_UW / m_UU)
    {
    }

    // p = corner0 + A*(corner1 - corner0) + B*(corner2 - corner1), least
    // squares (normal equations eliminated through the first edge).
    void GetAB(Vector2 const &p, float &A, float &B) const
    {
      Vector2 const r = p - m_Origin;
      float const ur = m_U.Dot(r);
      float const wr = m_W.Dot(r);
      float const numerator = wr - m_UW * ur / m_UU;
      B = numerator / m_Denominator;
      A = ur / m_UU - B * m_UWOverUU;
    }

    // As TestInsidedness.
    bool Test(Vector2 const &p, float const &tolerance, float out[3]) const
    {
      float A;
      float B;
      GetAB(p, A, B);
      // Written so that a NaN from a degenerate triangle fails every test.
      if (!(A >= -tolerance) || !(A <= 1.0f + tolerance) || !(B >= -tolerance) ||
          !(B <= 1.0f + tolerance) || !(B <= A + tolerance))
      {
        return false;
      }
      out[0] = 1.0f - A;
      out[1] = A - B;
      out[2] = B;
      return true;
    }

  private:
    Vector2 m_Origin;
    Vector2 m_U;
    Vector2 m_W;
    float m_UU;
    float m_UW;
    float m_Denominator;
    float m_UWOverUU;
  };
  // The three corners as "x y", separated by one blank, no line end.
  void PrintTriangle(std::ostream &os) const;

protected:
  // p = corner0 + A*(corner1 - corner0) + B*(corner2 - corner1), least squares.
  void GetAB(Vector2 const &p, float &A, float &B) const;

private:
  Triangle(Triangle const &) = delete;
  void operator=(Triangle const &) = delete;

  Vector2 *m_Corners[3];
};
} // namespace kvx

#endif
