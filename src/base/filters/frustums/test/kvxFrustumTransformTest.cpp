#include "kvxFrustumTransform.h"

#include "kvxErrorHelper.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

namespace
{
// Opens the transform's steps to the tests.
struct Steps : kvx::FrustumTransform
{
  using kvx::FrustumTransform::CreateProjection;
  using kvx::FrustumTransform::FrustumViewPlaneToFrustumUnitTexture;
  using kvx::FrustumTransform::FrustumViewPlaneToUnitFrustumPlane;
  using kvx::FrustumTransform::GetProjection;
  using kvx::FrustumTransform::ProjectFromFrustumViewPlaneToUnitSphere;
  using kvx::FrustumTransform::ProjectFromUnitFrustumPlaneToUnitSphere;
  using kvx::FrustumTransform::ProjectOntoFrustumViewPlane;
  using kvx::FrustumTransform::ProjectOntoUnitFrustumPlane;
  using kvx::FrustumTransform::SetProjection;
  using kvx::FrustumTransform::TextureToFrustumViewPlane;
  using kvx::FrustumTransform::TextureToUnitFrustumPlane;
  using kvx::FrustumTransform::UnitFrustumPlaneToFrustumViewPlane;
  using kvx::FrustumTransform::UpdateProjection;

  static kvx::SmartPointer<Steps> Make() { return kvx::SmartPointer<Steps>::Take(new Steps); }
};

double const Deg45 = std::numbers::pi / 4;

// A view with yaw b and pitch c, A = 0, and the given frustum angles.
kvx::SmartPointer<kvx::FrustumView> MakeView(double b, double c, double left = -Deg45,
                                             double right = Deg45, double bottom = -Deg45,
                                             double top = Deg45)
{
  auto view = kvx::MakeNew<kvx::FrustumView>();
  view->SetViewAngleA(0);
  view->SetViewAngleB(b);
  view->SetViewAngleC(c);
  view->SetForwardVector(
      kvx::Vector3(std::sin(b) * std::cos(c), std::sin(c), std::cos(b) * std::cos(c)));
  view->SetEyePoint(kvx::Vector3(0, 0, 0));
  view->SetLeftAngle(left);
  view->SetRightAngle(right);
  view->SetBottomAngle(bottom);
  view->SetTopAngle(top);
  return view;
}

// A flat screen 2 wide and 2 high at z = 2 (texture (0.5, 0.5) at (0, 0, 2)).
kvx::SmartPointer<kvx::TextureTo3D> FlatMapper()
{
  auto region = kvx::MakeNew<kvx::ScreenRegion>();
  region->SetScreenType(kvx::ScreenRegion::Flat);
  region->SetScreenSpaceRec(kvx::Rectangle(0, 0, 1, 1));
  kvx::FlatScreenParameters flat;
  flat.SetWidth(2);
  flat.SetHeight(2);
  flat.SetZ(1);
  region->SetFlatScreen(flat);
  auto t = kvx::MakeNew<kvx::TextureTo3D>();
  t->SetScreenRegion(region);
  return t;
}
} // namespace

TEST(FrustumTransform, StraightViewHasTheIdentityCamera)
{
  auto camera =
      kvx::SmartPointer<kvx::PinHoleProjection>::Take(Steps::CreateProjection(MakeView(0, 0)));
  ASSERT_TRUE(camera);
  EXPECT_EQ(camera->GetReferenceCount(), 1);
  for (int r = 0; r < 3; ++r)
  {
    for (int c = 0; c < 3; ++c)
    {
      EXPECT_NEAR(camera->GetRotationMatrix()->GetElement(r, c), r == c ? 1.0 : 0.0, 1e-15);
    }
  }
  kvx::Vector2 p;
  bool inFront = false;
  ASSERT_EQ(Steps::ProjectOntoUnitFrustumPlane(kvx::Vector3(1, 2, 4), camera, p, inFront),
            kvx::KVX_SUCCESS);
  EXPECT_TRUE(inFront);
  EXPECT_FLOAT_EQ(p.Getx(), 0.25f);
  EXPECT_FLOAT_EQ(p.Gety(), 0.5f);
  ASSERT_EQ(Steps::ProjectOntoUnitFrustumPlane(kvx::Vector3(1, 2, -4), camera, p, inFront),
            kvx::KVX_SUCCESS);
  EXPECT_FALSE(inFront);
}

