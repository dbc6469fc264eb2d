#include "kvxTriangleMeshIntersectTriangleMesh.h"

#include "kvxPointLocator2D.h"
#include "kvxSmartPointer.h"
#include "kvxTriangleMesh.h"
#include "kvxVarArray.h"
#include "kvxVector2.h"

#include <cmath>

namespace kvx
{
void TriangleMeshIntersectTriangleMesh::Intersect(TriangleMesh const &query,
                                                  TriangleMesh const &source,
                                                  Vector2 const *targets, Vector2 *out,
                                                  float const &tolerance)
{
  Intersect(source, targets, query.GetPoints(), query.GetNumPoints(), out, tolerance);
}

void TriangleMeshIntersectTriangleMesh::Intersect(TriangleMesh const &source,
                                                  Vector2 const *targets, Vector2 const *points,
                                                  int const &count, Vector2 *out,
                                                  float const &tolerance)
{
  int hits = 0;
  if (count > 0 && points)
  {
    // About one query point a cell.
    int const cells = static_cast<int>(std::floor(std::sqrt(static_cast<double>(count)) + 0.5));
    SmartPointer<PointLocator2D> locator =
        SmartPointer<PointLocator2D>::Take(PointLocator2D::New());
    if (!locator || locator->Initialize(points, count, cells, cells) != 0)
    {
      kvxErrorMacro(<< "Unable to locate " << count << " query points");
      return;
    }
    VarArray<Vector2 const *> found(64);
    for (int t = 0; t < source.GetNumTriangles(); ++t)
    {
      Triangle const &tri = source.GetTriangle(t);
      if (!tri.IsInitialized() || !tri.IsCornersInitialized())
      {
        continue;
      }
      Vector2 lo;
      Vector2 hi;
      tri.GetBoundingBox(lo, hi);
      Vector2 const margin(tolerance, tolerance);
      found.Clear();
      locator->FindPointsInRegion(lo - margin, hi + margin, found);
      int v[3] = {0, 0, 0};
      bool cornersKnown = false;
      for (int k = 0; k < found.GetNumElements(); ++k)
      {
        Vector2 const *p = found[k];
        Vector2 &o = out[p - points];
        // Written entries stay: the first triangle in mesh order wins.
        if (o.IsInitialized())
        {
          continue;
        }
        float b[3];
        if (tri.TestInsidedness(*p, tolerance, b))
        {
          if (!cornersKnown)
          {
            source.GetTriangleVerticiesInArray(t, v);
            cornersKnown = true;
          }
          Vector2 const &ta = targets[v[0]];
          Vector2 const &tb = targets[v[1]];
          Vector2 const &tc = targets[v[2]];
          o.Set2Vec(b[0] * ta.Getx() + b[1] * tb.Getx() + b[2] * tc.Getx(),
                    b[0] * ta.Gety() + b[1] * tb.Gety() + b[2] * tc.Gety());
          ++hits;
        }
      }
    }
  }
  kvxMessageMacro(<< "Found a total of " << hits << " points out of" << count);
}
} // namespace kvx
