// Modelled screens: meshes, 3-D points and self-occlusion; scene ownership.
#include "kvxModeledCylinderScreen.h"
#include "kvxModeledEllipsoidAngleBoundingBoxScreen.h"
#include "kvxModeledScene.h"
#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
double const Degree = std::numbers::pi / 180.0;

void ExpectNear(kvx::Vector3 const &a, kvx::Vector3 const &b, double tolerance)
{
  EXPECT_NEAR(a.Getx(), b.Getx(), tolerance);
  EXPECT_NEAR(a.Gety(), b.Gety(), tolerance);
  EXPECT_NEAR(a.Getz(), b.Getz(), tolerance);
}

// A scene without presets, to test what the base does.
class PlainScene : public kvx::ModeledScene
{
public:
  kvxTypeMacro(PlainScene, kvx::ModeledScene);
  kvxNewMacro(PlainScene);
  void PlaceProjector(int const &, kvx::ModeledOpticalObject *) override {}
  void PlaceCamera(int const &, kvx::ModeledOpticalObject *) override {}

protected:
  PlainScene() = default;
};
} // namespace

TEST(ModeledScreens, CylinderMeshSpansTheArc)
{
  auto s = kvx::MakeNew<kvx::ModeledCylinderScreen>();
  EXPECT_STREQ(s->GetClassName(), "ModeledCylinderScreen");
  EXPECT_EQ(s->m_Mesh, nullptr);
  s->CreateScreenMesh();
  ASSERT_NE(s->m_Mesh, nullptr);
  double const a = s->m_Parameters.GetMaxAngleInRadians();
  double const h = s->m_Parameters.GetHeight();
  EXPECT_NEAR(a, 140 * Degree, 1e-12);
  EXPECT_EQ(s->m_Mesh->GetNumPoints(), 300);
  EXPECT_EQ(s->m_Mesh->GetNumTriangles(), 522);
  EXPECT_NEAR(s->m_Mesh->GetPoint(0).Getx(), -a / 2, 1e-5);
  EXPECT_NEAR(s->m_Mesh->GetPoint(0).Gety(), -h / 2, 1e-5);
  EXPECT_NEAR(s->m_Mesh->GetPoint(299).Getx(), a / 2, 1e-5);
  EXPECT_NEAR(s->m_Mesh->GetPoint(299).Gety(), h / 2, 1e-5);
  // A second call rebuilds from the current parameters.
  s->m_Parameters.SetHeight(2.0);
  s->CreateScreenMesh();
  EXPECT_NEAR(s->m_Mesh->GetPoint(299).Gety(), 1.0, 1e-5);
}

TEST(ModeledScreens, CylinderMiddleLiesOnTheConcaveSide)
{
  struct Case
  {
    bool concave;
    double maxAngle;
    double z;
  } const cases[] = {{false, 2.0, -6.0}, {true, 2.0, 6.0}, {false, 2 * std::numbers::pi, 6.0}};
  for (Case const &c : cases)
  {
    auto s = kvx::MakeNew<kvx::ModeledCylinderScreen>();
    s->m_Parameters.SetConcave(c.concave);
    s->m_Parameters.SetMaxAngleInRadians(c.maxAngle);
    ExpectNear(s->ScreenCoordinatesTo3D(kvx::Vector2(0, 0)), kvx::Vector3(0, 0, c.z), 1e-12);
    // The angle offset is never applied.
    s->m_Parameters.SetAngleOffsetInRadians(0.5);
    kvx::Vector3 const p = s->ScreenCoordinatesTo3D(kvx::Vector2(0.25f, 1.5f));
    EXPECT_NEAR(p.Getx(), 6 * std::sin(0.25), 1e-6);
    EXPECT_NEAR(p.Gety(), 1.5, 1e-6);
    EXPECT_FALSE(s->IsOccluded(kvx::Vector2(0, 0), p, kvx::Vector3(0, 0, -100)));
  }
}

TEST(ModeledScreens, EllipsoidMeshSpansTheAngleBox)
{
  auto s = kvx::MakeNew<kvx::ModeledEllipsoidAngleBoundingBoxScreen>();
  EXPECT_STREQ(s->GetClassName(), "ModeledEllipsoidAngleBoundingBoxScreen");
  EXPECT_GT(s->m_Parameters.GetMaxXAngleInRadians(), s->m_Parameters.GetMinXAngleInRadians());
  s->m_Parameters.SetMaxXAngleInRadians(50 * Degree);
  s->CreateScreenMesh();
  ASSERT_NE(s->m_Mesh, nullptr);
  EXPECT_EQ(s->m_Mesh->GetNumPoints(), 900);
  EXPECT_NEAR(s->m_Mesh->GetPoint(0).Getx(), -40 * Degree, 1e-6);
  EXPECT_NEAR(s->m_Mesh->GetPoint(0).Gety(), -30 * Degree, 1e-6);
  EXPECT_NEAR(s->m_Mesh->GetPoint(899).Getx(), 50 * Degree, 1e-5);
  EXPECT_NEAR(s->m_Mesh->GetPoint(899).Gety(), 35 * Degree, 1e-5);
  s->m_Parameters.SetXAxisRadius(2);
  s->m_Parameters.SetYAxisRadius(3);
  s->m_Parameters.SetZAxisRadius(5);
  kvx::Vector2 const x(0.3f, -0.2f);
  double const ax = x.Getx();
  double const ay = x.Gety();
  ExpectNear(s->ScreenCoordinatesTo3D(x),
             kvx::Vector3(2 * std::sin(ax) * std::cos(ay), 3 * std::sin(ay),
                          5 * std::cos(ax) * std::cos(ay)),
             1e-12);
}

