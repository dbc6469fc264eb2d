#include "kvxQuaywardAWTParameters.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

namespace
{
void ExpectNear(kvx::Vector3 const &a, kvx::Vector3 const &b, double tol)
{
  EXPECT_NEAR(a.Getx(), b.Getx(), tol);
  EXPECT_NEAR(a.Gety(), b.Gety(), tol);
  EXPECT_NEAR(a.Getz(), b.Getz(), tol);
}
} // namespace

TEST(QuaywardAWTParameters, DefaultsAndSettings)
{
  kvx::QuaywardAWTParameters shape;
  EXPECT_EQ(shape.GetMajorRadius(), 96.0);
  EXPECT_EQ(shape.GetMinorRadius(), 88.0);
  EXPECT_EQ(shape.GetCrownHeight(), 24.0);
  EXPECT_FALSE(shape.GetScreenTypeOverride());
  EXPECT_TRUE(shape.IsInitialized());
  shape.SetScreenTypeOverride() = true;
  EXPECT_TRUE(shape.GetScreenTypeOverride());

  kvx::testing::ScopedSettings settings("QuaywardAWTMajorRadius = 120\n"
                                        "QuaywardAWTMinorRadius = 5000\n"
                                        "QuaywardAWTCrownHeight = -3\n");
  shape.ClassInitialize();
  EXPECT_EQ(shape.GetMajorRadius(), 120.0);
  EXPECT_EQ(shape.GetMinorRadius(), 1000.0);
  EXPECT_EQ(shape.GetCrownHeight(), 0.0);
  EXPECT_FALSE(shape.IsInitialized());
}

TEST(QuaywardAWTParameters, HumanAnglesOnTheBowlAndTheBand)
{
  kvx::QuaywardAWTParameters const shape;
  struct Case
  {
    kvx::Vector2 In;
    kvx::Vector3 Out;
  };
  Case const cases[] = {
      {kvx::Vector2(0, 0), kvx::Vector3(0.0, 0.0, -96.0)},
      {kvx::Vector2(90, -90), kvx::Vector3(0.0, -88.0, 0.0)},
      {kvx::Vector2(0, 1), kvx::Vector3(0.0, 24.0, -96.0)},
      {kvx::Vector2(90, 0.5f), kvx::Vector3(96.0, 12.0, 0.0)},
      {kvx::Vector2(0, 1.5f), kvx::Vector3()},
      {kvx::Vector2(100, 0), kvx::Vector3()},
      {kvx::Vector2(0, -91), kvx::Vector3()},
  };
  for (Case const &c : cases)
  {
    kvx::Vector3 out(1.0, 2.0, 3.0);
    shape.Human2DTo3D(c.In, out);
    if (c.Out.IsInitialized())
    {
      ExpectNear(out, c.Out, 1e-4);
    }
    else
    {
      EXPECT_EQ(out.IsInitialized(), 0) << c.In;
    }
  }
}

TEST(QuaywardAWTParameters, ViewingPlanePointsReachTheScreen)
{
  kvx::QuaywardAWTParameters const shape;
  struct Case
  {
    double X;
    double Y;
    kvx::Vector3 Out;
  };
  Case const cases[] = {
      // The smaller ellipsoid root lies above the rim and is refused.
      {0, 0, kvx::Vector3(0.0, 0.0, -96.0)},
      // Both ellipsoid roots refused; the nearer cylinder root is in front of the plane.
      {0, 12, kvx::Vector3(0.0, 12.0, -96.0)},
      {1000, 0, kvx::Vector3()},
      {0, 100, kvx::Vector3()},
  };
  for (Case const &c : cases)
  {
    double X = 1;
    double Y = 2;
    double Z = 3;
    shape.Forward2DTo3D(c.X, c.Y, X, Y, Z);
    kvx::Vector3 const out(X, Y, Z);
    if (c.Out.IsInitialized())
    {
      ExpectNear(out, c.Out, 1e-9);
    }
    else
    {
      EXPECT_EQ(out.IsInitialized(), 0) << c.X << " " << c.Y;
    }
  }
  // Points below the rim lie on the ellipsoid.
  kvx::Vector3 out;
  shape.Forward2DTo3D(kvx::Vector2(20, -30), out);
  ASSERT_EQ(out.IsInitialized(), 1);
  double const x = out.Getx() / 96.0;
  double const y = out.Gety() / 88.0;
  double const z = out.Getz() / 96.0;
  EXPECT_NEAR(x * x + y * y + z * z, 1.0, 1e-9);
  EXPECT_LT(out.Gety(), 0.0);
}

