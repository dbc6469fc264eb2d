// The screen records' mappings between screen coordinates and world points.
#include "kvxCaveParameters.h"
#include "kvxCustomSweptArcParameters.h"
#include "kvxCylinderParameters.h"
#include "kvxDomeParameters.h"
#include "kvxEllipsoidAngleBoundingBoxParameters.h"
#include "kvxErrorCode.h"
#include "kvxFlatScreenParameters.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

namespace
{
double const Pi = std::numbers::pi;

kvx::FlatScreenParameters UnitFlat()
{
  kvx::FlatScreenParameters flat;
  flat.SetMinX(0);
  flat.SetMaxX(1);
  flat.SetMinY(0);
  flat.SetMaxY(1);
  flat.SetWidth(2);
  flat.SetHeight(1);
  flat.SetZ(1);
  return flat;
}

kvx::EllipsoidAngleBoundingBoxParameters Box(double a, double b, double c, double minX, double maxX,
                                             double minY, double maxY)
{
  kvx::EllipsoidAngleBoundingBoxParameters box;
  box.SetXAxisRadius(a);
  box.SetYAxisRadius(b);
  box.SetZAxisRadius(c);
  box.SetMinXAngleInRadians(minX);
  box.SetMaxXAngleInRadians(maxX);
  box.SetMinYAngleInRadians(minY);
  box.SetMaxYAngleInRadians(maxY);
  return box;
}
} // namespace

TEST(FlatScreenParameters, MapsTheRectangleOntoThePlane)
{
  struct Case
  {
    double x, y, X, Y, Z;
  };
  Case const cases[] = {
      {0.75, 0.5, 0.5, 0.0, 2.0}, {0.5, 0.5, 0.0, 0.0, 2.0},   {0.0, 0.0, -1.0, -0.5, 2.0},
      {1.0, 1.0, 1.0, 0.5, 2.0},  {0.25, 0.9, -0.5, 0.4, 2.0},
  };
  kvx::FlatScreenParameters const flat = UnitFlat();
  for (Case const &c : cases)
  {
    double X, Y, Z;
    flat.Forward2DTo3D(c.x, c.y, X, Y, Z);
    EXPECT_NEAR(X, c.X, 1e-12) << c.x << " " << c.y;
    EXPECT_NEAR(Y, c.Y, 1e-12);
    EXPECT_DOUBLE_EQ(Z, c.Z);
    double x, y;
    EXPECT_EQ(flat.Invert3DTo2D(X, Y, Z, x, y), 0);
    EXPECT_NEAR(x, c.x, 1e-12);
    EXPECT_NEAR(y, c.y, 1e-12);
  }
}

TEST(FlatScreenParameters, InitialisedOnlyWithAnAreaAndStrictlyOnScreen)
{
  EXPECT_FALSE(kvx::FlatScreenParameters().IsInitialized());
  kvx::FlatScreenParameters flat = UnitFlat();
  EXPECT_TRUE(flat.IsInitialized());
  EXPECT_FALSE(flat.IsOnScreen(0, 0.5, 0));
  EXPECT_TRUE(flat.IsOnScreen(0, 0.5, 0.01));
  flat.SetMaxY(0);
  EXPECT_FALSE(flat.IsInitialized());
}

TEST(CylinderParameters, ForwardAndInvertAgreeOverTheWholeArc)
{
  struct Case
  {
    bool concave;
    double maxAngle;
  };
  // Arcs beyond a half circle put points behind the plane Z = 0.
  Case const cases[] = {
      {true, Pi / 2}, {false, Pi / 2}, {true, 1.5 * Pi}, {false, 1.5 * Pi}, {true, 2 * Pi}};
  for (Case const &c : cases)
  {
    kvx::CylinderParameters cyl;
    cyl.SetRadius(5);
    cyl.SetHeight(2);
    cyl.SetConcave(c.concave);
    cyl.SetMaxAngleInRadians(c.maxAngle);
    for (int i = 0; i <= 10; ++i)
    {
      // The very ends of a full circle meet at pi and -pi.
      double const theta = -c.maxAngle / 2 + c.maxAngle * i / 10.0 * (cyl.GetIs360() ? 0.999 : 1);
      for (double const y : {-1.0, 0.0, 1.0})
      {
        double X, Y, Z;
        cyl.Forward2DTo3D(theta, y, X, Y, Z);
        EXPECT_NEAR(X * X + Z * Z, 25.0, 1e-9);
        double theta2, y2;
        EXPECT_EQ(cyl.Invert3DTo2D(X, Y, Z, theta2, y2), 0);
        EXPECT_NEAR(theta2, theta, 1e-9) << c.concave << " " << c.maxAngle << " " << i;
        EXPECT_DOUBLE_EQ(y2, y);
      }
    }
  }
}

