#include "kvxTriangleCollection.h"
#include "kvxQuadCollection.h"

#include <gtest/gtest.h>
#include <limits>

namespace
{
unsigned const None = std::numeric_limits<unsigned>::max();

kvx::TriangleCollection::Corners Tri(kvx::Vector2 a, kvx::Vector2 b, kvx::Vector2 c)
{
  kvx::TriangleCollection::Corners t;
  t[0] = a;
  t[1] = b;
  t[2] = c;
  return t;
}

kvx::QuadCollection::Corners Quad(kvx::Vector2 a, kvx::Vector2 b, kvx::Vector2 c, kvx::Vector2 d)
{
  kvx::QuadCollection::Corners q;
  q[0] = a;
  q[1] = b;
  q[2] = c;
  q[3] = d;
  return q;
}
} // namespace

TEST(TriangleCollection, FindPrefersTheFirstHolderThenTheLastCandidate)
{
  // Two triangles of the unit square, sharing the diagonal (1,0)-(0,1), and
  // a third far away.
  kvx::TriangleCollection tris(3);
  tris.Set(0, Tri({0, 0}, {1, 0}, {0, 1}));
  tris.Set(1, Tri({1, 0}, {1, 1}, {0, 1}));
  tris.Set(2, Tri({10, 10}, {11, 10}, {10, 11}));
  struct Case
  {
    kvx::Vector2 p;
    double tolerance;
    unsigned found;
  };
  Case const cases[] = {
      {{0.25f, 0.25f}, 0.0, 0},  {{0.75f, 0.75f}, 0.0, 1},
      {{0.5f, 0.5f}, 0.0, 0},                                 // on the shared edge: the first
      {{10.2f, 10.2f}, 0.0, 2},  {{0.5f, -0.01f}, 0.0, None}, // just below both
      {{0.5f, -0.01f}, 1.0, 1}, // within the tolerance of both: the later
      {{5.0f, 5.0f}, 0.0, None},
  };
  for (Case const &c : cases)
  {
    EXPECT_EQ(tris.Find(c.p, c.tolerance), c.found) << c.p << " tol " << c.tolerance;
  }
}

TEST(TriangleCollection, ResizeAddsUndefinedTrianglesAndCopiesByValue)
{
  kvx::TriangleCollection tris;
  EXPECT_EQ(tris.Size(), 0u);
  tris.Resize(2);
  EXPECT_EQ(tris.Size(), 2u);
  EXPECT_EQ(tris.Get(1)[2], kvx::Vector2(-5.0f, -5.0f));
  tris.Set(0, Tri({0, 0}, {1, 0}, {0, 1}));
  tris.Set(0, tris.Get(0));
  EXPECT_EQ(tris.Get(0)[1], kvx::Vector2(1, 0));

  kvx::TriangleCollection copy = tris;
  tris.Set(0, Tri({5, 5}, {6, 5}, {5, 6}));
  EXPECT_EQ(copy.Get(0)[0], kvx::Vector2(0, 0));
}

TEST(QuadCollection, FindUsesBoxesAndBothTriangles)
{
  kvx::QuadCollection quads(3);
  // Cell corner order: low-low, high-low, low-high, high-high.
  quads.Set(0, Quad({0, 0}, {2, 0}, {0, 2}, {2, 2}));
  quads.Set(1, Quad({2, 0}, {4, 0}, {2, 2}, {4, 2}));
  // Quadrilateral 2 stays undefined and is skipped.
  struct Case
  {
    kvx::Vector2 p;
    double tolerance;
    unsigned found;
  };
  Case const cases[] = {
      {{0.5f, 0.5f}, 0.0, 0},                            // first triangle of quad 0
      {{1.5f, 1.5f}, 0.0, 0},                            // second triangle of quad 0
      {{3.0f, 1.0f}, 0.0, 1},    {{2.0f, 1.0f}, 0.0, 0}, // shared side: the first
      {{5.0f, 1.0f}, 0.5, None},                         // outside every box
      {{1.0f, -0.01f}, 0.1, 0},  {{-5.0f, -5.0f}, 0.0, None},
  };
  for (Case const &c : cases)
  {
    EXPECT_EQ(quads.Find(c.p, c.tolerance), c.found) << c.p << " tol " << c.tolerance;
  }
  EXPECT_EQ(quads.Size(), 3u);
  EXPECT_EQ(quads.Get(1)[3], kvx::Vector2(4, 2));
}
