#include "kvxTextureTo3D.h"

#include "kvxErrorHelper.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

namespace
{
kvx::SmartPointer<kvx::ScreenRegion> FlatRegion()
{
  auto region = kvx::MakeNew<kvx::ScreenRegion>();
  region->SetScreenType(kvx::ScreenRegion::Flat);
  region->SetScreenSpaceRec(kvx::Rectangle(0, 0, 2, 1));
  kvx::FlatScreenParameters flat;
  flat.SetWidth(2);
  flat.SetHeight(1);
  flat.SetZ(1);
  region->SetFlatScreen(flat);
  return region;
}

kvx::SmartPointer<kvx::TextureTo3D> MapperFor(kvx::ScreenRegion *region)
{
  auto t = kvx::MakeNew<kvx::TextureTo3D>();
  t->SetScreenRegion(region);
  return t;
}

void ExpectPoint(kvx::TextureTo3D const *t, kvx::Vector2 const &uv, kvx::Vector3 const &expected)
{
  kvx::Vector3 p;
  ASSERT_EQ(t->ForwardTextureTo3D(uv, p), kvx::KVX_SUCCESS);
  EXPECT_TRUE(p.ApproximateEqualsLINF(expected, 1e-6f))
      << "texture " << uv << " gave " << p << ", expected " << expected;
}

// Reaches the screen-space step.
struct ScreenSpaceStep : kvx::TextureTo3D
{
  static int Map(kvx::TextureTo3D const *t, kvx::Vector2 const &uv, kvx::Vector2 &screen)
  {
    return (t->*(&ScreenSpaceStep::TextureToScreenSpace))(uv, screen);
  }
};
} // namespace

TEST(TextureTo3D, FlatScreenPointsRelativeToTheEye)
{
  auto region = FlatRegion();
  auto t = MapperFor(region);
  ASSERT_TRUE(t->IsInitialized());
  kvx::Vector2 screen;
  ASSERT_EQ(ScreenSpaceStep::Map(t, kvx::Vector2(0.5f, 0.5f), screen), kvx::KVX_SUCCESS);
  EXPECT_TRUE(screen == kvx::Vector2(1, 0.5f));
  ExpectPoint(t, kvx::Vector2(0.5f, 0.5f), kvx::Vector3(0, 0, 2));
  ExpectPoint(t, kvx::Vector2(0, 0), kvx::Vector3(-1, -0.5, 2));
  ExpectPoint(t, kvx::Vector2(1, 1), kvx::Vector3(1, 0.5, 2));

  t->SetEyePoint(kvx::Vector3(0, 0, 2));
  ExpectPoint(t, kvx::Vector2(0.5f, 0.5f), kvx::Vector3(0, 0, 0));
  ExpectPoint(t, kvx::Vector2(0, 0), kvx::Vector3(-1, -0.5, 0));
}

TEST(TextureTo3D, EyeViewTurnsThePointBeforeTheEyeIsSubtracted)
{
  auto region = FlatRegion();
  auto t = MapperFor(region);
  auto turn = kvx::MakeNew<kvx::Matrix3x3>();
  // A quarter turn about y takes +z to +x.
  turn->FillRotationAboutAxis(kvx::Vector3(0, 1, 0), std::numbers::pi / 2);
  t->SetEyeView(turn);
  t->SetEyePoint(kvx::Vector3(1, 0, 0));
  ExpectPoint(t, kvx::Vector2(0.5f, 0.5f), kvx::Vector3(1, 0, 0));
  ExpectPoint(t, kvx::Vector2(0, 0.5f), kvx::Vector3(1, 0, 1));
  EXPECT_EQ(t->GetEyeView(), turn.Get());
}