TEST(CylinderParameters, MiddleOfTheArcFacesTheViewer)
{
  kvx::CylinderParameters cyl;
  cyl.SetRadius(5);
  double X, Y, Z;
  cyl.Forward2DTo3D(0, 0, X, Y, Z);
  EXPECT_DOUBLE_EQ(Z, 5.0);
  cyl.SetConcave(false);
  cyl.Forward2DTo3D(0, 0, X, Y, Z);
  EXPECT_DOUBLE_EQ(Z, -5.0);
  // Rounding beyond |X| = R does not give NaN.
  double theta, y;
  cyl.Invert3DTo2D(5.0000000000001, 0, 0, theta, y);
  EXPECT_NEAR(theta, Pi / 2, 1e-12);
}

TEST(CylinderParameters, InitialisationAndStrictScreenBounds)
{
  kvx::CylinderParameters cyl;
  EXPECT_FALSE(cyl.IsInitialized());
  cyl.SetRadius(5);
  cyl.SetHeight(2);
  cyl.SetMaxAngleInRadians(2 * Pi);
  EXPECT_TRUE(cyl.IsInitialized());
  cyl.SetMaxAngleInRadians(6.3);
  EXPECT_FALSE(cyl.IsInitialized());
  cyl.SetMaxAngleInRadians(Pi / 2);
  EXPECT_FALSE(cyl.IsOnScreen(0, 0, 0));
  EXPECT_TRUE(cyl.IsOnScreen(0, 0, 0.01));
  EXPECT_TRUE(cyl.IsOnScreen(Pi / 4, 1, 0));
  EXPECT_FALSE(cyl.IsOnScreen(Pi / 2 + 0.02, 1, 0.01));
  EXPECT_FALSE(cyl.IsOnScreen(1, 2, 0));
}

TEST(EllipsoidAngleBoundingBoxParameters, AnglesRoundTripUncapped)
{
  kvx::EllipsoidAngleBoundingBoxParameters const box = Box(4, 2, 4, -1, 1, -0.5, 0.5);
  EXPECT_FALSE(box.IsOneSideCapped());
  for (int i = 0; i <= 8; ++i)
  {
    for (int j = 0; j <= 8; ++j)
    {
      double const ax = -1 + 2 * i / 8.0;
      double const ay = -0.5 + j / 8.0;
      double X, Y, Z;
      box.Forward2DTo3D(ax, ay, X, Y, Z);
      EXPECT_NEAR(X * X / 16 + Y * Y / 4 + Z * Z / 16, 1.0, 1e-12);
      double x, y;
      ASSERT_EQ(box.Invert3DTo2D(X, Y, Z, x, y), 0);
      EXPECT_NEAR(x, ax, 1e-12);
      EXPECT_NEAR(y, ay, 1e-12);
    }
  }
  double X, Y, Z;
  box.Forward2DTo3D(0, 0, X, Y, Z);
  EXPECT_DOUBLE_EQ(Z, 4.0);
}

TEST(EllipsoidAngleBoundingBoxParameters, CappedParametrisationIsRegularAtThePole)
{
  kvx::EllipsoidAngleBoundingBoxParameters const box =
      Box(5, 5, 5, -Pi / 2, Pi / 2, -Pi / 2, Pi / 2);
  ASSERT_TRUE(box.IsOneSideCapped());
  double s = -1, t = -1;
  EXPECT_EQ(box.RealAnglesToScreenParametrization(0, 0, s, t), 0);
  EXPECT_NEAR(s, 0, 1e-12);
  EXPECT_NEAR(t, 0, 1e-12);
  double ax = -1, ay = -1;
  EXPECT_EQ(box.ScreenParametrizationToRealAngles(0, 0, ax, ay), 0);
  EXPECT_NEAR(ax, 0, 1e-12);
  EXPECT_NEAR(ay, 0, 1e-12);
  // Round trips over the front half, the pole included.
  for (int i = 0; i <= 8; ++i)
  {
    for (int j = 0; j <= 8; ++j)
    {
      double const rx = -1.2 + 2.4 * i / 8.0;
      double const ry = -Pi / 2 + Pi * j / 8.0;
      double X, Y, Z;
      box.RealForward2DTo3D(rx, ry, X, Y, Z);
      double x, y;
      ASSERT_EQ(box.Invert3DTo2D(X, Y, Z, x, y), 0);
      double X2, Y2, Z2;
      box.Forward2DTo3D(x, y, X2, Y2, Z2);
      EXPECT_NEAR(X2, X, 1e-9) << rx << " " << ry;
      EXPECT_NEAR(Y2, Y, 1e-9);
      EXPECT_NEAR(Z2, Z, 1e-9);
    }
  }
}

