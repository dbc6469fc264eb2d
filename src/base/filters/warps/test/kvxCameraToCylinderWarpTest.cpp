// The cylinder warp: screen points through the cylinder and pixels back by
// ray casting.
#include "kvxCameraToCylinderWarp.h"
#include "kvxTestSupport.h"
#include "kvxWarpTestCameras.h"

#include <gtest/gtest.h>

#include <numbers>
#include <sstream>

namespace
{
double const Pi = std::numbers::pi;

kvx::CylinderParameters Cylinder(bool concave)
{
  kvx::CylinderParameters p;
  p.SetRadius(5);
  p.SetHeight(2);
  p.SetMaxAngleInRadians(Pi / 2);
  p.SetConcave(concave);
  return p;
}

kvx::SmartPointer<kvx::CameraToCylinderWarp> MakeWarp(bool concave, kvx::Vector3 const &eye)
{
  auto warp = kvx::MakeNew<kvx::CameraToCylinderWarp>();
  warp->SetScreenParameters(Cylinder(concave));
  warp->SetPinHoleProjection(kvx::testing::MakeCameraLookingAlongZ(eye));
  return warp;
}
} // namespace

TEST(CameraToCylinderWarp, CentrePixelInvertsToTheMiddleOfTheArc)
{
  struct Case
  {
    bool concave;
    kvx::Vector3 eye;
  };
  // Concave: the camera on the axis. Convex: the camera at Z = -10; of the
  // roots 0.15 (Z = 5) and 0.05 (Z = -5) the one on the -Z side is kept.
  Case const cases[] = {{true, kvx::Vector3(0, 0, 0)}, {false, kvx::Vector3(0, 0, -10)}};
  for (Case const &c : cases)
  {
    auto warp = MakeWarp(c.concave, c.eye);
    ASSERT_EQ(warp->IsInitialized(), 1);
    double x = 0, y = 0;
    ASSERT_EQ(warp->Invert(50.0, 50.0, x, y), 0);
    EXPECT_NEAR(x, Pi / 4, 1e-12) << c.concave;
    EXPECT_NEAR(y, 1.0, 1e-12);
    double u, v;
    warp->Forward(Pi / 4, 1.0, u, v);
    EXPECT_NEAR(u, 50.0, 1e-9);
    EXPECT_NEAR(v, 50.0, 1e-9);
    double X, Y, Z;
    warp->Forward2DTo3D(Pi / 4, 1.0, X, Y, Z);
    EXPECT_NEAR(Z, c.concave ? 5.0 : -5.0, 1e-12);
  }
}

TEST(CameraToCylinderWarp, RoundTripsOverTheScreenEdgesIncluded)
{
  struct Case
  {
    bool concave;
    kvx::Vector3 eye;
    double f;
  };
  // Inside a concave screen every ray meets the cylinder once in front. The
  // convex screens are watched from far enough that each pixel's second
  // intersection lies at Z > 0, where the root rule keeps the near one.
  Case const cases[] = {{true, kvx::Vector3(0, 0, 0), 100},
                        {true, kvx::Vector3(0.5, 0.3, -1), 100},
                        {false, kvx::Vector3(0, 0, -100), 1000},
                        {false, kvx::Vector3(1, 0.5, -100), 1000}};
  for (Case const &c : cases)
  {
    auto warp = kvx::MakeNew<kvx::CameraToCylinderWarp>();
    warp->SetScreenParameters(Cylinder(c.concave));
    warp->SetPinHoleProjection(kvx::testing::MakeCameraLookingAlongZ(c.eye, c.f));
    kvx::testing::LogCapture log;
    for (int i = 0; i <= 8; ++i)
    {
      for (int j = 0; j <= 4; ++j)
      {
        double const x = Pi / 2 * i / 8.0;
        double const y = 2.0 * j / 4.0;
        double u, v;
        warp->Forward(x, y, u, v);
        double x2, y2;
        ASSERT_EQ(warp->Invert(u, v, x2, y2), 0) << i << " " << j;
        EXPECT_NEAR(x2, x, 1e-9) << c.concave << " " << i << " " << j;
        EXPECT_NEAR(y2, y, 1e-9);
        // The float form narrows the double result.
        float fx, fy;
        ASSERT_EQ(warp->Invert(static_cast<float>(u), static_cast<float>(v), fx, fy), 0);
        EXPECT_NEAR(fx, x, 1e-4);
        EXPECT_NEAR(fy, y, 1e-4);
      }
    }
    EXPECT_TRUE(log.Lines().empty());
  }
}

TEST(CameraToCylinderWarp, ConvexEdgeSeenFromNearbyTakesTheFarRootAndSaysSo)
{
  // From Z = -10 the ray to the arc's start (-3.54, 0, -3.54) leaves the
  // cylinder again at Z < 0: the convex rule takes the far root and says so.
  auto warp = MakeWarp(false, kvx::Vector3(0, 0, -10));
  double u, v;
  warp->Forward(0.0, 1.0, u, v);
  kvx::testing::LogCapture log;
  double x, y;
  ASSERT_EQ(warp->Invert(u, v, x, y), 0);
  EXPECT_LT(x, 0.0); // beyond the start of the arc
  EXPECT_EQ(log.CountContaining("ERROR:.\\kvxCameraToCylinderWarp, 158: Choosing solution 2: "), 1);
}

