#include "kvxArticulatedParameters.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>
#include <sstream>

namespace
{
kvx::FixedArray<kvx::Vector2, 3> Screen(kvx::Vector2 a, kvx::Vector2 b, kvx::Vector2 c)
{
  kvx::FixedArray<kvx::Vector2, 3> f;
  f[0] = a;
  f[1] = b;
  f[2] = c;
  return f;
}

kvx::FixedArray<kvx::Vector3, 3> World(kvx::Vector3 a, kvx::Vector3 b, kvx::Vector3 c)
{
  kvx::FixedArray<kvx::Vector3, 3> f;
  f[0] = a;
  f[1] = b;
  f[2] = c;
  return f;
}

// One panel 10 x 5 in screen space on a 2 x 1 world rectangle.
kvx::ArticulatedParameters OnePanel()
{
  kvx::ArticulatedParameters screen(1);
  screen.SetScreenSpaceControlPoints(
      0, Screen(kvx::Vector2(0, 0), kvx::Vector2(10, 0), kvx::Vector2(0, 5)));
  screen.SetWorldSpaceControlPoints(
      0,
      World(kvx::Vector3(0.0, 0.0, 0.0), kvx::Vector3(2.0, 0.0, 0.0), kvx::Vector3(0.0, 1.0, 0.0)));
  return screen;
}

void ExpectNear(kvx::Vector3 const &a, kvx::Vector3 const &b, double tol)
{
  EXPECT_NEAR(a.Getx(), b.Getx(), tol);
  EXPECT_NEAR(a.Gety(), b.Gety(), tol);
  EXPECT_NEAR(a.Getz(), b.Getz(), tol);
}
} // namespace

TEST(ArticulatedParameters, EmptyAndResized)
{
  kvx::ArticulatedParameters screen;
  EXPECT_EQ(screen.Size(), 0u);
  EXPECT_FALSE(screen.IsInitialized());
  screen = OnePanel();
  screen.Resize(3);
  EXPECT_EQ(screen.Size(), 3u);
  EXPECT_TRUE(screen.GetScreenSpaceControlPoints(0)[1] == kvx::Vector2(10, 0)) << "kept";
  EXPECT_EQ(screen.GetScreenSpaceControlPoints(2)[0].IsInitialized(), 0);
  EXPECT_EQ(screen.GetWorldSpaceControlPoints(2)[0].IsInitialized(), 0);
}

TEST(ArticulatedParameters, ForwardMapsThroughThePanelHoldingThePoint)
{
  kvx::testing::LogCapture log;
  kvx::ArticulatedParameters const screen = OnePanel();
  struct Case
  {
    kvx::Vector2 In;
    kvx::Vector3 Out;
  };
  Case const cases[] = {
      {kvx::Vector2(5, 2.5f), kvx::Vector3(1.0, 0.5, 0.0)},
      {kvx::Vector2(0, 0), kvx::Vector3(0.0, 0.0, 0.0)},
      {kvx::Vector2(10, 5), kvx::Vector3(2.0, 1.0, 0.0)},
      // u = 1.005 lies within the tolerance of 0.01.
      {kvx::Vector2(10.05f, 0), kvx::Vector3(2.01, 0.0, 0.0)},
      {kvx::Vector2(20, 0), kvx::Vector3()},
      {kvx::Vector2(5, -0.1f), kvx::Vector3()},
  };
  for (Case const &c : cases)
  {
    kvx::Vector3 out;
    screen.Forward2DTo3D(c.In, out);
    if (c.Out.IsInitialized())
    {
      ExpectNear(out, c.Out, 1e-5);
    }
    else
    {
      EXPECT_EQ(out.IsInitialized(), 0) << c.In;
    }
  }
  double X = 0;
  double Y = 0;
  double Z = 0;
  screen.Forward2DTo3D(5.0, 2.5, X, Y, Z);
  EXPECT_NEAR(X, 1.0, 1e-6);
  EXPECT_NEAR(Y, 0.5, 1e-6);
  EXPECT_TRUE(log.Lines().empty());
}

