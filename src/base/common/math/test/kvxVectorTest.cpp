#include "kvxVector2.h"
#include "kvxVector3.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <sstream>

TEST(Vector2, UndefinedOnlyWhenBothAreMinusFive)
{
  EXPECT_EQ(kvx::Vector2().IsInitialized(), 0);
  EXPECT_EQ(kvx::Vector2(-5, 3).IsInitialized(), 1);
  EXPECT_EQ(kvx::Vector2(3, -5).IsInitialized(), 1);
  EXPECT_EQ(kvx::Vector2(-5, -5).IsInitialized(), 0);
  kvx::Vector2 p(1, 2);
  p.Set2Vec(-5, -5);
  EXPECT_EQ(p.IsInitialized(), 0);
}

TEST(Vector2, ArithmeticIsCoordinateWise)
{
  kvx::Vector2 const a(1, 2);
  kvx::Vector2 const b(4, 8);
  EXPECT_TRUE(a + b == kvx::Vector2(5, 10));
  EXPECT_TRUE(b - a == kvx::Vector2(3, 6));
  EXPECT_TRUE(a * 2.0f == kvx::Vector2(2, 4));
  EXPECT_TRUE(b / a == kvx::Vector2(4, 4));
  kvx::Vector2 c = a;
  c *= b;
  EXPECT_TRUE(c == kvx::Vector2(4, 16));
  c /= b;
  EXPECT_TRUE(c == a);
  c *= 3.0f;
  EXPECT_TRUE(c == kvx::Vector2(3, 6));
  EXPECT_TRUE(c != a);
  EXPECT_FLOAT_EQ(a.Dot(b), 20.0f);
  EXPECT_FLOAT_EQ(a.DistanceSquared(b), 45.0f);
  EXPECT_FLOAT_EQ(a.MagnitudeSquared(), 5.0f);
  EXPECT_NEAR(kvx::Vector2(1, 0).NormalizedDot(kvx::Vector2(3, 3)), std::sqrt(0.5), 1e-6);
  c.Setx() = 7;
  EXPECT_FLOAT_EQ(c.Getx(), 7.0f);
}

TEST(Vector2, NormalizeGivesUnitLength)
{
  kvx::Vector2 v(3, 4);
  v.Normalize();
  EXPECT_FLOAT_EQ(v.Getx(), 0.6f);
  EXPECT_FLOAT_EQ(v.Gety(), 0.8f);
}

TEST(Vector2, ApproximateEqualsIsStrict)
{
  kvx::Vector2 const a(0, 0);
  kvx::Vector2 const b(0.5f, 0);
  EXPECT_FALSE(a.ApproximateEqualsLINF(b, 0.5f));
  EXPECT_TRUE(a.ApproximateEqualsLINF(b, 0.50001f));
  EXPECT_FALSE(a.ApproximateEqualsLINF(kvx::Vector2(NAN, 0), 1.0f));
}

TEST(Vector2, BoundingBoxSkipsUndefinedPoints)
{
  kvx::Vector2 const pts[] = {kvx::Vector2(), kvx::Vector2(2, 3), kvx::Vector2(-1, 7)};
  kvx::Vector2 min;
  kvx::Vector2 max;
  kvx::Vector2::GetBoundingBox(pts, 3, min, max);
  EXPECT_TRUE(min == kvx::Vector2(-1, 3));
  EXPECT_TRUE(max == kvx::Vector2(2, 7));
  kvx::Vector2 const none[] = {kvx::Vector2(), kvx::Vector2()};
  kvx::Vector2::GetBoundingBox(none, 2, min, max);
  EXPECT_EQ(min.IsInitialized(), 0);
  EXPECT_EQ(max.IsInitialized(), 0);
}

TEST(Vector2, StreamsRoundTrip)
{
  std::ostringstream os;
  os << kvx::Vector2(1.5f, -2);
  EXPECT_EQ(os.str(), "1.5 -2");
  std::istringstream is("3.25 4\n");
  kvx::Vector2 v;
  is >> v;
  EXPECT_TRUE(v == kvx::Vector2(3.25f, 4));
}