TEST(EllipsoidAngleBoundingBoxParameters, OutsideTheOutlineIsRefused)
{
  kvx::testing::LogCapture log;
  kvx::EllipsoidAngleBoundingBoxParameters const box =
      Box(5, 5, 5, -Pi / 2, Pi / 2, -Pi / 2, Pi / 2);
  double ax = 7, ay = 7;
  EXPECT_EQ(box.ScreenParametrizationToRealAngles(11, 0, ax, ay), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_EQ(ax, 7);
  double X, Y, Z;
  box.Forward2DTo3D(11, 0, X, Y, Z);
  EXPECT_EQ(X, -7.777);
  EXPECT_TRUE(log.Contains("ERROR:"));
  // A point off the ellipsoid has no elevation.
  EXPECT_EQ(box.RealInvert3DTo2D(0, 6, 0, ax, ay), kvx::KVX_INVALID_PARAMETERS);
}

TEST(EllipsoidAngleBoundingBoxParameters, InitialisationAndScreenBounds)
{
  EXPECT_FALSE(kvx::EllipsoidAngleBoundingBoxParameters().IsInitialized());
  EXPECT_TRUE(Box(4, 2, 4, -1, 1, -0.5, 0.5).IsInitialized());
  EXPECT_FALSE(Box(4, 2, 4, 1, 1, -0.5, 0.5).IsInitialized());
  EXPECT_FALSE(Box(4, 2, 4, -1, 1, -10, 0.5).IsInitialized());
  kvx::EllipsoidAngleBoundingBoxParameters const box = Box(4, 2, 4, -1, 1, -0.5, 0.5);
  EXPECT_TRUE(box.IsOnScreen(0, 0, 0));
  EXPECT_FALSE(box.IsOnScreen(1, 0, 0));
  EXPECT_TRUE(box.IsOnScreen(1, 0, 0.01));
  EXPECT_FALSE(box.IsOnScreen(0, -0.5, 0));
  // The custom swept arc shares the bounding box's mappings.
  kvx::CustomSweptArcParameters arc;
  arc.SetEllipsoidBoundingBoxParameters(box);
  EXPECT_TRUE(arc.IsInitialized());
}

TEST(DomeParameters, CappedCoordinatesOfTheDome)
{
  kvx::DomeParameters dome;
  EXPECT_FALSE(dome.IsInitialized());
  dome.SetRadius(5);
  dome.SetMaxPhi(Pi / 2);
  EXPECT_TRUE(dome.IsInitialized());
  double X, Y, Z;
  dome.Forward2DTo3D(0, 0, X, Y, Z);
  EXPECT_NEAR(X, 0, 1e-12);
  EXPECT_NEAR(Y, 0, 1e-12);
  EXPECT_NEAR(Z, 5, 1e-12);
  for (double const x : {-4.0, -1.0, 0.0, 2.5, 4.0})
  {
    for (double const y : {-4.0, 0.0, 3.0})
    {
      dome.Forward2DTo3D(x, y, X, Y, Z);
      EXPECT_NEAR(X * X + Y * Y + Z * Z, 25.0, 1e-9);
      double x2, y2;
      ASSERT_EQ(dome.Invert3DTo2D(X, Y, Z, x2, y2), 0);
      EXPECT_NEAR(x2, x, 1e-9);
      EXPECT_NEAR(y2, y, 1e-9);
    }
  }
}

TEST(CaveParameters, WallOrderBothWays)
{
  struct Case
  {
    int index;
    int wall;
  };
  Case const cases[] = {{0, 3}, {1, 5}, {2, 1}, {3, 7}, {4, 10}, {5, 4}};
  for (Case const &c : cases)
  {
    EXPECT_EQ(kvx::CaveParameters::GetCaveWall(c.index), c.wall);
    EXPECT_EQ(kvx::CaveParameters::GetCaveWallIndex(c.wall), c.index);
  }
  EXPECT_EQ(kvx::CaveParameters::GetCaveWall(6), kvx::CaveParameters::CAVE_FRONT);
  EXPECT_EQ(kvx::CaveParameters::GetCaveWall(9), kvx::CaveParameters::CAVE_FRONT);
  EXPECT_EQ(kvx::CaveParameters::GetCaveWallIndex(2), 0);

  kvx::CaveParameters cave;
  cave.top = true;
  cave.front = true;
  bool used[6];
  cave.GetOrderedActiveWalls(used);
  bool const expected[6] = {false, false, true, false, false, true};
  for (int i = 0; i < 6; ++i)
  {
    EXPECT_EQ(used[i], expected[i]) << i;
  }
}

TEST(CaveParameters, InitialisedOnlyWhenComplete)
{
  kvx::CaveParameters cave;
  EXPECT_FALSE(cave.IsInitialized());
  cave.Height = 2.5f;
  cave.Width = 3;
  cave.Depth = 4;
  cave.WallAngleInDegreesOne = 90;
  cave.WallAngleInDegreesTwo = 90;
  cave.NumProjectorPerWall = 1;
  EXPECT_FALSE(cave.IsInitialized());
  cave.back = true;
  EXPECT_TRUE(cave.IsInitialized());
  cave.NumProjectorPerWall = 0;
  EXPECT_FALSE(cave.IsInitialized());
}

TEST(CaveParameters, TextForm)
{
  kvx::CaveParameters cave;
  cave.Height = 2.5f;
  cave.Width = 3;
  cave.Depth = 4;
  cave.WallAngleInDegreesOne = 90;
  cave.WallAngleInDegreesTwo = 90;
  cave.NumProjectorPerWall = 1;
  cave.front = true;
  std::ostringstream os;
  os << cave;
  EXPECT_EQ(os.str(), "Height: 2.5 Width: 3 Depth: 4\n"
                      "WallAngle1: 90WallAngle2: 90\n"
                      "NumProjectorPerWall: 1\n"
                      "Active Walls: [0,0,0,0,0,1]\n");
}
