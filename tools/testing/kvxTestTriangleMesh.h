// A triangle mesh for the mesh tests, built from its points and the corner indices of its
// triangles, three a triangle.
#ifndef kvxTestTriangleMesh_h
#define kvxTestTriangleMesh_h

#include "kvxSmartPointer.h"
#include "kvxTriangleMesh.h"
#include "kvxVector2.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvx
{
namespace testing
{
inline SmartPointer<TriangleMesh> MakeTriangleMesh(std::vector<Vector2> const &points,
                                                   std::vector<int> const &corners)
{
  auto mesh = MakeNew<TriangleMesh>();
  mesh->SetNumPoints(static_cast<int>(points.size()));
  mesh->SetNumTriangles(static_cast<int>(corners.size() / 3));
  EXPECT_EQ(mesh->Allocate(), 0);
  for (size_t i = 0; i < points.size(); ++i)
  {
    mesh->SetPoint(static_cast<int>(i)) = points[i];
  }
  for (size_t t = 0; t < corners.size() / 3; ++t)
  {
    mesh->AddTriangle(static_cast<int>(t), corners[3 * t], corners[3 * t + 1], corners[3 * t + 2]);
  }
  return mesh;
}
} // namespace testing
} // namespace kvx

#endif