TEST(TextureTo3D, CylinderAppliesTheAngleOffset)
{
  auto region = kvx::MakeNew<kvx::ScreenRegion>();
  region->SetScreenType(kvx::ScreenRegion::Cylinder);
  region->SetScreenSpaceRec(kvx::Rectangle(0, 0, 1, 2));
  kvx::CylinderParameters cylinder;
  cylinder.SetMaxAngleInRadians(1.0);
  cylinder.SetAngleOffsetInRadians(0.2);
  cylinder.SetHeight(2);
  cylinder.SetRadius(3);
  region->SetCylinderInfo(cylinder);
  auto t = MapperFor(region);
  // Screen (0.5, 1): angle 0.5 - (0.5 - 0.2) from the middle, height 0.
  kvx::Vector3 p;
  ASSERT_EQ(t->ForwardTextureTo3D(kvx::Vector2(0.5f, 0.5f), p), kvx::KVX_SUCCESS);
  EXPECT_NEAR(p.Getx(), 3 * std::sin(0.2), 1e-6);
  EXPECT_NEAR(p.Gety(), 0, 1e-6);
  EXPECT_NEAR(p.Getz(), 3 * std::cos(0.2), 1e-6);
  ASSERT_EQ(t->ForwardTextureTo3D(kvx::Vector2(0, 1), p), kvx::KVX_SUCCESS);
  EXPECT_NEAR(p.Getx(), 3 * std::sin(-0.3), 1e-6);
  EXPECT_NEAR(p.Gety(), 1, 1e-6);
}

TEST(TextureTo3D, DomeAndEllipsoidCentreLiesOnTheZAxis)
{
  auto dome = kvx::MakeNew<kvx::ScreenRegion>();
  dome->SetScreenType(kvx::ScreenRegion::Dome);
  dome->SetScreenSpaceRec(kvx::Rectangle(-1, -1, 1, 1));
  dome->SetDomeRadius(4);
  dome->SetDomePhiMaxInDegrees(90);
  ExpectPoint(MapperFor(dome), kvx::Vector2(0.5f, 0.5f), kvx::Vector3(0, 0, 4));

  auto ellipsoid = kvx::MakeNew<kvx::ScreenRegion>();
  ellipsoid->SetScreenType(kvx::ScreenRegion::EllipsoidBoundingBox);
  ellipsoid->SetScreenSpaceRec(kvx::Rectangle(-1, -0.5f, 1, 0.5f));
  kvx::EllipsoidAngleBoundingBoxParameters box;
  box.SetXAxisRadius(2);
  box.SetYAxisRadius(3);
  box.SetZAxisRadius(5);
  box.SetMinXAngleInRadians(-1);
  box.SetMaxXAngleInRadians(1);
  box.SetMinYAngleInRadians(-0.5);
  box.SetMaxYAngleInRadians(0.5);
  ASSERT_FALSE(box.IsOneSideCapped());
  ellipsoid->SetEllipsoidBoundingBox(box);
  auto t = MapperFor(ellipsoid);
  ExpectPoint(t, kvx::Vector2(0.5f, 0.5f), kvx::Vector3(0, 0, 5));
  // The angles of the rectangle's corner.
  ExpectPoint(t, kvx::Vector2(1, 1),
              kvx::Vector3(2 * std::sin(1.0) * std::cos(0.5), 3 * std::sin(0.5),
                           5 * std::cos(1.0) * std::cos(0.5)));
}

TEST(TextureTo3D, SweptArcBands)
{
  double const a = 0.06981317007977318;
  double const b = 0.20943951023931956;
  auto region = kvx::MakeNew<kvx::ScreenRegion>();
  region->SetScreenType(kvx::ScreenRegion::CustomSweptArc);
  // The texture v runs over the elevation from -a to just above b.
  float const low = static_cast<float>(-a);
  float const high = static_cast<float>(b + 0.001);
  region->SetScreenSpaceRec(kvx::Rectangle(0, low, 1, high));
  kvx::CustomSweptArcParameters arc;
  arc.SetXAxisRadius(2);
  arc.SetYAxisRadius(2);
  arc.SetZAxisRadius(2);
  region->SetCustomSweptArc(arc);
  auto t = MapperFor(region);

  // At -a the arc is still the ellipsoid.
  kvx::Vector3 p;
  ASSERT_EQ(t->ForwardTextureTo3D(kvx::Vector2(0, 0), p), kvx::KVX_SUCCESS);
  double const phi = low;
  EXPECT_NEAR(p.Getx(), 0, 1e-9);
  EXPECT_NEAR(p.Gety(), 2 * std::sin(phi), 1e-6);
  EXPECT_NEAR(p.Getz(), 2 * std::cos(phi), 1e-6);

  // Just above b the top is flat, its radius just below 1 - a / (pi / 2).
  ASSERT_EQ(t->ForwardTextureTo3D(kvx::Vector2(0, 1), p), kvx::KVX_SUCCESS);
  EXPECT_EQ(p.Gety(), 0.0);
  double const factor = p.Getz() / 2;
  EXPECT_LT(factor, 1 - a / (std::numbers::pi / 2));
  EXPECT_GT(factor, 1 - a / (std::numbers::pi / 2) - 0.001);

  // The middle band joins both ends: continuous at b.
  region->SetScreenSpaceRec(kvx::Rectangle(0, static_cast<float>(b), 1, static_cast<float>(b)));
  kvx::Vector3 atB;
  ASSERT_EQ(t->ForwardTextureTo3D(kvx::Vector2(0, 0), atB), kvx::KVX_SUCCESS);
  EXPECT_NEAR(atB.Gety(), 0, 1e-6);
  EXPECT_NEAR(atB.Getz() / 2, 1 - a / (std::numbers::pi / 2), 1e-6);
}

