// kvx::PointLocator2D is a grid of buckets over a set of 2-D points that
// finds the points lying in a rectangle without testing every point. The
// locator keeps pointers into the caller's point array, which must outlive
// it. Undefined points (-5, -5) are not stored.
//
//   kvx::PointLocator2D *locator = kvx::PointLocator2D::New();
//   locator->Initialize(points, n, nx, ny);          // about one point a cell
//   kvx::VarArray<kvx::Vector2 const *> found(16);
//   locator->FindPointsInRegion(lo, hi, found);      // appends
//   locator->Release();
#ifndef kvxPointLocator2D_h
#define kvxPointLocator2D_h

#include "kvxObject.h"
#include "kvxVector2.h"

namespace kvx
{
template <class T> class HashTable;
template <class T> class VarArray;

class PointLocator2D : public Object
{
public:
  kvxTypeMacro(PointLocator2D, Object);
  static PointLocator2D *New();

  // Buckets the points into nx x ny cells over their bounding box. A side of
  // zero extent (all points on one line) is one cell wide. 0; 149 for fewer
  // than one cell or a negative count; 89 without memory. A bucket holds at
  // most 65535 points; further ones are logged and not stored.
  int Initialize(Vector2 const *points, int const &count, int const &nx, int const &ny);

  // Appends the stored points with min <= p <= max (both coordinates),
  // bucket by bucket, row by row, in insertion order within a bucket.
  void FindPointsInRegion(Vector2 const &min, Vector2 const &max,
                          VarArray<Vector2 const *> &found) const;

protected:
  PointLocator2D() = default;
  ~PointLocator2D() override;

private:
  void AddPoint(Vector2 const *p);
  int GetHashIndex(Vector2 const &p) const;
  int GetHashIndex(int const &i, int const &j) const { return m_Nx * j + i; }
  // The cell column (or row) of a coordinate, limited to -1 ... n so that
  // far-away queries stay countable.
  static int CellOf(float v, float origin, float size, int n);

  Vector2 m_Max;
  Vector2 m_Min;
  Vector2 m_CellSize;
  HashTable<Vector2 const *> *m_Buckets = nullptr;
  int m_Nx = 0;
  int m_Ny = 0;

  kvxNoCopyMacro(PointLocator2D);
};
} // namespace kvx

#endif