TEST(Vector3, UndefinedSentinelAndPrinting)
{
  kvx::Vector3 const u;
  EXPECT_EQ(u.IsInitialized(), 0);
  EXPECT_EQ(kvx::Vector3(-7.777, -7.777, 0).IsInitialized(), 1);
  std::ostringstream os;
  os << u;
  EXPECT_EQ(os.str(), "-7.777 -7.777 -7.777");
  std::istringstream is("1 2.5 -3");
  kvx::Vector3 v;
  is >> v;
  EXPECT_TRUE(v == kvx::Vector3(1, 2.5, -3));
}

TEST(Vector3, CrossDeterminantAndTripleProducts)
{
  kvx::Vector3 const x(1, 0, 0);
  kvx::Vector3 const y(0, 1, 0);
  kvx::Vector3 const z(0, 0, 1);
  EXPECT_TRUE(x.Cross(y) == z);
  EXPECT_TRUE(y.Cross(x) == z * -1.0);
  EXPECT_DOUBLE_EQ(kvx::Vector3::Det3by3(x, y, z), 1.0);
  EXPECT_DOUBLE_EQ(x.ScalarTripleProduct(y, z), 1.0);
  kvx::Vector3 const o(5, 5, 5);
  EXPECT_DOUBLE_EQ((x + o).ScalarTripleProductShiftOrigin(y + o, z + o, o), 1.0);
  kvx::Vector3 c = x;
  c.CrossEquals(y);
  EXPECT_TRUE(c == z);
}

TEST(Vector3, ArithmeticAndLengths)
{
  kvx::Vector3 const a(1, 2, 3);
  kvx::Vector3 const b(2, 4, 6);
  EXPECT_TRUE(a + a == b);
  EXPECT_TRUE(b - a == a);
  EXPECT_TRUE(b / 2.0 == a);
  EXPECT_TRUE(b / a == kvx::Vector3(2, 2, 2));
  EXPECT_DOUBLE_EQ(a.Dot(b), 28.0);
  EXPECT_DOUBLE_EQ(a.DistanceSquared(b), 14.0);
  EXPECT_DOUBLE_EQ(a.NormalizedDot(b), 1.0);
  kvx::Vector3 n(0, 3, 4);
  n.Normalize();
  EXPECT_DOUBLE_EQ(n.Getz(), 0.8);
  kvx::Vector3 s = a;
  s /= 2.0;
  s *= 4.0;
  EXPECT_TRUE(s == b);
  s -= a;
  EXPECT_TRUE(s == a);
  EXPECT_TRUE(a.ApproximateEqualsLINF(kvx::Vector3(1.4, 2, 3), 0.5f));
  EXPECT_FALSE(a.ApproximateEqualsLINF(kvx::Vector3(1.5, 2, 3), 0.5f));
}

TEST(Vector3, AngleBetween)
{
  EXPECT_DOUBLE_EQ(kvx::Vector3(1, 0, 0).AngleBetween(kvx::Vector3(0, 2, 0)), std::numbers::pi / 2);
  // Parallel and opposite vectors whose rounded cosine passes 1 in size
  // still give 0 and pi, not NaN.
  kvx::Vector3 const v(0.1, 0.7, 0.3);
  EXPECT_EQ(v.AngleBetween(v * 3.0), 0.0);
  EXPECT_DOUBLE_EQ(v.AngleBetween(v * -3.0), std::numbers::pi);
  for (int i = 1; i < 200; ++i)
  {
    kvx::Vector3 const w(0.1 * i, 0.37 * i, 0.011 * i);
    EXPECT_FALSE(std::isnan(w.AngleBetween(w * 1.7))) << i;
  }
}

TEST(Vector3, BoundingBoxKeepsUndefinedVectors)
{
  kvx::Vector3 const pts[] = {kvx::Vector3(1, 2, 3), kvx::Vector3(), kvx::Vector3(0, 5, -1)};
  kvx::Vector3 min;
  kvx::Vector3 max;
  kvx::Vector3::GetBoundingBox(pts, 3, min, max);
  EXPECT_TRUE(min == kvx::Vector3(-7.777, -7.777, -7.777));
  EXPECT_TRUE(max == kvx::Vector3(1, 5, 3));
}