TEST(ModeledScreens, EllipsoidHidesItsFarSideBehindTheBox)
{
  auto s = kvx::MakeNew<kvx::ModeledEllipsoidAngleBoundingBoxScreen>();
  kvx::EllipsoidAngleBoundingBoxParameters &e = s->m_Parameters;
  e.SetXAxisRadius(4);
  e.SetYAxisRadius(3);
  e.SetZAxisRadius(5);
  // The whole ellipsoid: seen from its centre nothing is hidden.
  e.SetMinXAngleInRadians(-std::numbers::pi);
  e.SetMaxXAngleInRadians(std::numbers::pi);
  e.SetMinYAngleInRadians(-1.5);
  e.SetMaxYAngleInRadians(1.5);
  kvx::Vector2 const coordinates[] = {{0, 0}, {1.0f, 0.5f}, {-2.5f, -1.0f}, {3.0f, 1.2f}};
  for (kvx::Vector2 const &c : coordinates)
  {
    EXPECT_FALSE(s->IsOccluded(c, s->ScreenCoordinatesTo3D(c), kvx::Vector3(0, 0, 0)));
  }
  // From outside at -z, the point at +z is behind the front side at -z.
  kvx::Vector2 const far(0, 0);
  kvx::Vector3 const farPoint = s->ScreenCoordinatesTo3D(far);
  kvx::Vector3 const outside(0, 0, -20);
  EXPECT_TRUE(s->IsOccluded(far, farPoint, outside));
  // The front point itself is not hidden.
  kvx::Vector2 const front(static_cast<float>(std::numbers::pi), 0);
  EXPECT_FALSE(s->IsOccluded(front, s->ScreenCoordinatesTo3D(front), outside));
  // A hole in the box around the front crossing (X = +-pi): just inside the
  // 0.01 margin it still hides, farther out it does not.
  e.SetMinXAngleInRadians(-std::numbers::pi + 0.1);
  e.SetMaxXAngleInRadians(std::numbers::pi - 0.1);
  EXPECT_FALSE(s->IsOccluded(far, farPoint, outside));
  e.SetMinXAngleInRadians(-std::numbers::pi + 0.005);
  e.SetMaxXAngleInRadians(std::numbers::pi - 0.005);
  EXPECT_TRUE(s->IsOccluded(far, farPoint, outside));
  // A line that misses the ellipsoid hides nothing.
  EXPECT_FALSE(s->IsOccluded(far, kvx::Vector3(100, 100, 0), kvx::Vector3(100, 100, -20)));
}

TEST(ModeledScene, ReleasesEverythingPushed)
{
  auto keep = kvx::MakeNew<kvx::ModeledOpticalObject>();
  EXPECT_EQ(keep->m_Width, -1);
  EXPECT_NE(keep->m_Projection, nullptr);
  {
    auto scene = kvx::MakeNew<PlainScene>();
    scene->SetScreen(kvx::MakeNew<kvx::ModeledCylinderScreen>());
    for (int i = 0; i < 5; ++i)
    {
      keep->Register();
      scene->m_Projectors.Push(keep);
    }
    for (int i = 0; i < 3; ++i)
    {
      keep->Register();
      scene->m_Cameras.Push(keep);
    }
    EXPECT_EQ(scene->GetNumProjectors(), 5);
    EXPECT_EQ(scene->GetNumCameras(), 3);
    EXPECT_EQ(keep->GetReferenceCount(), 9);
  }
  EXPECT_EQ(keep->GetReferenceCount(), 1);
}

TEST(ModeledOpticalObject, PrintsItsProjection)
{
  auto o = kvx::MakeNew<kvx::ModeledOpticalObject>();
  std::ostringstream text;
  o->PrintSelf(text, kvx::Indent());
  EXPECT_NE(text.str().find("Projection Not Null"), std::string::npos);
  o->SetProjection(nullptr);
  std::ostringstream none;
  o->PrintSelf(none, kvx::Indent());
  EXPECT_NE(none.str().find("Projection NULL"), std::string::npos);
}
