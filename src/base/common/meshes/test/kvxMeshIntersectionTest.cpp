#include "kvxDataArray.h"
#include "kvxNonUniformRectilinearGrid.h"
#include "kvxRectilinearGrid.h"
#include "kvxRectilinearGridIntersectTriangleMesh.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxTriangle.h"
#include "kvxTriangleMesh.h"
#include "kvxTriangleMeshIntersectTriangleMesh.h"
#include "kvxVector2.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
typedef kvx::RectilinearGridIntersectTriangleMesh GridIntersect;
typedef kvx::TriangleMeshIntersectTriangleMesh MeshIntersect;
typedef kvx::SmartPointer<kvx::TriangleMesh> MeshPointer;

MeshPointer MakeMesh(std::vector<kvx::Vector2> const &points,
                     std::vector<std::array<int, 3>> const &triangles)
{
  MeshPointer m = MeshPointer::Take(kvx::TriangleMesh::New());
  m->SetNumPoints(static_cast<int>(points.size()));
  m->SetNumTriangles(static_cast<int>(triangles.size()));
  m->Allocate();
  for (size_t i = 0; i < points.size(); ++i)
  {
    m->SetPoint(static_cast<int>(i)) = points[i];
  }
  for (size_t t = 0; t < triangles.size(); ++t)
  {
    m->AddTriangle(static_cast<int>(t), triangles[t][0], triangles[t][1], triangles[t][2]);
  }
  return m;
}

