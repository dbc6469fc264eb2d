#include "kvxSubdivideMesh.h"
#include "kvxSmartPointer.h"
#include "kvxTestTriangleMesh.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using kvx::MakeNew;
using kvx::Vector2;
using kvx::testing::MakeTriangleMesh;

std::pair<int, int> Subdivide(kvx::TriangleMesh *mesh, int n)
{
  auto s = MakeNew<kvx::SubdivideMesh>();
  s->SetInputTriangleMesh(mesh);
  s->SetNumSubdivide(n);
  EXPECT_EQ(s->Update(), 0);
  kvx::TriangleMesh const *out = s->GetOutputTriangleMesh();
  EXPECT_NEAR(out->TotalSignedArea(), mesh->TotalSignedArea(), 1e-6);
  return {out->GetNumPoints(), out->GetNumTriangles()};
}
} // namespace

TEST(SubdivideMesh, ATriangleGivesSixOrFifteenPoints)
{
  auto one = MakeTriangleMesh({{0, 0}, {1, 0}, {0, 1}}, {0, 1, 2});
  struct Case
  {
    int n;
    int points;
    int triangles;
  } const cases[] = {{-1, 6, 4}, {0, 6, 4}, {1, 6, 4}, {2, 15, 16}, {3, 45, 64}};
  for (Case const &c : cases)
  {
    EXPECT_EQ(Subdivide(one, c.n), std::make_pair(c.points, c.triangles)) << c.n;
  }
}

TEST(SubdivideMesh, MidpointsFollowTheInputPointsInTheOrderTheyAreMade)
{
  auto one = MakeTriangleMesh({{0, 0}, {4, 0}, {0, 4}}, {0, 1, 2});
  auto s = MakeNew<kvx::SubdivideMesh>();
  s->SetInputTriangleMesh(one);
  ASSERT_EQ(s->Update(), 0);
  kvx::TriangleMesh const *out = s->GetOutputTriangleMesh();
  // First-third, third-second, first-second edge.
  EXPECT_EQ(out->GetPoint(3), Vector2(0, 2));
  EXPECT_EQ(out->GetPoint(4), Vector2(2, 2));
  EXPECT_EQ(out->GetPoint(5), Vector2(2, 0));
  int v[3];
  out->GetTriangleVerticiesInArray(0, v);
  EXPECT_EQ(std::vector<int>(v, v + 3), (std::vector<int>{0, 5, 3}));
  out->GetTriangleVerticiesInArray(3, v);
  EXPECT_EQ(std::vector<int>(v, v + 3), (std::vector<int>{3, 4, 2}));
}

TEST(SubdivideMesh, NeighboursShareTheMidpointOfTheirEdge)
{
  auto two = MakeTriangleMesh({{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {0, 1, 3, 0, 3, 2});
  EXPECT_EQ(Subdivide(two, 1), std::make_pair(9, 8));
  // A second Update on the same object starts afresh.
  auto s = MakeNew<kvx::SubdivideMesh>();
  s->SetInputTriangleMesh(two);
  ASSERT_EQ(s->Update(), 0);
  ASSERT_EQ(s->Update(), 0);
  EXPECT_EQ(s->GetOutputTriangleMesh()->GetNumPoints(), 9);
  EXPECT_EQ(MakeNew<kvx::SubdivideMesh>()->Update(), kvx::KVX_INVALID_PARAMETERS);
}
