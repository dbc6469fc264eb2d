// kvx::QuadCollection is a plain list of quadrilaterals, each four 2-D
// corners in grid-cell order (0 low x low y, 1 high x low y, 2 low x high y,
// 3 high x high y), kept with their bounding boxes for a point-location
// search. Copied by value.
//
//   kvx::QuadCollection quads(1);
//   quads.Set(0, corners);
//   unsigned q = quads.Find(p, 1e-6);    // -1 (largest unsigned) when none
#ifndef kvxQuadCollection_h
#define kvxQuadCollection_h

#include "kvxFixedArray.h"
#include "kvxVector2.h"

#include <vector>

namespace kvx
{
class QuadCollection
{
public:
  typedef FixedArray<Vector2, 4> Corners;

  QuadCollection() = default;
  explicit QuadCollection(unsigned n) : m_Quads(n), m_Min(n), m_Max(n) {}

  unsigned Size() const { return static_cast<unsigned>(m_Quads.size()); }
  Corners const &Get(unsigned i) const { return m_Quads[i]; }
  // Copies the corners and stores their bounding box.
  void Set(unsigned i, Corners const &corners);
  // New quadrilaterals and boxes are undefined (-5, -5).
  void Resize(unsigned n);

  // The first quadrilateral holding p (as its triangles Q0 Q1 Q2 and
  // Q2 Q1 Q3); else the last one within the tolerance; else the largest
  // unsigned. Quadrilaterals with an undefined box are skipped.
  unsigned Find(Vector2 const &p, double tolerance) const;

private:
  std::vector<Corners> m_Quads;
  std::vector<Vector2> m_Min;
  std::vector<Vector2> m_Max;
};
} // namespace kvx

#endif