TEST(ArticulatedParameters, APanelHoldingThePointBeatsOneWithinTheBand)
{
  kvx::ArticulatedParameters screen(3);
  // Panel 0 ends at x = 10, panel 1 begins there; panel 2 is unset.
  screen.SetScreenSpaceControlPoints(
      0, Screen(kvx::Vector2(0, 0), kvx::Vector2(10, 0), kvx::Vector2(0, 10)));
  screen.SetScreenSpaceControlPoints(
      1, Screen(kvx::Vector2(10, 0), kvx::Vector2(20, 0), kvx::Vector2(10, 10)));
  std::pair<unsigned, kvx::Vector2> found = screen.Find(kvx::Vector2(10, 5), 0.01);
  EXPECT_EQ(found.first, 0u) << "the first panel holding the point stops the search";
  found = screen.Find(kvx::Vector2(20.05f, 5), 0.01);
  EXPECT_EQ(found.first, 1u);
  EXPECT_NEAR(found.second.Getx(), 1.005, 1e-5);
  found = screen.Find(kvx::Vector2(30, 5), 0.01);
  EXPECT_EQ(found.first, static_cast<unsigned>(-1));
  EXPECT_EQ(found.second.IsInitialized(), 0);
  // Both panels within a wide band, neither holding the point: the last wins.
  found = screen.Find(kvx::Vector2(15, 10.5f), 0.6);
  EXPECT_EQ(found.first, 1u);
}

TEST(ArticulatedParameters, APanelWithAnUndefinedCornerIsNeverFound)
{
  kvx::ArticulatedParameters screen(1);
  screen.SetScreenSpaceControlPoints(
      0, Screen(kvx::Vector2(0, 0), kvx::Vector2(10, 0), kvx::Vector2()));
  EXPECT_EQ(screen.Find(kvx::Vector2(0, 0), 100.0).first, static_cast<unsigned>(-1));
}

TEST(ArticulatedParameters, SkewedCornersAreWarnedAboutAndStillUsed)
{
  kvx::testing::LogCapture log;
  kvx::ArticulatedParameters screen(1);
  screen.SetScreenSpaceControlPoints(
      0, Screen(kvx::Vector2(0, 0), kvx::Vector2(10, 1), kvx::Vector2(0, 5)));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].rfind("WARNING:.\\kvxArticulatedParameters, ", 0), 0u);
  EXPECT_TRUE(log.Contains(": Screen space control points for panel 0 don't look orthogonal (5)."));
  EXPECT_EQ(screen.Find(kvx::Vector2(5, 3), 0.01).first, 0u);

  log.Clear();
  screen.SetWorldSpaceControlPoints(
      0,
      World(kvx::Vector3(0.0, 0.0, 0.0), kvx::Vector3(1.0, 1.0, 0.0), kvx::Vector3(0.0, 1.0, 0.0)));
  EXPECT_TRUE(log.Contains(": World space control points for panel 0 don't look orthogonal (1)."));
}

TEST(ArticulatedParameters, AnIndexPastTheEndIsRefused)
{
  kvx::testing::LogCapture log;
  kvx::ArticulatedParameters screen(1);
  screen.SetScreenSpaceControlPoints(
      1, Screen(kvx::Vector2(0, 0), kvx::Vector2(10, 0), kvx::Vector2(0, 5)));
  EXPECT_EQ(screen.GetScreenSpaceControlPoints(5)[0].IsInitialized(), 0);
  EXPECT_EQ(screen.Size(), 1u);
  EXPECT_EQ(log.CountContaining("ERROR:"), 2);
}

TEST(ArticulatedParameters, CopiesAreIndependent)
{
  kvx::ArticulatedParameters a = OnePanel();
  kvx::ArticulatedParameters b(a);
  b.SetScreenSpaceControlPoints(
      0, Screen(kvx::Vector2(100, 0), kvx::Vector2(110, 0), kvx::Vector2(100, 5)));
  kvx::Vector3 out;
  a.Forward2DTo3D(kvx::Vector2(5, 2.5f), out);
  EXPECT_NEAR(out.Getx(), 1.0, 1e-6);
  b.Forward2DTo3D(kvx::Vector2(105, 2.5f), out);
  EXPECT_NEAR(out.Getx(), 1.0, 1e-6);
  std::ostringstream os;
  a.PrintSelf(os, kvx::Indent());
  EXPECT_EQ(os.str().rfind("ScreenSpaceControlPoints\n0: ", 0), 0u) << os.str();
  EXPECT_NE(os.str().find("WorldSpaceControlPoints\n0: "), std::string::npos);
}
