// kvx::OrderedQuadrilateral is four corners in grid-cell order: 0 = (low x,
// low y), 1 = (high x, low y), 2 = (low x, high y), 3 = (high x, high y);
// the boundary runs 0, 1, 3, 2. Corners default to the undefined point
// (-5, -5). It carries a fast, tolerant point-in-quadrilateral test used when
// points are mapped through meshes:
//
//   kvx::Rectangle outer, inner;
//   kvx::Vector2 normals[4];
//   q.GetValuesForTestingInsidedness(outer, inner, normals);   // once
//   q.IsInside(outer, inner, normals, p, tol);                 // per point
#ifndef kvxOrderedQuadrilateral_h
#define kvxOrderedQuadrilateral_h

#include "kvxRectangle.h"
#include "kvxVector2.h"

namespace kvx
{
class OrderedQuadrilateral
{
public:
  OrderedQuadrilateral() = default;
  OrderedQuadrilateral(Vector2 const &c0, Vector2 const &c1, Vector2 const &c2, Vector2 const &c3)
      : m_Points{c0, c1, c2, c3}
  {
  }
  explicit OrderedQuadrilateral(Vector2 const *corners)
      : m_Points{corners[0], corners[1], corners[2], corners[3]}
  {
  }
  OrderedQuadrilateral(OrderedQuadrilateral const &) = default;
  OrderedQuadrilateral &operator=(OrderedQuadrilateral const &) = default;

  Vector2 const &GetPoint(int const &i) const { return m_Points[i]; }
  Vector2 &SetPoint(int const &i) { return m_Points[i]; }
  void SetPoint(int const &i, Vector2 const &p) { m_Points[i] = p; }
  Vector2 const *GetPoints() const { return m_Points; }

  // All corners undefined.
  void Reset();
  // 0 when any corner is undefined.
  int IsInitialized() const;
  // 1 when no two corners are equal.
  int ArePointsUnique() const;
  void GetBoundingBox(Vector2 &min, Vector2 &max) const;

  // The four corners as a point list file (8 floats); the number-list codes.
  int ReadFromFile(char const *name);
  int WriteToFile(char const *name) const;

  // outer: the bounding box; inner: the largest axis-aligned box bounded by
  // the four edges; normals: the unit normals of the edges c0->c1, c1->c3,
  // c2->c0, c3->c2 (inward for a cell of increasing x and y), by corner.
  void GetValuesForTestingInsidedness(Rectangle &outer, Rectangle &inner, Vector2 *normals) const;
  // 1 inside inner (widened by tol); 0 outside outer (widened by tol); else 0
  // when the point is more than tol outside an edge, 1 otherwise.
  int IsInside(Rectangle const &outer, Rectangle const &inner, Vector2 const *normals,
               Vector2 const &p, float const &tol) const;

private:
  Vector2 m_Points[4];
};
} // namespace kvx

#endif