TEST(QuaywardAWTParameters, RatioFitsTheLargestCentredRectangleIntoTheBox)
{
  struct
  {
    double ratio;
    kvx::Rectangle want;
  } const cases[] = {
      {-1.0, kvx::Rectangle(-3, 1, 3, 3)}, // no ratio: the box
      {0.0, kvx::Rectangle(-3, 1, 3, 3)},
      {1.0, kvx::Rectangle(-1, 1, 1, 3)},     // narrower than the box
      {3.0, kvx::Rectangle(-3, 1, 3, 3)},     // the box's own
      {6.0, kvx::Rectangle(-3, 1.5, 3, 2.5)}, // wider than the box
  };
  for (auto const &c : cases)
  {
    SCOPED_TRACE(c.ratio);
    kvx::Rectangle const r =
        kvx::QuaywardAWTParameters::FitRatio(kvx::Rectangle(-3, 1, 3, 3), c.ratio);
    EXPECT_FLOAT_EQ(r.GetMinX(), c.want.GetMinX());
    EXPECT_FLOAT_EQ(r.GetMinY(), c.want.GetMinY());
    EXPECT_FLOAT_EQ(r.GetMaxX(), c.want.GetMaxX());
    EXPECT_FLOAT_EQ(r.GetMaxY(), c.want.GetMaxY());
  }
}

TEST(QuaywardAWTParameters, RaysMeetTheScreenContinuedBeyondItsEdges)
{
  kvx::QuaywardAWTParameters const shape;
  // From a projector inside the crown, in front of it.
  kvx::Vector3 const from(10.0, 12.0, 40.0);
  // On the screen the continued surface is the screen itself: the point the
  // eye sees through a viewing-plane point, reached along the ray to it.
  for (kvx::Vector2 const &p : {kvx::Vector2(0, 12), kvx::Vector2(20, -30), kvx::Vector2(-35, 5)})
  {
    kvx::Vector3 on;
    shape.Forward2DTo3D(p, on);
    ASSERT_EQ(on.IsInitialized(), 1);
    kvx::Vector3 hit;
    ASSERT_TRUE(shape.IntersectContinued(from, on + from * -1.0, hit));
    ExpectNear(hit, on, 1e-6);
  }
  struct Case
  {
    kvx::Vector3 Direction;
    bool Band; // on the band's cylinder, else on the ellipsoid
  };
  Case const cases[] = {
      // Above the band's top edge: the cylinder goes on upward.
      {kvx::Vector3(0.0, 1.0, -1.0), true},
      // Round beyond the screen's side (z > 0) on the band and below the rim.
      {kvx::Vector3(1.0, 0.0, 0.1), true},
      {kvx::Vector3(1.0, -0.8, 0.1), false},
      // Down into the bowl.
      {kvx::Vector3(0.0, -1.0, -0.5), false},
  };
  for (Case const &c : cases)
  {
    kvx::Vector3 hit;
    ASSERT_TRUE(shape.IntersectContinued(from, c.Direction, hit));
    // Ahead of the projector, on the far side.
    kvx::Vector3 const along = hit + from * -1.0;
    EXPECT_GT(along.Dot(c.Direction), 0.0);
    double const x = hit.Getx() / 96.0;
    double const z = hit.Getz() / 96.0;
    if (c.Band)
    {
      EXPECT_NEAR(x * x + z * z, 1.0, 1e-9);
      EXPECT_GE(hit.Gety(), 0.0);
    }
    else
    {
      double const y = hit.Gety() / 88.0;
      EXPECT_NEAR(x * x + y * y + z * z, 1.0, 1e-9);
      EXPECT_LT(hit.Gety(), 0.0);
    }
  }
  // A ray from outside that passes the crown by.
  kvx::Vector3 hit(1, 2, 3);
  EXPECT_FALSE(shape.IntersectContinued(kvx::Vector3(500.0, 0.0, 0.0), kvx::Vector3(0, 0, 1), hit));
}