TEST(TextureTo3D, UnsupportedScreensAndMissingRegion)
{
  kvx::testing::LogCapture log;
  auto t = kvx::MakeNew<kvx::TextureTo3D>();
  EXPECT_FALSE(t->IsInitialized());
  kvx::Vector3 p(1, 2, 3);
  int err = t->ForwardTextureTo3D(kvx::Vector2(0.5f, 0.5f), p);
  EXPECT_EQ(err, kvx::KVX_SCREEN_MODEL_NOT_INITIALIZED | kvx::KVX_USE_CUSTOM_ERROR_MESSAGE);
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(err),
               "The ScreenRegion must be set before this call.");
  EXPECT_TRUE(p == kvx::Vector3(1, 2, 3));

  auto region = kvx::MakeNew<kvx::ScreenRegion>();
  region->SetScreenSpaceRec(kvx::Rectangle(0, 0, 1, 1));
  t->SetScreenRegion(region);
  int const types[] = {kvx::ScreenRegion::Cave, kvx::ScreenRegion::ControlPointDefined, 12};
  for (int const type : types)
  {
    region->SetScreenType(type);
    err = t->ForwardTextureTo3D(kvx::Vector2(0.5f, 0.5f), p);
    EXPECT_TRUE(kvx::ErrorHelper::AreErrorsTheSame(err, kvx::KVX_NOT_IMPLEMENTED));
    std::string const expected =
        "ScreenModel for screen type '" + std::to_string(type) + "' is not implemented yet.";
    EXPECT_EQ(kvx::ErrorHelper::GetErrorMessage(err), expected);
    EXPECT_TRUE(p == kvx::Vector3(1, 2, 3));
  }
  EXPECT_TRUE(log.Contains("ERROR:.\\kvxTextureTo3D, "));
}

TEST(TextureTo3D, ArticulatedPointOffTheScreenIsUnsetLessTheEye)
{
  auto region = kvx::MakeNew<kvx::ScreenRegion>();
  region->SetScreenType(kvx::ScreenRegion::ArticulatedFlat);
  region->SetScreenSpaceRec(kvx::Rectangle(0, 0, 1, 1));
  auto t = MapperFor(region);
  t->SetEyePoint(kvx::Vector3(1, 1, 1));
  // No panels: every point maps nowhere, and nothing is reported.
  ExpectPoint(t, kvx::Vector2(0.5f, 0.5f), kvx::Vector3(-8.777, -8.777, -8.777));
}

TEST(TextureTo3D, HoldsItsObjectsCounted)
{
  auto region = FlatRegion();
  auto turn = kvx::MakeNew<kvx::Matrix3x3>();
  {
    auto t = MapperFor(region);
    t->SetEyeView(turn);
    EXPECT_EQ(region->GetReferenceCount(), 2);
    EXPECT_EQ(turn->GetReferenceCount(), 2);
    t->SetScreenRegion(region); // the same object again changes nothing
    EXPECT_EQ(region->GetReferenceCount(), 2);
    std::ostringstream os;
    t->PrintSelf(os, kvx::Indent());
    EXPECT_NE(os.str().find("ScreenRegion:  Not Null\n"), std::string::npos);
    EXPECT_NE(os.str().find("EyeView:  Not Null\n"), std::string::npos);
    EXPECT_TRUE(os.str().ends_with("\n\n"));
  }
  EXPECT_EQ(region->GetReferenceCount(), 1);
  EXPECT_EQ(turn->GetReferenceCount(), 1);
}