TEST(CameraToCylinderWarp, MissingRaysGive115)
{
  // From outside, a ray passing beside the cylinder.
  auto warp = MakeWarp(false, kvx::Vector3(0, 0, -10));
  double x = 7, y = 7;
  EXPECT_EQ(warp->Invert(150.0, 50.0, x, y), kvx::KVX_NO_INTERSECTIONS_FOUND);
  EXPECT_EQ(x, 7);
  // Looking away from the cylinder: both intersections behind the camera.
  double const away[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
  warp->SetPinHoleProjection(kvx::testing::MakeCamera(away, kvx::Vector3(0, 0, -10)));
  EXPECT_EQ(warp->Invert(50.0, 50.0, x, y), kvx::KVX_NO_INTERSECTIONS_FOUND);
  // Along the axis there is no single intersection.
  double const up[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
  warp->SetPinHoleProjection(kvx::testing::MakeCamera(up, kvx::Vector3(0, 0, 0)));
  EXPECT_EQ(warp->Invert(50.0, 50.0, x, y), kvx::KVX_NO_INTERSECTIONS_FOUND);
}

TEST(CameraToCylinderWarp, TwoHitsOnOneSideLogTheirChoiceUnlessQuiet)
{
  // Looking along +X at Z = 3: the ray meets the concave screen at X = -4
  // (t = 0.06) and X = 4 (t = 0.14), both at Z > 0.
  double const alongX[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
  auto warp = kvx::MakeNew<kvx::CameraToCylinderWarp>();
  warp->SetScreenParameters(Cylinder(true));
  warp->SetPinHoleProjection(kvx::testing::MakeCamera(alongX, kvx::Vector3(-10, 0, 3)));
  kvx::testing::LogCapture log;
  double x, y;
  ASSERT_EQ(warp->Invert(50.0, 50.0, x, y), 0);
  // The nearer point (-4, 0, 3).
  EXPECT_NEAR(x, std::asin(-0.8) + Pi / 4, 1e-12);
  EXPECT_NEAR(y, 1.0, 1e-12);
  EXPECT_EQ(log.Lines(), std::vector<std::string>{
                             "ERROR:.\\kvxCameraToCylinderWarp, 138: Choosing solution 2: 0.06 "
                             "0.14 0.06"});
  // Convex: the farther point, line 158.
  log.Clear();
  warp->SetScreenParameters(Cylinder(false));
  ASSERT_EQ(warp->Invert(50.0, 50.0, x, y), 0);
  EXPECT_TRUE(log.Contains("ERROR:.\\kvxCameraToCylinderWarp, 158: Choosing solution 2: 0.14"));
  log.Clear();
  warp->SetQuiet(true);
  ASSERT_EQ(warp->Invert(50.0, 50.0, x, y), 0);
  EXPECT_TRUE(log.Lines().empty());
}

TEST(CameraToCylinderWarp, GenericInstanceMeasuresFromTheMiddle)
{
  auto warp = MakeWarp(true, kvx::Vector3(0.2, 0.1, -1));
  auto generic = kvx::MakeNew<kvx::CameraToGenericScreenWarp<kvx::CylinderParameters>>();
  generic->SetScreenParameters(Cylinder(true));
  generic->SetPinHoleProjection(warp->GetPinHoleProjection());
  double u1, v1, u2, v2;
  generic->Forward(0.0, 0.0, u1, v1);
  warp->Forward(Pi / 4, 1.0, u2, v2);
  EXPECT_DOUBLE_EQ(u1, u2);
  EXPECT_DOUBLE_EQ(v1, v2);
  EXPECT_FALSE(warp->IsOnScreen(0, 0, 0));
  EXPECT_TRUE(warp->IsOnScreen(0, 0, 0.01));
  double X, Y, Z;
  kvx::CameraToCylinderWarp::Forward2DTo3D(Cylinder(true), Pi / 4, 1.0, X, Y, Z);
  EXPECT_NEAR(X, 0, 1e-12);
  EXPECT_NEAR(Z, 5, 1e-12);
}

TEST(CameraToCylinderWarp, PrintsTheShapeAndTheKeystoneWarp)
{
  auto warp = MakeWarp(true, kvx::Vector3(0, 0, 0));
  EXPECT_STREQ(warp->GetClassName(), "CameraToCylinderWarp");
  EXPECT_EQ(warp->GetHeight(), 2.0);
  EXPECT_EQ(warp->GetRadius(), 5.0);
  auto keystone = kvx::MakeNew<kvx::KeystoneWarp>();
  warp->SetKeystoneWarp(keystone);
  EXPECT_EQ(keystone->GetReferenceCount(), 2);
  std::ostringstream os;
  warp->PrintSelf(os, kvx::Indent());
  std::string const text = os.str();
  EXPECT_NE(text.find("PinHoleProjection:  Not Null\n"), std::string::npos);
  EXPECT_NE(text.find("Height: 2\n"), std::string::npos);
  EXPECT_NE(text.find("MaxAngle: 1.5708\n"), std::string::npos);
  EXPECT_NE(text.find("Radius: 5\n"), std::string::npos);
  EXPECT_NE(text.find("KeystoneWarp:  Not Null\n"), std::string::npos);
  EXPECT_LT(text.find("PinHoleProjection:"), text.find("Height: "));
}
