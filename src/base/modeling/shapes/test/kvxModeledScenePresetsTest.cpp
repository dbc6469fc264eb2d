// Preset scenes: where their projectors and cameras stand and look.
#include "kvxCreatePinHoleProjectionFromPosition.h"
#include "kvxModeledCylinderScene1.h"
#include "kvxModeledEllipsoidAngleBoundingBoxScene1.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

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

// The view direction of a placed pin-hole: row 2 of its rotation.
kvx::Vector3 ViewOf(kvx::ModeledOpticalObject const &o)
{
  kvx::Vector3 row;
  o.m_Projection->GetRotationMatrix()->GetRow(2, row);
  return row;
}
} // namespace

TEST(ScenePlacement, AxisAlignedGivesIdentityInEitherOrder)
{
  for (bool viewFirst : {true, false})
  {
    auto b = kvx::MakeNew<kvx::CreatePinHoleProjectionFromPosition>();
    b->SetPosition(kvx::Vector3(1, -2, 3));
    if (viewFirst)
    {
      b->SetViewDirection(kvx::Vector3(0, 0, 1));
      b->SetUpDirection(kvx::Vector3(0, 1, 0));
    }
    else
    {
      b->SetUpDirection(kvx::Vector3(0, 1, 0));
      b->SetViewDirection(kvx::Vector3(0, 0, 1));
    }
    // A second direction no longer changes the side.
    b->SetUpDirection(kvx::Vector3(0, 1, 0));
    b->ComputeRotation();
    b->ComputeTranslation();
    kvx::Matrix3x3 const *r = b->GetProjection()->GetRotationMatrix();
    ASSERT_NE(r, nullptr);
    for (int i = 0; i < 3; ++i)
    {
      for (int j = 0; j < 3; ++j)
      {
        EXPECT_DOUBLE_EQ(r->GetElement(i, j), i == j ? 1.0 : 0.0);
      }
    }
    ExpectNear(b->GetProjection()->GetTranslation(), kvx::Vector3(-1, 2, -3), 0);
  }
}

TEST(ModeledCylinderScene1, ProjectorsStandSideBySide)
{
  kvx::testing::LogCapture log;
  auto scene = kvx::MakeNew<kvx::ModeledCylinderScene1>();
  auto const *screen = dynamic_cast<kvx::ModeledCylinderScreen *>(scene->m_Screen);
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->m_Parameters.GetConcave());
  EXPECT_FALSE(screen->m_Parameters.GetIs360());
  for (int i = 0; i < 3; ++i)
  {
    kvx::ModeledOpticalObject *p = kvx::ModeledOpticalObject::New();
    p->m_Width = 1024;
    p->m_Height = 768;
    scene->PlaceProjector(i, p);
    scene->m_Projectors.Push(p);
    ExpectNear(p->m_Projection->GetPinHole(), kvx::Vector3(3.0 * (i - 1), 0, -6), 1e-12);
    ExpectNear(ViewOf(*p), kvx::Vector3(0, 0, 1), 0);
    EXPECT_DOUBLE_EQ(p->m_Projection->GetCenterX(), 511.5);
    EXPECT_DOUBLE_EQ(p->m_Projection->GetCenterY(), 383.5);
    EXPECT_DOUBLE_EQ(p->m_Projection->GetFocalLengthInPixels(), 1200.0);
  }
  for (int i = 0; i < 2; ++i)
  {
    kvx::ModeledOpticalObject *c = kvx::ModeledOpticalObject::New();
    scene->PlaceCamera(i, c);
    scene->m_Cameras.Push(c);
    EXPECT_EQ(c->m_Width, 3000);
    EXPECT_EQ(c->m_Height, 2250);
    EXPECT_DOUBLE_EQ(c->m_Projection->GetCenterX(), 1499.5);
    ExpectNear(c->m_Projection->GetPinHole(), kvx::Vector3(3, 0.3 * 4 - 2, -12), 1e-9);
  }
  EXPECT_EQ(log.CountContaining("Message:src\\base\\modeling\\kvxModeledCylinderScene1, 162: "), 3);
  EXPECT_EQ(log.CountContaining("Message:src\\base\\modeling\\kvxModeledCylinderScene1, 194: "), 2);
}

TEST(ModeledEllipsoidAngleBoundingBoxScene1, AimsAtTheCellCentres)
{
  kvx::testing::LogCapture log;
  auto scene = kvx::MakeNew<kvx::ModeledEllipsoidAngleBoundingBoxScene1>();
  auto const *screen = dynamic_cast<kvx::ModeledEllipsoidAngleBoundingBoxScreen *>(scene->m_Screen);
  ASSERT_NE(screen, nullptr);
  EXPECT_FALSE(screen->m_Parameters.IsOneSideCapped());
  double const expectedX[3] = {40 * Degree, 0, -40 * Degree};
  for (int i = 0; i < 3; ++i)
  {
    kvx::ModeledOpticalObject *p = kvx::ModeledOpticalObject::New();
    p->m_Width = 800;
    p->m_Height = 600;
    scene->PlaceProjector(i, p);
    scene->m_Projectors.Push(p);
    kvx::Vector3 const aim(4 * std::sin(expectedX[i]), 0, 5 * std::cos(expectedX[i]));
    kvx::Vector3 view = aim;
    view.Normalize();
    ExpectNear(ViewOf(*p), view, 1e-9);
    ExpectNear(p->m_Projection->GetPinHole(), aim * -0.4, 1e-9);
  }
  kvx::ModeledOpticalObject *c = kvx::ModeledOpticalObject::New();
  scene->PlaceCamera(0, c);
  scene->m_Cameras.Push(c);
  EXPECT_EQ(c->m_Width, 3000);
  EXPECT_EQ(c->m_Height, 2250);
  EXPECT_DOUBLE_EQ(c->m_Projection->GetFocalLengthInPixels(), 3000.0);
  ExpectNear(c->m_Projection->GetPinHole(), kvx::Vector3(0, 0, -0.9 * 5), 1e-9);
  ExpectNear(ViewOf(*c), kvx::Vector3(0, 0, 1), 1e-12);
  EXPECT_EQ(log.CountContaining(
                "Message:src\\base\\modeling\\kvxModeledEllipsoidAngleBoundingBoxScene1, 195: "),
            3);
  EXPECT_EQ(log.CountContaining(
                "Message:src\\base\\modeling\\kvxModeledEllipsoidAngleBoundingBoxScene1, 228: "),
            1);
}

TEST(ModeledScenePresets, AnotherScreenShapePlacesNothing)
{
  kvx::testing::LogCapture log;
  auto scene = kvx::MakeNew<kvx::ModeledCylinderScene1>();
  scene->SetScreen(kvx::MakeNew<kvx::ModeledEllipsoidAngleBoundingBoxScreen>());
  auto c = kvx::MakeNew<kvx::ModeledOpticalObject>();
  scene->PlaceCamera(0, c);
  EXPECT_EQ(c->m_Width, -1);
  EXPECT_TRUE(log.Contains("ERROR:"));
}
