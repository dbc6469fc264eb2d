// The located triangle is the one a scan of the whole mesh in its order
// finds, weights to the last bit: on meshes spread as a projector's pixels
// of a curved screen are (far-off points, thin and unusable triangles) and
// at points on, next to and far from their edges.
#include "kvxCalibrateTriangleLocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
using kvx::calibrate::Point2;
using kvx::calibrate::TriangleLocator;

// Every triangle in mesh order, with the locator's arithmetic.
bool Scan(std::vector<Point2> const &points, std::vector<int> const &triangles, double x, double y,
          TriangleLocator::Hit &hit)
{
  if (!std::isfinite(x) || !std::isfinite(y))
  {
    return false;
  }
  int const n = static_cast<int>(points.size());
  for (size_t t = 0; t + 2 < triangles.size(); t += 3)
  {
    int const *v = &triangles[t];
    bool usable = true;
    for (int k = 0; k < 3; ++k)
    {
      usable = usable && v[k] >= 0 && v[k] < n && points[static_cast<size_t>(v[k])].Defined &&
               std::isfinite(points[static_cast<size_t>(v[k])].X) &&
               std::isfinite(points[static_cast<size_t>(v[k])].Y);
    }
    if (!usable || TriangleLocator::SignedArea(points, triangles, static_cast<int>(t / 3)) == 0.0)
    {
      continue;
    }
    Point2 const &a = points[static_cast<size_t>(v[0])];
    Point2 const &p = points[static_cast<size_t>(v[1])];
    Point2 const &q = points[static_cast<size_t>(v[2])];
    double const ax = p.X - a.X, ay = p.Y - a.Y;
    double const bx = q.X - a.X, by = q.Y - a.Y;
    double const det = ax * by - ay * bx;
    double const px = x - a.X, py = y - a.Y;
    double const w1 = (px * by - py * bx) / det;
    double const w2 = (ax * py - ay * px) / det;
    double const w0 = 1.0 - w1 - w2;
    if (w0 < -1e-9 || w1 < -1e-9 || w2 < -1e-9)
    {
      continue;
    }
    hit.Triangle = static_cast<int>(t / 3);
    hit.Vertex = {{v[0], v[1], v[2]}};
    hit.Weight = {{w0, w1, w2}};
    return true;
  }
  return false;
}

struct Mesh
{
  std::vector<Point2> Points;
  std::vector<int> Triangles;
};

// A grid of n x n points seen in perspective: the last rows run off
// towards the horizon, some points are undefined, a few coincide, and a
// sliver comes first. `scale` shrinks it about the origin.
Mesh Perspective(int const n, double const &scale, std::mt19937 &random)
{
  Mesh m;
  std::uniform_real_distribution<double> jitter(-0.2, 0.2);
  for (int j = 0; j < n; ++j)
  {
    for (int i = 0; i < n; ++i)
    {
      double const depth = 1.0 - 0.999 * j / (n - 1.0);
      Point2 p{(i + jitter(random) - n / 2.0) * 40.0 / depth * scale,
               ((j + jitter(random)) * 30.0 / depth - 100.0) * scale, true};
      if ((i * 7 + j * 3) % 53 == 0)
      {
        p.Defined = false;
      }
      m.Points.push_back(p);
    }
  }
  // Coinciding corners and a sliver: its third corner a hair off the line
  // of the other two.
  m.Points[5] = m.Points[6];
  Point2 const &a = m.Points[static_cast<size_t>(2 * n + 3)];
  Point2 const &b = m.Points[static_cast<size_t>(2 * n + 5)];
  m.Points[static_cast<size_t>(2 * n + 4)] =
      Point2{(a.X + b.X) / 2.0, (a.Y + b.Y) / 2.0 + 1e-7, true};
  m.Triangles = {2 * n + 3, 2 * n + 4, 2 * n + 5};
  for (int j = 0; j + 1 < n; ++j)
  {
    for (int i = 0; i + 1 < n; ++i)
    {
      int const k = j * n + i;
      for (int v : {k, k + 1, k + n + 1, k, k + n + 1, k + n})
      {
        m.Triangles.push_back(v);
      }
    }
  }
  // A large folded-over triangle across everything, late in the order.
  m.Triangles.insert(m.Triangles.end(), {1, n * n - 2, n - 2});
  return m;
}

