#include "kvxTriangleMeshIntersectTriangleMesh.h"

#include "kvxPointLocator2D.h"
#include "kvxSmartPointer.h"
#include "kvxTriangleMesh.h"
#include "kvxVarArray.h"
#include "kvxVector2.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
    // Only a point inside some triangle's box (widened by the tolerance) can
    // be found, so the others stay out of the locator: far-away queries would
    // otherwise stretch its cells until every point shares one.
    Vector2 const margin(tolerance, tolerance);
    // The box a usable triangle's query covers: its own, widened by the tolerance.
    auto const queryBox = [&](int t, Vector2 &a, Vector2 &b)
    {
      Triangle const &tri = source.GetTriangle(t);
      if (!tri.IsInitialized() || !tri.IsCornersInitialized())
      {
        return false;
      }
      Vector2 lo;
      Vector2 hi;
      tri.GetBoundingBox(lo, hi);
      a = lo - margin;
      b = hi + margin;
      return true;
    };
    Vector2 reachMin;
    Vector2 reachMax;
    bool anyTriangle = false;
    for (int t = 0; t < source.GetNumTriangles(); ++t)
    {
      Vector2 a;
      Vector2 b;
      if (!queryBox(t, a, b))
      {
        continue;
      }
      if (!anyTriangle)
      {
        reachMin = a;
        reachMax = b;
        anyTriangle = true;
        continue;
      }
      reachMin.Set2Vec(std::min(reachMin.Getx(), a.Getx()), std::min(reachMin.Gety(), a.Gety()));
      reachMax.Set2Vec(std::max(reachMax.Getx(), b.Getx()), std::max(reachMax.Gety(), b.Gety()));
    }
    std::vector<Vector2> reachable;
    std::vector<int> index;
    for (int k = 0; anyTriangle && k < count; ++k)
    {
      Vector2 const &p = points[k];
      if (p.IsInitialized() && reachMin.Getx() <= p.Getx() && p.Getx() <= reachMax.Getx() &&
          reachMin.Gety() <= p.Gety() && p.Gety() <= reachMax.Gety())
      {
        reachable.push_back(p);
        index.push_back(k);
      }
    }
    int const kept = static_cast<int>(reachable.size());
    // About one query point a cell.
    int const cells =
        std::max(1, static_cast<int>(std::floor(std::sqrt(static_cast<double>(kept)) + 0.5)));
    SmartPointer<PointLocator2D> locator =
        SmartPointer<PointLocator2D>::Take(PointLocator2D::New());
    if (!locator || locator->Initialize(reachable.data(), kept, cells, cells) != 0)
    {
      kvxErrorMacro(<< "Unable to locate " << count << " query points");
      return;
    }
    VarArray<Vector2 const *> found(64);
    for (int t = 0; t < source.GetNumTriangles(); ++t)
    {
      Vector2 lo;
      Vector2 hi;
      if (!queryBox(t, lo, hi))
      {
        continue;
      }
      Triangle const &tri = source.GetTriangle(t);
      found.Clear();
      locator->FindPointsInRegion(lo, hi, found);
      int v[3] = {0, 0, 0};
      bool cornersKnown = false;
      for (int k = 0; k < found.GetNumElements(); ++k)
      {
        Vector2 const *p = found[k];
        Vector2 &o = out[index[size_t(p - reachable.data())]];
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