TEST(FrustumTransform, CameraLooksAlongTheForwardVector)
{
  double const views[][2] = {{0.3, 0.2}, {-1.2, 0.7}, {2.8, -0.4}, {Deg45, -Deg45}};
  for (auto const &v : views)
  {
    auto view = MakeView(v[0], v[1]);
    auto camera = kvx::SmartPointer<kvx::PinHoleProjection>::Take(Steps::CreateProjection(view));
    kvx::Matrix3x3 const *m = camera->GetRotationMatrix();
    kvx::Vector3 q;
    m->MultiplyVector3(view->GetForwardVector(), q);
    EXPECT_TRUE(q.ApproximateEqualsLINF(kvx::Vector3(0, 0, 1), 1e-12f)) << q;
    // A right-handed orthonormal frame whose up has no sideways part.
    EXPECT_NEAR(m->Determinant(), 1.0, 1e-12);
    kvx::Vector3 right;
    m->GetRow(0, right);
    EXPECT_NEAR(right.Gety(), 0.0, 1e-12);
    EXPECT_GT(right.Getx() * std::cos(v[0]) - right.Getz() * std::sin(v[0]), 0.0);
  }
}

TEST(FrustumTransform, FrustumPlaneConversions)
{
  auto t = Steps::Make();
  t->SetFrustumView(MakeView(0, 0));
  t->SetTextureTo3D(FlatMapper());
  ASSERT_TRUE(t->IsInitialized());

  kvx::Vector2 viewPlane;
  ASSERT_EQ(t->UnitFrustumPlaneToFrustumViewPlane(kvx::Vector2(1, 1), viewPlane), kvx::KVX_SUCCESS);
  EXPECT_TRUE(viewPlane.ApproximateEqualsLINF(kvx::Vector2(1, 1), 1e-6f)) << viewPlane;
  kvx::Vector2 unit;
  ASSERT_EQ(t->FrustumViewPlaneToFrustumUnitTexture(viewPlane, unit), kvx::KVX_SUCCESS);
  EXPECT_TRUE(unit.ApproximateEqualsLINF(kvx::Vector2(1, 0), 1e-6f)) << unit;
  ASSERT_EQ(t->UnitFrustumPlaneToFrustumViewPlane(kvx::Vector2(0, 0), viewPlane), kvx::KVX_SUCCESS);
  ASSERT_EQ(t->FrustumViewPlaneToFrustumUnitTexture(viewPlane, unit), kvx::KVX_SUCCESS);
  EXPECT_TRUE(unit.ApproximateEqualsLINF(kvx::Vector2(0.5f, 0.5f), 1e-6f)) << unit;
}

TEST(FrustumTransform, ViewPlaneAndUnitPlaneRoundTrip)
{
  auto t = Steps::Make();
  t->SetFrustumView(MakeView(0.2, 0.1, -0.3, 0.5, -0.25, 0.4));
  t->SetTextureTo3D(FlatMapper());
  for (float x = -1.5f; x <= 1.5f; x += 0.25f)
  {
    for (float y = -1.5f; y <= 1.5f; y += 0.25f)
    {
      kvx::Vector2 plane;
      kvx::Vector2 back;
      ASSERT_EQ(t->FrustumViewPlaneToUnitFrustumPlane(kvx::Vector2(x, y), plane), kvx::KVX_SUCCESS);
      ASSERT_EQ(t->UnitFrustumPlaneToFrustumViewPlane(plane, back), kvx::KVX_SUCCESS);
      EXPECT_TRUE(back.ApproximateEqualsLINF(kvx::Vector2(x, y), 1e-5f)) << x << " " << y;
    }
  }
  // The corner of the view plane is the corner of the frustum.
  kvx::Vector2 corner;
  ASSERT_EQ(t->FrustumViewPlaneToUnitFrustumPlane(kvx::Vector2(-1, 1), corner), kvx::KVX_SUCCESS);
  EXPECT_NEAR(corner.Getx(), std::tan(-0.3), 1e-6);
  EXPECT_NEAR(corner.Gety(), std::tan(0.4), 1e-6);
}