void ExpectSameAsScan(Mesh const &m, std::vector<Point2> const &queries)
{
  TriangleLocator const at(m.Points, m.Triangles);
  int found = 0;
  for (Point2 const &q : queries)
  {
    TriangleLocator::Hit expected;
    TriangleLocator::Hit hit;
    bool const inside = Scan(m.Points, m.Triangles, q.X, q.Y, expected);
    ASSERT_EQ(at.Find(q.X, q.Y, hit), inside) << q.X << " " << q.Y;
    if (!inside)
    {
      continue;
    }
    ++found;
    ASSERT_EQ(hit.Triangle, expected.Triangle) << q.X << " " << q.Y;
    EXPECT_EQ(hit.Vertex, expected.Vertex);
    EXPECT_EQ(0, std::memcmp(hit.Weight.data(), expected.Weight.data(), sizeof(hit.Weight)));
  }
  EXPECT_GT(found, static_cast<int>(queries.size()) / 4);
}

TEST(TriangleLocator, FindsWhatAScanInMeshOrderFinds)
{
  std::mt19937 random(7);
  // In pixels, and shrunk to where a float's steps are finer than what the
  // edge tolerance accepts beyond a triangle's box; with the sliver (tried
  // for every point) and without it.
  struct Case
  {
    double Scale;
    bool Sliver;
  };
  for (Case const c : {Case{1.0, true}, Case{1e-7, true}, Case{1.0, false}})
  {
    double const scale = c.Scale;
    Mesh m = Perspective(30, scale, random);
    if (!c.Sliver)
    {
      m.Triangles.erase(m.Triangles.begin(), m.Triangles.begin() + 3);
    }
    std::vector<Point2> queries;
    std::uniform_real_distribution<double> x(-2500.0 * scale, 2500.0 * scale);
    std::uniform_real_distribution<double> y(-200.0 * scale, 3000.0 * scale);
    for (int k = 0; k < 5000; ++k)
    {
      queries.push_back(Point2{x(random), y(random), true});
    }
    // The corners and the edges' points themselves, and a hair beside them
    // (in units of the edge), where a point belongs to the first triangle
    // that accepts it.
    std::uniform_real_distribution<double> along(0.0, 1.0);
    for (size_t t = 0; t + 2 < m.Triangles.size(); t += 3)
    {
      Point2 const &a = m.Points[static_cast<size_t>(m.Triangles[t])];
      Point2 const &b = m.Points[static_cast<size_t>(m.Triangles[t + 1])];
      double const f = along(random);
      double const ex = b.X - a.X, ey = b.Y - a.Y;
      for (double d : {0.0, 1e-12, -1e-12, 5e-10, -5e-10, -1e-6})
      {
        queries.push_back(Point2{a.X + d * ex, a.Y - d * ey, true});
        queries.push_back(Point2{a.X - d * ey, a.Y + d * ex, true});
        queries.push_back(Point2{a.X + f * ex - d * ey, a.Y + f * ey + d * ex, true});
      }
    }
    ExpectSameAsScan(m, queries);
  }
}

TEST(TriangleLocator, FindsNothingWithoutUsableTrianglesOrAtNoNumber)
{
  double const nan = std::numeric_limits<double>::quiet_NaN();
  double const inf = std::numeric_limits<double>::infinity();
  TriangleLocator::Hit hit;
  EXPECT_FALSE(TriangleLocator().Find(0.0, 0.0, hit));
  // Undefined, unknown, coinciding and collinear corners.
  std::vector<Point2> const points{
      {0.0, 0.0, true}, {1.0, 0.0, true}, {2.0, 0.0, true}, {0.0, 1.0, false}, {nan, 1.0, true}};
  TriangleLocator const none(points, {0, 1, 2, 0, 1, 3, 0, 1, 4, 0, 0, 1, 0, 1, 9});
  EXPECT_FALSE(none.Find(0.5, 0.0, hit));

  std::vector<Point2> const square{
      {0.0, 0.0, true}, {1.0, 0.0, true}, {1.0, 1.0, true}, {0.0, 1.0, true}};
  TriangleLocator const two(square, {0, 1, 2, 0, 2, 3});
  for (double bad : {nan, inf, -inf})
  {
    EXPECT_FALSE(two.Find(bad, 0.5, hit));
    EXPECT_FALSE(two.Find(0.5, bad, hit));
  }
  // The shared diagonal belongs to the first triangle.
  ASSERT_TRUE(two.Find(0.5, 0.5, hit));
  EXPECT_EQ(hit.Triangle, 0);
  ASSERT_TRUE(two.Find(0.25, 0.75, hit));
  EXPECT_EQ(hit.Triangle, 1);
  EXPECT_DOUBLE_EQ(TriangleLocator::Blend(hit, std::vector<double>{0.0, 1.0, 2.0, 3.0}), 2.0);
}
} // namespace