// The unit square as two triangles sharing the diagonal 1-2.
MeshPointer MakeSquare()
{
  return MakeMesh({{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {{0, 1, 2}, {3, 2, 1}});
}

// An affine map: interpolation in any triangle reproduces it.
kvx::Vector2 Affine(kvx::Vector2 const &p)
{
  return kvx::Vector2(2.0f * p.Getx() + 1.0f, 3.0f * p.Gety() - 1.0f);
}

std::vector<kvx::Vector2> Targets(kvx::TriangleMesh const &m)
{
  std::vector<kvx::Vector2> t;
  for (int i = 0; i < m.GetNumPoints(); ++i)
  {
    t.push_back(Affine(m.GetPoint(i)));
  }
  return t;
}

kvx::SmartPointer<kvx::RectilinearGrid> MakeGrid(float x0, float y0, float step, int n)
{
  auto g = kvx::SmartPointer<kvx::RectilinearGrid>::Take(kvx::RectilinearGrid::New());
  g->SetOffsetx(x0);
  g->SetOffsety(y0);
  g->SetSpacex(step);
  g->SetSpacey(step);
  g->SetNumx(n);
  g->SetNumy(n);
  return g;
}

// Two copies of one triangle (points 0-2 and 3-5) with different targets.
MeshPointer MakeOverlapping()
{
  return MakeMesh({{0, 0}, {2, 0}, {0, 2}, {0, 0}, {2, 0}, {0, 2}}, {{0, 1, 2}, {3, 4, 5}});
}
std::vector<kvx::Vector2> const OverlapTargets = {{1, 1}, {1, 1}, {1, 1}, {9, 9}, {9, 9}, {9, 9}};
} // namespace

TEST(RectilinearGridIntersectTriangleMesh, UniformGridTakesTheInterpolation)
{
  kvx::testing::LogCapture log;
  MeshPointer mesh = MakeSquare();
  std::vector<kvx::Vector2> const targets = Targets(*mesh);
  // Nodes at -0.25 ... 1.25 in steps of 0.25: the outer ring lies outside.
  auto grid = MakeGrid(-0.25f, -0.25f, 0.25f, 7);
  std::vector<kvx::Vector2> out(49);
  GridIntersect::Intersect(*grid, *mesh, targets.data(), out.data(), 1e-4f);
  for (int j = 0; j < 7; ++j)
  {
    for (int i = 0; i < 7; ++i)
    {
      kvx::Vector2 const node(grid->GetPointx(i), grid->GetPointy(j));
      kvx::Vector2 const &o = out[j * 7 + i];
      bool const inside = i >= 1 && i <= 5 && j >= 1 && j <= 5;
      if (inside)
      {
        EXPECT_NEAR(o.Getx(), Affine(node).Getx(), 1e-5f) << i << " " << j;
        EXPECT_NEAR(o.Gety(), Affine(node).Gety(), 1e-5f) << i << " " << j;
      }
      else
      {
        EXPECT_EQ(o, kvx::Vector2()) << "outside nodes keep their value " << i << " " << j;
      }
    }
  }
  // 25 nodes, the 5 on the shared diagonal counted twice.
  EXPECT_TRUE(log.Contains("Found a total of 30 points")) << log.Text();
}

TEST(RectilinearGridIntersectTriangleMesh, LaterTriangleWinsInGridsFirstInMeshes)
{
  MeshPointer mesh = MakeOverlapping();
  auto grid = MakeGrid(0.5f, 0.5f, 1.0f, 1); // the single node (0.5, 0.5)
  kvx::Vector2 gridOut;
  GridIntersect::Intersect(*grid, *mesh, OverlapTargets.data(), &gridOut, 0.0f);
  EXPECT_EQ(gridOut, kvx::Vector2(9, 9));

  kvx::Vector2 const query(0.5f, 0.5f);
  kvx::Vector2 meshOut;
  MeshIntersect::Intersect(*mesh, OverlapTargets.data(), &query, 1, &meshOut, 0.0f);
  EXPECT_EQ(meshOut, kvx::Vector2(1, 1));

  kvx::Vector2 transformed;
  GridIntersect::TransformPoint(*mesh, query, OverlapTargets.data(), transformed, 0.0f);
  EXPECT_EQ(transformed, kvx::Vector2(1, 1)) << "TransformPoint stops at the first";
}

// A grid large enough to be done in bands of rows on several threads: every
// node inside still takes the later triangle, nodes outside keep their
// value, and the hits are counted once.
TEST(RectilinearGridIntersectTriangleMesh, LargeGridsInBandsAreAsOnePass)
{
  kvx::testing::LogCapture log;
  MeshPointer mesh = MakeOverlapping();
  int const n = 400; // 160,000 nodes over 0 ... 2
  auto grid = MakeGrid(0.0025f, 0.0025f, 0.005f, n);
  std::vector<kvx::Vector2> out(size_t(n) * n);
  GridIntersect::Intersect(*grid, *mesh, OverlapTargets.data(), out.data(), 0.0f);
  int inside = 0;
  for (int j = 0; j < n; ++j)
  {
    for (int i = 0; i < n; ++i)
    {
      float b[3];
      bool const in = mesh->GetTriangle(0).TestInsidedness(
                          kvx::Vector2(grid->GetPointx(i), grid->GetPointy(j)), 0.0f, b) != 0;
      inside += in ? 1 : 0;
      kvx::Vector2 const &o = out[size_t(j) * n + i];
      if (in)
      {
        ASSERT_NEAR(o.Getx(), 9.0f, 1e-4f) << i << " " << j;
        ASSERT_NEAR(o.Gety(), 9.0f, 1e-4f) << i << " " << j;
      }
      else
      {
        ASSERT_EQ(o, kvx::Vector2()) << i << " " << j;
      }
    }
  }
  EXPECT_GT(inside, n * n / 3);
  EXPECT_TRUE(log.Contains("Found a total of " + std::to_string(2 * inside) + " points"))
      << log.Text();
}

TEST(RectilinearGridIntersectTriangleMesh, ScalarAndNonUniformVariants)
{
  MeshPointer mesh = MakeSquare();
  std::vector<float> const values = {0.0f, 1.0f, 2.0f, 3.0f}; // x + 2y at the corners
  auto grid = MakeGrid(0.0f, 0.0f, 0.5f, 3);
  std::vector<float> out(9, -1.0f);
  GridIntersect::Intersect(*grid, *mesh, values.data(), out.data(), 1e-4f);
  for (int j = 0; j < 3; ++j)
  {
    for (int i = 0; i < 3; ++i)
    {
      EXPECT_NEAR(out[j * 3 + i], 0.5f * i + 1.0f * j, 1e-5f) << i << " " << j;
    }
  }

  auto nonUniform = kvx::SmartPointer<kvx::NonUniformRectilinearGrid>::Take(
      kvx::NonUniformRectilinearGrid::New());
  nonUniform->CreateXCoord(3, 0.0f, 0.4f); // 0, 0.4, 0.8
  nonUniform->CreateYCoord(2, 0.1f, 0.8f); // 0.1, 0.9
  std::vector<kvx::Vector2> const targets = Targets(*mesh);
  std::vector<kvx::Vector2> points(6);
  GridIntersect::Intersect(*nonUniform, *mesh, targets.data(), points.data(), 0.01f);
  EXPECT_NEAR(points[1].Getx(), Affine({0.4f, 0.1f}).Getx(), 1e-5f);
  EXPECT_NEAR(points[5].Gety(), Affine({0.8f, 0.9f}).Gety(), 1e-5f);
}

TEST(RectilinearGridIntersectTriangleMesh, MaskSelectsTriangles)
{
  kvx::testing::LogCapture log;
  // Triangle 0 has an undefined corner; triangle 1 is ordinary.
  MeshPointer mesh = MakeMesh({{1, 0}, {0, 1}, {-5, -5}, {1, 1}}, {{0, 1, 2}, {3, 1, 0}});
  std::vector<float> const values = {1.0f, 2.0f, 3.0f, 4.0f};
  auto grid = MakeGrid(0.0f, 0.0f, 0.5f, 3);
  auto mask =
      kvx::SmartPointer<kvx::DataArray<unsigned char>>::Take(kvx::DataArray<unsigned char>::New());
  mask->SetNumElements(2);
  mask->Allocate();
  mask->GetDataPointer()[0] = 0;
  mask->GetDataPointer()[1] = 1;

  // Unmasked: the triangle with the undefined corner is skipped.
  std::vector<float> out(9, -1.0f);
  GridIntersect::Intersect(*grid, *mesh, values.data(), out.data(), 1e-4f);
  EXPECT_EQ(out[0], -1.0f) << "node (0, 0) lies only in triangle 0";
  EXPECT_NEAR(out[8], 4.0f, 1e-5f) << "node (1, 1) is corner 3";

  // Masked: triangle 0 is used (its box is that of its defined corners),
  // triangle 1 is masked out.
  std::fill(out.begin(), out.end(), -1.0f);
  GridIntersect::Intersect(*grid, *mesh, *mask, values.data(), out.data(), 1e-4f);
  EXPECT_NE(out[0], -1.0f);
  EXPECT_EQ(out[8], -1.0f);

  // A mask shorter than the triangle list is refused.
  mask->Deallocate();
  mask->SetNumElements(1);
  mask->Allocate();
  std::fill(out.begin(), out.end(), -1.0f);
  GridIntersect::Intersect(*grid, *mesh, *mask, values.data(), out.data(), 1e-4f);
  EXPECT_EQ(out[0], -1.0f);
  EXPECT_TRUE(log.Contains("does not cover 2 triangles"));
}

TEST(RectilinearGridIntersectTriangleMesh, TransformPointOutsideLeavesOutUnchanged)
{
  MeshPointer mesh = MakeSquare();
  std::vector<kvx::Vector2> const targets = Targets(*mesh);
  kvx::Vector2 out(123.0f, 456.0f);
  GridIntersect::TransformPoint(*mesh, kvx::Vector2(1.5f, 0.5f), targets.data(), out, 0.1f);
  EXPECT_EQ(out, kvx::Vector2(123.0f, 456.0f));
  GridIntersect::TransformPoint(*mesh, kvx::Vector2(0.25f, 0.5f), targets.data(), out, 0.0f);
  EXPECT_NEAR(out.Getx(), 1.5f, 1e-6f);
  EXPECT_NEAR(out.Gety(), 0.5f, 1e-6f);
}

TEST(TriangleMeshIntersectTriangleMesh, QueryMeshPointsTakeTheInterpolation)
{
  kvx::testing::LogCapture log;
  MeshPointer source = MakeSquare();
  std::vector<kvx::Vector2> const targets = Targets(*source);
  // Ten query points: seven inside, two outside, one already written.
  std::vector<kvx::Vector2> points = {{0.1f, 0.1f}, {0.9f, 0.9f}, {0.5f, 0.5f}, {0.3f, 0.6f},
                                      {1.0f, 0.0f}, {2.0f, 2.0f}, {0.2f, 0.9f}, {-0.5f, 0.5f},
                                      {0.7f, 0.2f}, {0.4f, 0.4f}};
  MeshPointer query = MakeMesh(points, {});
  std::vector<kvx::Vector2> out(points.size());
  out[9] = kvx::Vector2(7.0f, 7.0f);
  MeshIntersect::Intersect(*query, *source, targets.data(), out.data(), 1e-4f);
  for (size_t k = 0; k < points.size(); ++k)
  {
    if (k == 5 || k == 7)
    {
      EXPECT_EQ(out[k], kvx::Vector2()) << k;
    }
    else if (k == 9)
    {
      EXPECT_EQ(out[k], kvx::Vector2(7.0f, 7.0f)) << "never overwritten";
    }
    else
    {
      EXPECT_NEAR(out[k].Getx(), Affine(points[k]).Getx(), 1e-5f) << k;
      EXPECT_NEAR(out[k].Gety(), Affine(points[k]).Gety(), 1e-5f) << k;
    }
  }
  EXPECT_TRUE(log.Contains("Found a total of 7 points out of10")) << log.Text();
}

TEST(TriangleMeshIntersectTriangleMesh, FarAwayQueriesChangeNothingAScanFinds)
{
  kvx::testing::LogCapture log;
  // A bent 12 x 12 grid of points, two triangles a cell, one of them
  // repeated at the end with other targets so the first one must win.
  std::vector<kvx::Vector2> points;
  int const n = 12;
  for (int j = 0; j < n; ++j)
  {
    for (int i = 0; i < n; ++i)
    {
      points.emplace_back(100.0f + 7.0f * i + 0.3f * j * j, 50.0f + 5.0f * j + 0.2f * i * i);
    }
  }
  std::vector<std::array<int, 3>> triangles;
  for (int j = 0; j + 1 < n; ++j)
  {
    for (int i = 0; i + 1 < n; ++i)
    {
      int const a = j * n + i;
      triangles.push_back({a, a + 1, a + n});
      triangles.push_back({a + n + 1, a + n, a + 1});
    }
  }
  triangles.push_back(triangles[40]);
  MeshPointer source = MakeMesh(points, triangles);
  std::vector<kvx::Vector2> targets;
  for (int k = 0; k < source->GetNumPoints(); ++k)
  {
    targets.push_back(Affine(source->GetPoint(k)));
  }
  // Queries over and around the mesh, the mesh's own points, undefined
  // points and points very far away (which stretched the locator's cells).
  std::vector<kvx::Vector2> queries;
  unsigned state = 12345u;
  auto next = [&state]()
  {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  };
  for (int k = 0; k < 3000; ++k)
  {
    queries.emplace_back(80.0f + 140.0f * next(), 30.0f + 120.0f * next());
  }
  queries.insert(queries.end(), points.begin(), points.end());
  for (int k = 0; k < 50; ++k)
  {
    queries.emplace_back(-1e30f, -1e30f);
    queries.emplace_back(1e30f, 3e29f);
    queries.emplace_back();
  }
  float const tolerance = 0.0005f;
  std::vector<kvx::Vector2> out(queries.size());
  out[7] = kvx::Vector2(7.0f, 7.0f);
  std::vector<kvx::Vector2> expected = out;
  int hits = 0;
  for (size_t q = 0; q < queries.size(); ++q)
  {
    for (int t = 0; t < source->GetNumTriangles() && !expected[q].IsInitialized(); ++t)
    {
      kvx::Triangle const &tri = source->GetTriangle(t);
      kvx::Vector2 lo;
      kvx::Vector2 hi;
      tri.GetBoundingBox(lo, hi);
      kvx::Vector2 const m(tolerance, tolerance);
      kvx::Vector2 const a = lo - m;
      kvx::Vector2 const b = hi + m;
      kvx::Vector2 const &p = queries[q];
      float w[3];
      if (p.IsInitialized() && a.Getx() <= p.Getx() && p.Getx() <= b.Getx() &&
          a.Gety() <= p.Gety() && p.Gety() <= b.Gety() && tri.TestInsidedness(p, tolerance, w))
      {
        int v[3];
        source->GetTriangleVerticiesInArray(t, v);
        expected[q].Set2Vec(w[0] * targets[v[0]].Getx() + w[1] * targets[v[1]].Getx() +
                                w[2] * targets[v[2]].Getx(),
                            w[0] * targets[v[0]].Gety() + w[1] * targets[v[1]].Gety() +
                                w[2] * targets[v[2]].Gety());
        ++hits;
      }
    }
  }
  ASSERT_GT(hits, 500);
  MeshIntersect::Intersect(*source, targets.data(), queries.data(),
                           static_cast<int>(queries.size()), out.data(), tolerance);
  for (size_t q = 0; q < queries.size(); ++q)
  {
    ASSERT_EQ(std::memcmp(&out[q], &expected[q], sizeof(kvx::Vector2)), 0) << q;
  }
  EXPECT_TRUE(log.Contains("Found a total of " + std::to_string(hits) + " points out of" +
                           std::to_string(queries.size())))
      << log.Text();
}
