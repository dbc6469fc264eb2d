// kvx::RectilinearGridIntersectTriangleMesh carries values from a triangle
// mesh onto the nodes of a rectilinear grid: every node inside a triangle
// gets the barycentric interpolation of the values (targets) given at the
// triangle's corners. Out holds one entry per node in row order
// (node (i, j) at j*numx + i); a node outside every triangle keeps its old
// value, and a node inside several triangles takes the last one's value.
//
//   kvx::RectilinearGridIntersectTriangleMesh::Intersect(*grid, *mesh, targets, out, 0.001f);
//
// Only static operations; targets has one entry per mesh point.
#ifndef kvxRectilinearGridIntersectTriangleMesh_h
#define kvxRectilinearGridIntersectTriangleMesh_h

#include "kvxObject.h"

namespace kvx
{
class Vector2;
class TriangleMesh;
class RectilinearGrid;
class NonUniformRectilinearGrid;
template <class T> class DataArray;

class RectilinearGridIntersectTriangleMesh : public Object
{
public:
  kvxTypeMacro(RectilinearGridIntersectTriangleMesh, Object);

  // out becomes the interpolation at p in the first triangle holding it;
  // unchanged when none does.
  static void TransformPoint(TriangleMesh const &mesh, Vector2 const &p, Vector2 const *targets,
                             Vector2 &out, float const &tolerance);

  // All triangles with defined corners; box margin `tolerance` grid steps.
  static void Intersect(RectilinearGrid const &grid, TriangleMesh const &mesh,
                        Vector2 const *targets, Vector2 *out, float const &tolerance);
  static void Intersect(NonUniformRectilinearGrid const &grid, TriangleMesh const &mesh,
                        Vector2 const *targets, Vector2 *out, float const &tolerance);
  static void Intersect(RectilinearGrid const &grid, TriangleMesh const &mesh, float const *targets,
                        float *out, float const &tolerance);
  // The triangles whose mask byte is 0 (one byte per triangle); box margin
  // 0.05 grid steps.
  static void Intersect(RectilinearGrid const &grid, TriangleMesh const &mesh,
                        DataArray<unsigned char> const &mask, Vector2 const *targets, Vector2 *out,
                        float const &tolerance);
  static void Intersect(RectilinearGrid const &grid, TriangleMesh const &mesh,
                        DataArray<unsigned char> const &mask, float const *targets, float *out,
                        float const &tolerance);

protected:
  RectilinearGridIntersectTriangleMesh() = default;
  ~RectilinearGridIntersectTriangleMesh() override = default;

  kvxNoCopyMacro(RectilinearGridIntersectTriangleMesh);
};
} // namespace kvx

#endif
