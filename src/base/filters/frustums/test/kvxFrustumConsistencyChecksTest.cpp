#include "kvxFrustumConsistencyChecks.h"

#include "kvxErrorHelper.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxWindowsRandSequence.h"
#include "kvxWindowsRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <numbers>

namespace
{
using Suite = kvx::FrustumConsistencyChecks;
double const Pi = std::numbers::pi;

// Reaches the suite's helpers.
struct Helpers : kvx::FrustumConsistencyChecks
{
  using kvx::FrustumConsistencyChecks::AngleVectorToString;
  using kvx::FrustumConsistencyChecks::EulerAnglesToTexture;
  using kvx::FrustumConsistencyChecks::FrustumUnitTextureToFrustumViewPlane;
  using kvx::FrustumConsistencyChecks::Rotate3DToView;
  using kvx::FrustumConsistencyChecks::RotateViewTo3D;
  using kvx::FrustumConsistencyChecks::VectorEqualsScaled;
  using kvx::FrustumConsistencyChecks::VectorsWithinSameQuadrant;
};

kvx::EllipsoidAngleBoundingBoxParameters UnitSphereBox(double maxYDegrees = 60.0)
{
  double const x = 100.0 * Pi / 180.0;
  double const y = maxYDegrees * Pi / 180.0;
  kvx::EllipsoidAngleBoundingBoxParameters box;
  box.SetXAxisRadius(1);
  box.SetYAxisRadius(1);
  box.SetZAxisRadius(1);
  box.SetMinXAngleInRadians(-x);
  box.SetMaxXAngleInRadians(x);
  box.SetMinYAngleInRadians(-60.0 * Pi / 180.0);
  box.SetMaxYAngleInRadians(y);
  return box;
}

// An ellipsoid bounding-box screen on the unit sphere around the origin, the
// mapper's eye: yaw -100 to 100 degrees, pitch -60 to 60 degrees.
kvx::SmartPointer<kvx::TextureTo3D> UnitSphereMapper(double maxYDegrees = 60.0)
{
  auto region = kvx::MakeNew<kvx::ScreenRegion>();
  region->SetScreenType(kvx::ScreenRegion::EllipsoidBoundingBox);
  kvx::EllipsoidAngleBoundingBoxParameters const box = UnitSphereBox(maxYDegrees);
  region->SetEllipsoidBoundingBox(box);
  region->SetScreenSpaceRec(kvx::Rectangle(static_cast<float>(box.GetMinXAngleInRadians()),
                                           static_cast<float>(box.GetMinYAngleInRadians()),
                                           static_cast<float>(box.GetMaxXAngleInRadians()),
                                           static_cast<float>(box.GetMaxYAngleInRadians())));
  auto t = kvx::MakeNew<kvx::TextureTo3D>();
  t->SetScreenRegion(region);
  return t;
}

// A cylinder screen of radius 1 about the eye.
kvx::SmartPointer<kvx::TextureTo3D> CylinderMapper()
{
  auto region = kvx::MakeNew<kvx::ScreenRegion>();
  region->SetScreenType(kvx::ScreenRegion::Cylinder);
  region->SetScreenSpaceRec(kvx::Rectangle(0, 0, 2, 1));
  kvx::CylinderParameters cylinder;
  cylinder.SetMaxAngleInRadians(2);
  cylinder.SetHeight(1);
  cylinder.SetRadius(1);
  region->SetCylinderInfo(cylinder);
  auto t = kvx::MakeNew<kvx::TextureTo3D>();
  t->SetScreenRegion(region);
  return t;
}

// Each random test starts from the runtime's first numbers, as in a fresh
// process.
void ResetRandom()
{
  kvx::WindowsRandom::Shared().Seed(1);
}

// The one self-test of several hundred million cases takes every 2000th of
// its view-and-eye cases (some 300 000 point cases, a second) in the default
// runs, and all of them (half an hour) in the long run.
int const ReducedStride = 2000;

bool FullCountRequested()
{
  char const *value = std::getenv("KVX_FULL_SELF_TESTS");
  return value && std::string(value) == "1";
}
} // namespace

// One self-test of the suite: its title, a short name and how to run it on
// a mapper (the rotation tests take none).
struct SelfTest
{
  char const *Name;
  char const *Title;
  std::function<bool(kvx::TextureTo3D *)> Run;
};

std::ostream &operator<<(std::ostream &os, SelfTest const &t)
{
  return os << t.Name;
}

class FrustumSelfTest : public ::testing::TestWithParam<SelfTest>
{
};