TEST(FrustumTransform, UnitSphereIsTheInverseOfTheProjection)
{
  auto t = Steps::Make();
  t->SetFrustumView(MakeView(-0.7, 0.3, -0.5, 0.5, -0.4, 0.4));
  t->SetTextureTo3D(FlatMapper());
  kvx::Vector3 const points[] = {{0.1, 0.2, 1}, {-0.8, 0.5, 0.6}, {-1, 1, 2}};
  for (kvx::Vector3 const &x : points)
  {
    kvx::Vector2 viewPlane;
    bool inFront = false;
    ASSERT_EQ(t->ProjectOntoFrustumViewPlane(x, viewPlane, inFront), kvx::KVX_SUCCESS);
    EXPECT_TRUE(inFront);
    kvx::Vector3 direction;
    ASSERT_EQ(t->ProjectFromFrustumViewPlaneToUnitSphere(viewPlane, direction), kvx::KVX_SUCCESS);
    kvx::Vector3 unit = x;
    unit.Normalize();
    EXPECT_TRUE(direction.ApproximateEqualsLINF(unit, 1e-5f)) << direction << " vs " << unit;
  }
}

TEST(FrustumTransform, WarpTextureToFrustumView)
{
  auto t = kvx::MakeNew<kvx::FrustumTransform>();
  t->SetFrustumView(MakeView(0, 0));
  t->SetTextureTo3D(FlatMapper());
  // The screen spans +-1 at depth 2: texture corners lie at +-26.57 degrees.
  struct Case
  {
    kvx::Vector2 Texture;
    kvx::Vector2 Unit;
  } const cases[] = {
      {{0.5f, 0.5f}, {0.5f, 0.5f}},
      {{1, 1}, {0.75f, 0.25f}},
      {{0, 0}, {0.25f, 0.75f}},
  };
  for (Case const &c : cases)
  {
    kvx::Vector2 unit;
    ASSERT_EQ(t->WarpTextureToFrustumView(c.Texture, unit), kvx::KVX_SUCCESS);
    EXPECT_TRUE(unit.ApproximateEqualsLINF(c.Unit, 1e-6f)) << c.Texture << " gave " << unit;
  }

  // Points beside a narrow frustum are not refused.
  auto narrow = kvx::MakeNew<kvx::FrustumTransform>();
  narrow->SetFrustumView(MakeView(0, 0, -0.1, 0.1, -0.1, 0.1));
  narrow->SetTextureTo3D(FlatMapper());
  kvx::Vector2 unit;
  ASSERT_EQ(narrow->WarpTextureToFrustumView(kvx::Vector2(1, 0.5f), unit), kvx::KVX_SUCCESS);
  EXPECT_GT(unit.Getx(), 1.0f);
}

TEST(FrustumTransform, PointBehindTheViewer)
{
  kvx::testing::LogCapture log;
  auto t = kvx::MakeNew<kvx::FrustumTransform>();
  auto mapper = FlatMapper();
  mapper->SetEyePoint(kvx::Vector3(0, 0, 3)); // beyond the screen
  t->SetFrustumView(MakeView(0, 0));
  t->SetTextureTo3D(mapper);
  kvx::Vector2 unit(7, 7);
  int const err = t->WarpTextureToFrustumView(kvx::Vector2(0.5f, 0.5f), unit);
  EXPECT_EQ(err, kvx::KVX_FRUSTUM_POINT_NOT_IN_FRONT | kvx::KVX_USE_CUSTOM_ERROR_MESSAGE);
  EXPECT_STREQ(
      kvx::ErrorHelper::GetErrorMessage(err),
      "A point is not in front of the frustum plane. This error indicates a viewpoint that would "
      "require a viewer to see 180 degrees or more of projectors(s) on a single graphics card. "
      "Please make sure the calibration is reasonable by turning off the SDK in the Hardware "
      "Configuration Wizard and then \"Change Fill Region\". If the calibration is reasonable, "
      "turn the SDK back on and try moving the viewpoint away from the screen in the Advanced "
      "Configuration menu in order to decrease the angular extent required.");
  EXPECT_TRUE(unit == kvx::Vector2(7, 7));
}

