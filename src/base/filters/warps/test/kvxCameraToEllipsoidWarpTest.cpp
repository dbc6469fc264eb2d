// The ellipsoid warp: angles (or capped coordinates) through the ellipsoid
// and pixels back by ray casting.
#include "kvxCameraToEllipsoidWarp.h"
#include "kvxWarpTestCameras.h"

#include <gtest/gtest.h>

#include <numbers>
#include <sstream>

namespace
{
double const Pi = std::numbers::pi;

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

kvx::SmartPointer<kvx::CameraToEllipsoidWarp>
MakeWarp(kvx::EllipsoidAngleBoundingBoxParameters const &box, kvx::Vector3 const &eye)
{
  auto warp = kvx::MakeNew<kvx::CameraToEllipsoidWarp>();
  warp->SetScreenParameters(box);
  warp->SetPinHoleProjection(kvx::testing::MakeCameraLookingAlongZ(eye));
  return warp;
}
} // namespace

TEST(CameraToEllipsoidWarp, CentrePixelInvertsToTheMiddleDirection)
{
  auto warp = MakeWarp(Box(4, 2, 4, -1, 1, -0.5, 0.5), kvx::Vector3(0, 0, 0));
  ASSERT_EQ(warp->IsInitialized(), 1);
  double x = 1, y = 1;
  ASSERT_EQ(warp->Invert(50.0, 50.0, x, y), 0);
  EXPECT_NEAR(x, 0, 1e-12);
  EXPECT_NEAR(y, 0, 1e-12);
  double u, v;
  warp->Forward(0.0, 0.0, u, v);
  EXPECT_NEAR(u, 50, 1e-12);
  EXPECT_NEAR(v, 50, 1e-12);
}

TEST(CameraToEllipsoidWarp, RoundTripsOverTheAngleBoxEdgesIncluded)
{
  struct Case
  {
    kvx::EllipsoidAngleBoundingBoxParameters box;
    kvx::Vector3 eye;
    double x0, x1, y0, y1; // screen range to sample
  };
  Case const cases[] = {
      {Box(4, 2, 4, -1, 1, -0.5, 0.5), kvx::Vector3(0, 0, 0), -1, 1, -0.5, 0.5},
      {Box(4, 2, 4, -1, 1, -0.5, 0.5), kvx::Vector3(0.3, -0.2, -1), -1, 1, -0.5, 0.5},
      // A capped dome: capped coordinates of the half in front of the camera.
      {Box(5, 5, 5, -Pi / 2, Pi / 2, -Pi / 2, Pi / 2), kvx::Vector3(0, 0, 0), -3, 3, -3, 3},
  };
  for (Case const &c : cases)
  {
    auto warp = MakeWarp(c.box, c.eye);
    for (int i = 0; i <= 8; ++i)
    {
      for (int j = 0; j <= 8; ++j)
      {
        double const x = c.x0 + (c.x1 - c.x0) * i / 8.0;
        double const y = c.y0 + (c.y1 - c.y0) * j / 8.0;
        double u, v;
        warp->Forward(x, y, u, v);
        double x2, y2;
        ASSERT_EQ(warp->Invert(u, v, x2, y2), 0);
        EXPECT_NEAR(x2, x, 1e-9) << i << " " << j;
        EXPECT_NEAR(y2, y, 1e-9) << i << " " << j;
      }
    }
  }
}

TEST(CameraToEllipsoidWarp, FromOutsideThePointNearerTheBoxWins)
{
  // Camera at Z = -10 looking along +Z at a sphere of radius 5: the near
  // point (0, 0, -5) has x angle pi, the far point (0, 0, 5) angle 0.
  struct Case
  {
    double maxAbsX;
    double expectedX;
  };
  Case const cases[] = {{1.0, 0.0}, {3.2, Pi}};
  for (Case const &c : cases)
  {
    auto warp = MakeWarp(Box(5, 5, 5, -c.maxAbsX, c.maxAbsX, -0.5, 0.5), kvx::Vector3(0, 0, -10));
    double x, y;
    ASSERT_EQ(warp->Invert(50.0, 50.0, x, y), 0);
    EXPECT_NEAR(x, c.expectedX, 1e-12) << c.maxAbsX;
    EXPECT_NEAR(y, 0, 1e-12);
  }
}

TEST(CameraToEllipsoidWarp, MissesGive115)
{
  auto warp = MakeWarp(Box(5, 5, 5, -1, 1, -0.5, 0.5), kvx::Vector3(0, 0, -10));
  double x = 9, y = 9;
  EXPECT_EQ(warp->Invert(200.0, 50.0, x, y), kvx::KVX_NO_INTERSECTIONS_FOUND);
  double const away[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
  warp->SetPinHoleProjection(kvx::testing::MakeCamera(away, kvx::Vector3(0, 0, -10)));
  EXPECT_EQ(warp->Invert(50.0, 50.0, x, y), kvx::KVX_NO_INTERSECTIONS_FOUND);
  kvx::Vector2 out(9, 9);
  EXPECT_EQ(warp->Invert(kvx::Vector2(50, 50), out), kvx::KVX_NO_INTERSECTIONS_FOUND);
  EXPECT_EQ(x, 9);
  EXPECT_EQ(out.Getx(), 9);
}

TEST(CameraToEllipsoidWarp, InitialisationScreenTestAndPrint)
{
  auto warp = kvx::MakeNew<kvx::CameraToEllipsoidWarp>();
  EXPECT_EQ(warp->IsInitialized(), 0);
  EXPECT_STREQ(warp->GetClassName(), "CameraToEllipsoidWarp");
  warp->SetPinHoleProjection(kvx::testing::MakeCameraLookingAlongZ(kvx::Vector3(0, 0, 0)));
  warp->SetScreenParameters(Box(4, 2, 4, 1, 1, -0.5, 0.5));
  EXPECT_EQ(warp->IsInitialized(), 0);
  warp->SetScreenParameters(Box(4, 2, 4, -1, 1, -0.5, 0.5));
  EXPECT_EQ(warp->IsInitialized(), 1);
  EXPECT_TRUE(warp->IsOnScreen(0.99, 0, 0));
  EXPECT_FALSE(warp->IsOnScreen(1.0, 0, 0));
  std::ostringstream os;
  warp->PrintSelf(os, kvx::Indent());
  EXPECT_EQ(os.str().find("PinHoleProjection"), std::string::npos);
}
