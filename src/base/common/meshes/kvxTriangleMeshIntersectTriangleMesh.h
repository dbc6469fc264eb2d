// kvx::TriangleMeshIntersectTriangleMesh carries values from a source
// triangle mesh onto a set of query points (the points of a second mesh, or
// a plain array): each query point inside a source triangle gets the
// barycentric interpolation of the targets at that triangle's corners.
//
// The caller fills out with the undefined point (-5, -5) first; only such
// entries are written, each at most once, so the first triangle in mesh
// order wins.
//
//   kvx::TriangleMeshIntersectTriangleMesh::Intersect(*query, *source, targets, out, 0.001f);
#ifndef kvxTriangleMeshIntersectTriangleMesh_h
#define kvxTriangleMeshIntersectTriangleMesh_h

#include "kvxObject.h"

namespace kvx
{
class Vector2;
class TriangleMesh;

class TriangleMeshIntersectTriangleMesh : public Object
{
public:
  kvxTypeMacro(TriangleMeshIntersectTriangleMesh, Object);

  // The query points are the points of `query`.
  static void Intersect(TriangleMesh const &query, TriangleMesh const &source,
                        Vector2 const *targets, Vector2 *out, float const &tolerance);
  static void Intersect(TriangleMesh const &source, Vector2 const *targets, Vector2 const *points,
                        int const &count, Vector2 *out, float const &tolerance);

protected:
  TriangleMeshIntersectTriangleMesh() = default;
  ~TriangleMeshIntersectTriangleMesh() override = default;

  kvxNoCopyMacro(TriangleMeshIntersectTriangleMesh);
};
} // namespace kvx

#endif
