// Pin-hole cameras from a position and two viewing axes.
#include "kvxCreatePinHoleProjectionFromPosition.h"
#include "kvxMatrix3x3.h"
#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

TEST(CreatePinHoleProjectionFromPosition, RightComesFromUpAndView)
{
  auto b = kvx::MakeNew<kvx::CreatePinHoleProjectionFromPosition>();
  EXPECT_STREQ(b->GetClassName(), "CreatePinHoleProjectionFromPosition");
  EXPECT_FALSE(b->GetRightDirection().IsInitialized());
  b->SetUpDirection(kvx::Vector3(0, 2, 0));
  EXPECT_FALSE(b->GetRightDirection().IsInitialized());
  b->SetViewDirection(kvx::Vector3(0, 0, 3));
  EXPECT_EQ(b->GetUpDirection(), kvx::Vector3(0, 1, 0));
  EXPECT_EQ(b->GetViewDirection(), kvx::Vector3(0, 0, 1));
  EXPECT_EQ(b->GetRightDirection(), kvx::Vector3(1, 0, 0));
  // Once known, the right direction stays.
  b->SetViewDirection(kvx::Vector3(1, 0, 0));
  EXPECT_EQ(b->GetRightDirection(), kvx::Vector3(1, 0, 0));
}

TEST(CreatePinHoleProjectionFromPosition, CameraSitsAtThePosition)
{
  auto b = kvx::MakeNew<kvx::CreatePinHoleProjectionFromPosition>();
  kvx::PinHoleProjection *p = b->GetProjection();
  ASSERT_NE(p, nullptr);
  p->SetFocalLengthInPixels(1500);
  p->SetCenterX(50);
  p->SetCenterY(40);
  // Looking along -x with up +y: right = up x view = (0, 0, 1).
  b->SetPosition(kvx::Vector3(10, 2, -3));
  b->SetViewDirection(kvx::Vector3(-1, 0, 0));
  b->SetUpDirection(kvx::Vector3(0, 1, 0));
  b->ComputeRotation();
  b->ComputeTranslation();
  ASSERT_NE(p->GetRotationMatrix(), nullptr);
  EXPECT_DOUBLE_EQ(p->GetRotationMatrix()->GetElement(0, 2), 1.0);
  EXPECT_DOUBLE_EQ(p->GetRotationMatrix()->GetElement(2, 0), -1.0);
  kvx::Vector3 const eye = p->GetPinHole();
  EXPECT_NEAR(eye.Getx(), 10.0, 1e-12);
  EXPECT_NEAR(eye.Gety(), 2.0, 1e-12);
  EXPECT_NEAR(eye.Getz(), -3.0, 1e-12);
  // A point straight ahead lands on the centre.
  double u = 0, v = 0;
  EXPECT_TRUE(p->GetPixel(kvx::Vector3(0, 2, -3), u, v));
  EXPECT_NEAR(u, 50.0, 1e-9);
  EXPECT_NEAR(v, 40.0, 1e-9);
}
