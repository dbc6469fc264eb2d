// kvx::TriangleCollection is a plain list of triangles, each three 2-D
// corners, with a point-location search. The articulated-screen parameters
// keep their screen-space triangles in one. Copied by value.
//
//   kvx::TriangleCollection tris(2);
//   tris.Set(0, corners);
//   unsigned t = tris.Find(p, 1e-6);    // -1 (largest unsigned) when none
#ifndef kvxTriangleCollection_h
#define kvxTriangleCollection_h

#include "kvxFixedArray.h"
#include "kvxVector2.h"

#include <vector>

namespace kvx
{
class TriangleCollection
{
public:
  typedef FixedArray<Vector2, 3> Corners;

  TriangleCollection() = default;
  explicit TriangleCollection(unsigned n) : m_Triangles(n) {}

  unsigned Size() const { return static_cast<unsigned>(m_Triangles.size()); }
  Corners const &Get(unsigned i) const { return m_Triangles[i]; }
  void Set(unsigned i, Corners const &corners);
  // New triangles have all corners undefined (-5, -5).
  void Resize(unsigned n) { m_Triangles.resize(n); }

  // The first triangle holding p; else the last one within the tolerance
  // (in units of the corner cross products); else the largest unsigned.
  unsigned Find(Vector2 const &p, double tolerance) const;

  // min(c2*c0, c1*c0) of the cross products c0 = (P1-p)x(P2-p),
  // c1 = (P2-p)x(P0-p), c2 = (P0-p)x(P1-p), in double: not negative when p
  // lies in the triangle P0 P1 P2.
  static double InsideScore(Vector2 const &p0, Vector2 const &p1, Vector2 const &p2,
                            Vector2 const &p);

private:
  std::vector<Corners> m_Triangles;
};
} // namespace kvx

#endif