// Runs the test from the runtime's first random numbers, as in a fresh
// process, on an uncapped ellipsoid screen on the unit sphere around the
// mapper's eye.
TEST_P(FrustumSelfTest, PassesOnTheUnitSphere)
{
  SelfTest const &test = GetParam();
  kvx::testing::LogCapture log;
  auto t = UnitSphereMapper();
  ResetRandom();
  EXPECT_TRUE(test.Run(t));
  EXPECT_EQ(log.CountContaining("WARNING:"), 0);
  EXPECT_EQ(log.CountContaining("ERROR:"), 0);
  EXPECT_EQ(log.CountContaining("Message:.\\kvxFrustumConsistencyChecks, "), 2);
  EXPECT_TRUE(log.Contains(std::string(": TESTING ") + test.Title));
  EXPECT_TRUE(log.Contains(std::string(": END TESTING ") + test.Title));
  // The tests that move the viewer's eye give the mapper its own back.
  EXPECT_TRUE(t->GetEyePoint() == kvx::Vector3(0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(
    FrustumConsistencyChecks, FrustumSelfTest,
    ::testing::Values(
        SelfTest{"Unit3DVectorToEulerAngle", "UNIT 3D VECTOR TO EULER ANGLES",
                 [](kvx::TextureTo3D *) { return Suite::TestUnit3DVectorToEulerAngle(); }},
        SelfTest{
            "Unit3DVectorToEulerAngleConsistency", "UNIT 3D VECTOR TO EULER ANGLES CONSISTENCY",
            [](kvx::TextureTo3D *) { return Suite::TestUnit3DVectorToEulerAngleConsistency(); }},
        SelfTest{"EulerAngleToAxisAlignedRotationConsistency",
                 "EULER ANGLE TO AXIS ALIGNED ROTATION CONSISTENCY",
                 [](kvx::TextureTo3D *)
                 { return Suite::TestEulerAngleToAxisAlignedRotationConsistency(); }},
        SelfTest{"3DToViewRotations", "3D TO VIEW ROTATIONS",
                 [](kvx::TextureTo3D *) { return Suite::Test3DToViewRotations(); }},
        SelfTest{"FrustumViewQuadrants", "FRUSTUM VIEW QUADRANT",
                 [](kvx::TextureTo3D *) { return Suite::TestFrustumViewQuadrants(); }},
        SelfTest{"CreateProjectionFromView", "CREATE PROJECTION FROM VIEW",
                 [](kvx::TextureTo3D *) { return Suite::TestCreateProjectionFromView(); }},
        SelfTest{"ProjectionOntoUnitFrustumPlane", "PROJECTION ONTO UNIT FRUSTUM PLANE",
                 [](kvx::TextureTo3D *) { return Suite::TestProjectionOntoUnitFrustumPlane(); }},
        SelfTest{"TextureAngle3DConsistency", "TEXTURE ANGLE TO 3D CONSISTENCY",
                 [](kvx::TextureTo3D *t) { return Suite::TestTextureAngle3DConsistency(t); }},
        SelfTest{"UnitFrustumPlaneConsistency", "FRUSTUM UNIT PLANE CONSISTENCY",
                 [](kvx::TextureTo3D *t) { return Suite::TestUnitFrustumPlaneConsistency(t); }},
        SelfTest{"FrustumViewPlaneConsistency", "FRUSTUM VIEW PLANE CONSISTENCY",
                 [](kvx::TextureTo3D *t) { return Suite::TestFrustumViewPlaneConsistency(t); }},
        SelfTest{"FrustumViewPlaneToUnitFrustumPlaneConsistency",
                 "FRUSTUM VIEW TO UNIT FRUSTUM CONSISTENCY",
                 [](kvx::TextureTo3D *t)
                 { return Suite::TestFrustumViewPlaneToUnitFrustumPlaneConsistency(t); }},
        SelfTest{"EulerAngleToTextureConsistency", "EULER ANGLES TO TEXTURE CONSISTENCY",
                 [](kvx::TextureTo3D *t) {
                   return Suite::TestEulerAngleToTextureConsistency(t,
                                                                    kvx::Vector3(0.1, -0.2, 0.3));
                 }},
        SelfTest{"TextureToFrustumViewConsistencyReduced", "TEXTURE TO VIEW FRUSTUM CONSISTENCY",
                 [](kvx::TextureTo3D *t)
                 { return Suite::TestTextureToFrustumViewConsistency(t, ReducedStride); }},
        SelfTest{"3DToFrustumViewConsistency", "3D TO FRUSTUM VIEW CONSISTENCY",
                 [](kvx::TextureTo3D *t) { return Suite::Test3DToFrustumViewConsistency(t); }},
        SelfTest{"FrustumViewToUnitTextureConsistency", "FRUSTUM VIEW TO UNIT TEXTURE CONSISTENCY",
                 [](kvx::TextureTo3D *t)
                 { return Suite::TestFrustumViewToUnitTextureConsistency(t); }}),
    [](::testing::TestParamInfo<SelfTest> const &info) { return std::string(info.param.Name); });

TEST(FrustumConsistencyChecksFull, TextureToFrustumViewConsistency)
{
  if (!FullCountRequested())
  {
    GTEST_SKIP() << "the full count runs in the long tests (KVX_FULL_SELF_TESTS=1)";
  }
  kvx::testing::LogCapture log;
  auto t = UnitSphereMapper();
  EXPECT_TRUE(Suite::TestTextureToFrustumViewConsistency(t));
  // Only the view-plane check, which the test logs but does not count, may
  // complain (far off the frustum's axis the view plane is steep).
  int shown = 0;
  for (std::string const &line : log.Lines())
  {
    if (line.find("WARNING:") == std::string::npos)
    {
      continue;
    }
    if (shown++ < 40)
    {
      std::cout << line << "\n";
    }
    bool const fromViewPlaneCheck =
        line.find(" *** FV+3D CONSISTENCY DIFF : ") != std::string::npos ||
        line.find("           Got FVP  : ") != std::string::npos ||
        line.find("           Got X    : ") != std::string::npos ||
        line.find("           Check FVP: ") != std::string::npos ||
        line.find("           Check X  : ") != std::string::npos;
    EXPECT_TRUE(fromViewPlaneCheck) << line;
  }
}

TEST(FrustumConsistencyChecks, OtherScreensFailTheEllipsoidTests)
{
  auto cylinder = CylinderMapper();
  kvx::Vector2 uv(7, 7);
  int err = Helpers::EulerAnglesToTexture(cylinder, kvx::Vector3(0, 0, 0),
                                          kvx::Vector3(0, 0.1, 0.1), uv, false);
  EXPECT_EQ(err, kvx::KVX_INVALID_PARAMETERS | kvx::KVX_USE_CUSTOM_ERROR_MESSAGE);
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(err), "This Requires an ELLIPSOID screen.");
  EXPECT_TRUE(uv == kvx::Vector2(7, 7));

  auto capped = UnitSphereMapper(90.0);
  ASSERT_TRUE(capped->GetScreenRegion()->GetEllipsoidBoundingBox().IsOneSideCapped());
  err = Helpers::EulerAnglesToTexture(capped, kvx::Vector3(0, 0, 0), kvx::Vector3(0, 0.1, 0.1), uv,
                                      false);
  EXPECT_TRUE(kvx::ErrorHelper::AreErrorsTheSame(err, kvx::KVX_INVALID_PARAMETERS));
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(err), "Screen Space must NOT be Capped.");

  kvx::testing::LogCapture log;
  EXPECT_FALSE(Suite::TestEulerAngleToTextureConsistency(cylinder, kvx::Vector3(0, 0, 0)));
  EXPECT_FALSE(Suite::TestTextureAngle3DConsistency(cylinder));
  // The cylinder's points are not on the unit sphere's texture either.
  EXPECT_FALSE(Suite::ConsistencyCheck_TextureAnd3D(cylinder, kvx::Vector2(0.5f, 0.5f),
                                                    kvx::Vector3(0, 0, 1)));
}

TEST(FrustumConsistencyChecks, MapperWithoutScreenFailsTheTextureTests)
{
  kvx::testing::LogCapture log;
  auto bare = kvx::MakeNew<kvx::TextureTo3D>();
  EXPECT_FALSE(Suite::TestTextureAngle3DConsistency(bare));
  EXPECT_FALSE(Suite::TestEulerAngleToTextureConsistency(bare, kvx::Vector3(0, 0, 0)));
  EXPECT_FALSE(Suite::Test3DToFrustumViewConsistency(bare));
  EXPECT_TRUE(log.Contains("No screen model to place random directions on."));
  EXPECT_FALSE(Suite::TestTextureAngle3DConsistency(nullptr));
  EXPECT_FALSE(Suite::TestFrustumViewToUnitTextureConsistency(nullptr));
}

TEST(FrustumConsistencyChecks, EulerAnglesToTextureRoots)
{
  auto t = UnitSphereMapper();
  kvx::Vector3 const angles(0, 0.3, 0.2);
  kvx::Vector3 const d(std::sin(0.3) * std::cos(0.2), std::sin(0.2), std::cos(0.3) * std::cos(0.2));
  // From the centre: the point of the sphere in the direction itself.
  kvx::Vector2 uv;
  ASSERT_EQ(Helpers::EulerAnglesToTexture(t, kvx::Vector3(0, 0, 0), angles, uv, false),
            kvx::KVX_SUCCESS);
  kvx::Vector3 p;
  ASSERT_EQ(t->ForwardTextureTo3D(uv, p), kvx::KVX_SUCCESS);
  EXPECT_TRUE(p.ApproximateEqualsLINF(d, 1e-5f)) << p;

  // From outside, looking away: both roots negative; the more negative one,
  // the far side behind the eye, is taken.
  kvx::testing::LogCapture log;
  kvx::Vector3 const eye = d * 2.0;
  ASSERT_EQ(Helpers::EulerAnglesToTexture(t, eye, angles, uv, false), kvx::KVX_SUCCESS);
  EXPECT_EQ(log.CountContaining("ERROR:.\\kvxFrustumConsistencyChecks, "), 1);
  EXPECT_TRUE(log.Contains("got both roots to be negative!"));
  ASSERT_EQ(t->ForwardTextureTo3D(uv, p), kvx::KVX_SUCCESS);
  // The root at s = -3 gives -d, whose yaw lies beyond the screen's range.
  kvx::Vector2 farSide;
  ASSERT_EQ(Helpers::EulerAnglesToTexture(t, kvx::Vector3(0, 0, 0), kvx::Vector3(0, 0.3 - Pi, -0.2),
                                          farSide, false),
            kvx::KVX_SUCCESS);
  EXPECT_TRUE(uv.ApproximateEqualsLINF(farSide, 1e-5f)) << uv << " vs " << farSide;

  // A ray that misses the sphere stays at the eye: its own direction.
  log.Clear();
  kvx::Vector3 const sideways(3, 0, 0);
  ASSERT_EQ(Helpers::EulerAnglesToTexture(t, sideways, kvx::Vector3(0, 0, 0), uv, false),
            kvx::KVX_SUCCESS);
  EXPECT_NEAR(uv.Getx(), (Pi / 2 + 100 * Pi / 180) / (200 * Pi / 180), 1e-5);
  EXPECT_NEAR(uv.Gety(), 0.5, 1e-5);
  EXPECT_FALSE(log.Contains("ERROR:"));
}

TEST(FrustumConsistencyChecks, Helpers)
{
  EXPECT_TRUE(Helpers::VectorsWithinSameQuadrant({1, -1, -1}, {-1, 1, -1}, 0));
  EXPECT_FALSE(Helpers::VectorsWithinSameQuadrant({1, 1, 1}, {-1, -1, -1}, 0));
  // A component on the threshold agrees only with another on it.
  EXPECT_FALSE(Helpers::VectorsWithinSameQuadrant({0, 1, 1}, {1, -1, -1}, 0));
  EXPECT_TRUE(Helpers::VectorsWithinSameQuadrant({0, 1, 1}, {0, -1, -1}, 0));

  EXPECT_EQ(Helpers::AngleVectorToString(kvx::Vector3(0, Pi / 2, Pi)),
            "0 1.5708 3.14159 [0 90 180]");
  EXPECT_EQ(Helpers::AngleVectorToString(kvx::Vector2(0, static_cast<float>(Pi))),
            "0 3.14159 [0 180]");

  EXPECT_TRUE(Helpers::VectorEqualsScaled(2, kvx::Vector2(1, -2), kvx::Vector2(2, -4), 1e-6f));
  EXPECT_FALSE(Helpers::VectorEqualsScaled(-2, kvx::Vector2(1, -2), kvx::Vector2(2, -4), 1e-6f));

  struct Case
  {
    kvx::Vector2 Unit;
    kvx::Vector2 ViewPlane;
  } const cases[] = {{{0, 0}, {-1, 1}}, {{1, 1}, {1, -1}}, {{0.5f, 0.5f}, {0, 0}}};
  for (Case const &c : cases)
  {
    kvx::Vector2 f;
    EXPECT_EQ(Helpers::FrustumUnitTextureToFrustumViewPlane(c.Unit, f), kvx::KVX_SUCCESS);
    EXPECT_TRUE(f == c.ViewPlane) << c.Unit << " gave " << f;
  }
}

TEST(FrustumConsistencyChecks, RandomUnitIsTheRuntimeGeneratorOver32767)
{
  kvx::WindowsRandom::Shared().Seed(kvx::testing::SeedGivingRand(32767));
  EXPECT_EQ(Suite::RandomUnit(), 1.0);
  kvx::WindowsRandom::Shared().Seed(kvx::testing::SeedGivingRand(0));
  EXPECT_EQ(Suite::RandomUnit(), 0.0);
  ResetRandom();
  EXPECT_EQ(Suite::RandomUnit(), kvx::testing::WindowsRandFirstNumbers[0] / 32767.0);
}

TEST(FrustumConsistencyChecks, ViewRotationsAreInverse)
{
  auto view = kvx::MakeNew<kvx::FrustumView>();
  double const angles[][3] = {{0.3, -1.2, 0.7}, {-2.0, 2.5, -0.4}, {1.0, 0.0, 3.0}};
  kvx::Vector3 const x(0.2, -0.5, 0.9);
  for (auto const &a : angles)
  {
    view->SetViewAngleA(a[0]);
    view->SetViewAngleB(a[1]);
    view->SetViewAngleC(a[2]);
    kvx::Vector3 v;
    kvx::Vector3 back;
    EXPECT_EQ(Helpers::RotateViewTo3D(view, x, v), kvx::KVX_SUCCESS);
    EXPECT_EQ(Helpers::Rotate3DToView(view, v, back), kvx::KVX_SUCCESS);
    EXPECT_TRUE(back.ApproximateEqualsLINF(x, 1e-12f)) << back;
    // The view axis goes to (sin B cos C, sin C, cos B cos C) whatever A.
    Helpers::RotateViewTo3D(view, kvx::Vector3(0, 0, 1), v);
    EXPECT_TRUE(
        v.ApproximateEqualsLINF(kvx::Vector3(std::sin(a[1]) * std::cos(a[2]), std::sin(a[2]),
                                             std::cos(a[1]) * std::cos(a[2])),
                                1e-12f));
  }
  view->SetViewAngleA(0);
  view->SetViewAngleB(Pi / 4);
  view->SetViewAngleC(0);
  kvx::Vector3 v;
  Helpers::Rotate3DToView(view, kvx::Vector3(1, 0, -1), v);
  EXPECT_TRUE(v.ApproximateEqualsLINF(kvx::Vector3(std::sqrt(2.0), 0, 0), 1e-12f)) << v;
}

TEST(FrustumConsistencyChecks, FailedChecksLogTheirLines)
{
  kvx::testing::LogCapture log;
  kvx::Vector3 const angles(0, 0.3, 0.2);
  kvx::Vector3 const wrong(0, 0, 1);
  EXPECT_FALSE(Suite::ConsistencyCheck_EulerAngleAnd3D(angles, wrong));
  EXPECT_TRUE(log.Contains("WARNING:.\\kvxFrustumConsistencyChecks, "));
  EXPECT_TRUE(log.Contains(" *** EA+3D CONSISTENCY DIFF : "));
  EXPECT_TRUE(log.Contains("           Check X      : "));
  EXPECT_FALSE(Suite::ConsistencyCheck_EulerAngleAndAxisAlignedRotation(angles, wrong));
  EXPECT_TRUE(log.Contains(" *** EA+AAR DIFF    : "));
  EXPECT_TRUE(log.Contains("     Got Rotataion  : "));

  auto t = UnitSphereMapper();
  log.Clear();
  EXPECT_FALSE(
      Suite::ConsistencyCheck_TextureAnd3D(t, kvx::Vector2(0.5f, 0.5f), kvx::Vector3(1, 0, 0)));
  EXPECT_EQ(log.CountContaining("WARNING:"), 5);
  EXPECT_TRUE(
      Suite::ConsistencyCheck_TextureAnd3D(t, kvx::Vector2(0.5f, 0.5f), kvx::Vector3(0, 0, 1)));
  EXPECT_TRUE(Suite::ConsistencyCheck_EulerAngleAndTexture(
      t, kvx::Vector3(0, 0, 0), kvx::Vector3(0, 0, 0), kvx::Vector2(0.5f, 0.5f)));
  EXPECT_FALSE(Suite::ConsistencyCheck_EulerAngleAndTexture(
      t, kvx::Vector3(0, 0, 0), kvx::Vector3(0, 0.5, 0), kvx::Vector2(0.5f, 0.5f)));
  EXPECT_TRUE(log.Contains(" *** EA+TEX CONSISTENCY DIFF : "));
}
