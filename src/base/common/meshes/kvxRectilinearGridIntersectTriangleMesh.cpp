#include "kvxRectilinearGridIntersectTriangleMesh.h"

#include "kvxDataArray.h"
#include "kvxNonUniformRectilinearGrid.h"
#include "kvxParallelFor.h"
#include "kvxRectilinearGrid.h"
#include "kvxTriangleMesh.h"
#include "kvxVector2.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kvx
{
namespace
{
// The margin of the masked variants, in grid steps.
constexpr float MaskedMargin = 0.05f;

// b0*T[a] + b1*T[b] + b2*T[c], accumulated in single precision in this order.
float Interpolate(float const b[3], int const v[3], float const *targets)
{
  return b[0] * targets[v[0]] + b[1] * targets[v[1]] + b[2] * targets[v[2]];
}

Vector2 Interpolate(float const b[3], int const v[3], Vector2 const *targets)
{
  Vector2 const &ta = targets[v[0]];
  Vector2 const &tb = targets[v[1]];
  Vector2 const &tc = targets[v[2]];
  return Vector2(b[0] * ta.Getx() + b[1] * tb.Getx() + b[2] * tc.Getx(),
                 b[0] * ta.Gety() + b[1] * tb.Gety() + b[2] * tc.Gety());
}

// Every grid node inside a selected triangle takes the triangle's
// interpolation; a later triangle overwrites an earlier one. A large grid
// is done in bands of rows on several threads, each band going through
// every triangle in order, so every node is written as in one pass.
template <class Grid, class T, class Select>
void IntersectGrid(Grid const &grid, TriangleMesh const &mesh, T const *targets, T *out,
                   float const &tolerance, float const &margin, Select select)
{
  int const numx = grid.GetNumx();
  int const numy = grid.GetNumy();
  auto const rows = [&](int first, int end)
  {
    int hits = 0;
    for (int t = 0; t < mesh.GetNumTriangles(); ++t)
    {
      Triangle const &tri = mesh.GetTriangle(t);
      // A triangle without corners has no place in the plane.
      if (!tri.IsInitialized() || !select(t, tri))
      {
        continue;
      }
      Vector2 lo;
      Vector2 hi;
      tri.GetBoundingBox(lo, hi);
      int i0 = 0;
      int j0 = 0;
      int i1 = -1;
      int j1 = -1;
      grid.FindPointsInside(lo, hi, i0, j0, i1, j1, margin);
      j0 = std::max(j0, first);
      j1 = std::min(j1, end - 1);
      if (j0 > j1)
      {
        continue;
      }
      int v[3];
      mesh.GetTriangleVerticiesInArray(t, v);
      for (int j = j0; j <= j1; ++j)
      {
        float const y = grid.GetPointy(j);
        for (int i = i0; i <= i1; ++i)
        {
          float b[3];
          if (tri.TestInsidedness(Vector2(grid.GetPointx(i), y), tolerance, b))
          {
            out[j * numx + i] = Interpolate(b, v, targets);
            ++hits;
          }
        }
      }
    }
    return hits;
  };
  // Threads only pay for large grids.
  int64_t const nodes = int64_t(std::max(numx, 0)) * int64_t(std::max(numy, 0));
  int const bands = nodes >= (int64_t(1) << 17) ? std::min(numy, 32) : 1;
  std::vector<int> hits(size_t(std::max(bands, 1)), 0);
  if (bands > 1)
  {
    ParallelFor(size_t(bands),
                [&](size_t k)
                {
                  hits[k] = rows(int(int64_t(numy) * int64_t(k) / bands),
                                 int(int64_t(numy) * int64_t(k + 1) / bands));
                });
  }
  else
  {
    hits[0] = rows(0, std::max(numy, 0));
  }
  int total = 0;
  for (int h : hits)
  {
    total += h;
  }
  kvxMessageMacro(<< "Found a total of " << total << " points");
}

bool HasDefinedCorners(int, Triangle const &tri)
{
  return tri.IsCornersInitialized() != 0;
}

// The mask must hold a byte for every triangle.
bool MaskCoversMesh(DataArray<unsigned char> const &mask, TriangleMesh const &mesh)
{
  if (!mask.GetDataPointer() || mesh.GetNumTriangles() < 0 ||
      mask.GetNumElements() < static_cast<unsigned>(mesh.GetNumTriangles()))
  {
    kvxErrorMacro(<< "Triangle mask of " << mask.GetNumElements() << " bytes does not cover "
                  << mesh.GetNumTriangles() << " triangles");
    return false;
  }
  return true;
}

// Intersects only the triangles whose mask byte is 0, with the masked margin.
template <class T>
void IntersectMasked(RectilinearGrid const &grid, TriangleMesh const &mesh,
                     DataArray<unsigned char> const &mask, T const *targets, T *out,
                     float const &tolerance)
{
  if (!MaskCoversMesh(mask, mesh))
  {
    return;
  }
  unsigned char const *m = mask.GetDataPointer();
  IntersectGrid(grid, mesh, targets, out, tolerance, MaskedMargin,
                [m](int t, Triangle const &) { return m[t] == 0; });
}
} // namespace

void RectilinearGridIntersectTriangleMesh::TransformPoint(TriangleMesh const &mesh,
                                                          Vector2 const &p, Vector2 const *targets,
                                                          Vector2 &out, float const &tolerance)
{
  for (int t = 0; t < mesh.GetNumTriangles(); ++t)
  {
    Triangle const &tri = mesh.GetTriangle(t);
    if (!tri.IsInitialized())
    {
      continue;
    }
    Vector2 lo;
    Vector2 hi;
    tri.GetBoundingBox(lo, hi);
    if (!lo.IsInitialized() || !hi.IsInitialized())
    {
      continue;
    }
    if (lo.Getx() <= p.Getx() && p.Getx() <= hi.Getx() && lo.Gety() <= p.Gety() &&
        p.Gety() <= hi.Gety())
    {
      float b[3];
      if (tri.TestInsidedness(p, tolerance, b))
      {
        int v[3];
        mesh.GetTriangleVerticiesInArray(t, v);
        out = Interpolate(b, v, targets);
        return;
      }
    }
  }
}

void RectilinearGridIntersectTriangleMesh::Intersect(RectilinearGrid const &grid,
                                                     TriangleMesh const &mesh,
                                                     Vector2 const *targets, Vector2 *out,
                                                     float const &tolerance)
{
  IntersectGrid(grid, mesh, targets, out, tolerance, tolerance, HasDefinedCorners);
}

void RectilinearGridIntersectTriangleMesh::Intersect(NonUniformRectilinearGrid const &grid,
                                                     TriangleMesh const &mesh,
                                                     Vector2 const *targets, Vector2 *out,
                                                     float const &tolerance)
{
  IntersectGrid(grid, mesh, targets, out, tolerance, tolerance, HasDefinedCorners);
}

void RectilinearGridIntersectTriangleMesh::Intersect(RectilinearGrid const &grid,
                                                     TriangleMesh const &mesh, float const *targets,
                                                     float *out, float const &tolerance)
{
  IntersectGrid(grid, mesh, targets, out, tolerance, tolerance, HasDefinedCorners);
}

void RectilinearGridIntersectTriangleMesh::Intersect(RectilinearGrid const &grid,
                                                     TriangleMesh const &mesh,
                                                     DataArray<unsigned char> const &mask,
                                                     Vector2 const *targets, Vector2 *out,
                                                     float const &tolerance)
{
  IntersectMasked(grid, mesh, mask, targets, out, tolerance);
}

void RectilinearGridIntersectTriangleMesh::Intersect(RectilinearGrid const &grid,
                                                     TriangleMesh const &mesh,
                                                     DataArray<unsigned char> const &mask,
                                                     float const *targets, float *out,
                                                     float const &tolerance)
{
  IntersectMasked(grid, mesh, mask, targets, out, tolerance);
}
} // namespace kvx