TEST(FrustumTransform, MissingPartsAreReported)
{
  kvx::testing::LogCapture log;
  auto t = Steps::Make();
  kvx::Vector2 out(7, 7);
  bool inFront = false;
  char const *const frustum = "Programmer Error: Frustum must be initialized before this call.";
  // The custom text is that of the latest error: check each at once.
  auto expectMissing = [](int code, char const *text)
  {
    EXPECT_EQ(code, kvx::KVX_FRUSTUM_NOT_INITIALIZED | kvx::KVX_USE_CUSTOM_ERROR_MESSAGE);
    EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(code), text);
  };
  expectMissing(t->WarpTextureToFrustumView(kvx::Vector2(0.5f, 0.5f), out), frustum);
  expectMissing(t->UnitFrustumPlaneToFrustumViewPlane(kvx::Vector2(0, 0), out), frustum);
  expectMissing(t->FrustumViewPlaneToUnitFrustumPlane(kvx::Vector2(0, 0), out), frustum);
  expectMissing(t->TextureToFrustumViewPlane(kvx::Vector2(0, 0), out, inFront), frustum);
  expectMissing(
      Steps::TextureToUnitFrustumPlane(kvx::Vector2(0, 0), nullptr, nullptr, out, inFront),
      frustum);
  expectMissing(t->UpdateProjection(),
                "Programmer Error: FrustumView and TextureTo3D must be set before this call.");
  expectMissing(t->ProjectOntoFrustumViewPlane(kvx::Vector3(0, 0, 1), out, inFront),
                "Programmer Error: Frustum Projection must be initialized before this call.");
  EXPECT_TRUE(out == kvx::Vector2(7, 7));

  // A view alone builds no camera; the mapper completes it.
  t->SetFrustumView(MakeView(0, 0));
  EXPECT_EQ(t->GetProjection(), nullptr);
  EXPECT_FALSE(t->IsInitialized());
  t->SetTextureTo3D(FlatMapper());
  EXPECT_NE(t->GetProjection(), nullptr);
  EXPECT_TRUE(t->IsInitialized());
}

TEST(FrustumTransform, CopyFromSharesTheParts)
{
  auto source = Steps::Make();
  auto view = MakeView(0.1, 0.2);
  auto mapper = FlatMapper();
  source->SetFrustumView(view);
  source->SetTextureTo3D(mapper);
  auto copy = Steps::Make();
  copy->CopyFrom(source);
  EXPECT_EQ(copy->GetFrustumView(), view.Get());
  EXPECT_EQ(copy->GetTextureTo3D(), mapper.Get());
  EXPECT_EQ(copy->GetProjection(), source->GetProjection());

  // Without a camera in the source the copy has none either, though view
  // and mapper are set.
  auto cameraless = Steps::Make();
  cameraless->SetFrustumView(view);
  cameraless->SetTextureTo3D(mapper);
  cameraless->SetProjection(nullptr);
  auto other = Steps::Make();
  other->SetFrustumView(MakeView(0.3, 0));
  other->SetTextureTo3D(FlatMapper());
  ASSERT_NE(other->GetProjection(), nullptr);
  other->CopyFrom(cameraless);
  EXPECT_EQ(other->GetFrustumView(), view.Get());
  EXPECT_EQ(other->GetTextureTo3D(), mapper.Get());
  EXPECT_EQ(other->GetProjection(), nullptr);
  EXPECT_FALSE(other->IsInitialized());

  std::ostringstream os;
  copy->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find("Frustum View:  Not Null\n"), std::string::npos);
  EXPECT_NE(os.str().find("Texture To 3D:  Not Null\n"), std::string::npos);
  EXPECT_NE(os.str().find("Projection:  Not Null\n"), std::string::npos);
  EXPECT_NE(os.str().find("Theta X: "), std::string::npos);
}
