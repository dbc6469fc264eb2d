// The Quayward warp finder: its fiducials, the pose of a rotation vector and
// the finder used before it is ready.
#include "kvxFindCameraToQuaywardAWTWarp.h"
#include "kvxErrorHelper.h"
#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

#include <numbers>

TEST(FindCameraToQuaywardAWTWarp, DefaultFiducials)
{
  kvx::Vector3 points[4];
  kvx::FindCameraToQuaywardAWTWarp::GetFiducialPoints(kvx::QuaywardAWTParameters(), points);
  EXPECT_EQ(points[0], kvx::Vector3(-96, 24, 0));
  EXPECT_EQ(points[1], kvx::Vector3(0, 24, -96));
  EXPECT_EQ(points[2], kvx::Vector3(96, 24, 0));
  EXPECT_EQ(points[3], kvx::Vector3(0, -88, 0));
}

TEST(FindCameraToQuaywardAWTWarp, PoseOfARotationVector)
{
  auto pin = kvx::MakeNew<kvx::PinHoleProjection>();
  double const quarter[6] = {0, 0, std::numbers::pi / 2, 1, 2, 3};
  kvx::FindCameraToScreenWarpBase::SetPoseFromRotationVector(quarter, pin);
  kvx::Vector3 x;
  pin->GetGeneralizedRotationMatrix()->MultiplyVector3(kvx::Vector3(1, 0, 0), x);
  EXPECT_NEAR(x.Getx(), 0, 1e-12);
  EXPECT_NEAR(x.Gety(), 1, 1e-12);
  EXPECT_NEAR(x.Getz(), 0, 1e-12);
  pin->GetGeneralizedInverseRotationMatrix()->MultiplyVector3(kvx::Vector3(0, 1, 0), x);
  EXPECT_NEAR(x.Getx(), 1, 1e-12);
  EXPECT_EQ(pin->GetTranslation(), kvx::Vector3(1, 2, 3));
  // No turn at all is the identity, not NaN.
  double const none[6] = {0, 0, 0, 0, 0, 0};
  kvx::FindCameraToScreenWarpBase::SetPoseFromRotationVector(none, pin);
  EXPECT_EQ(pin->GetGeneralizedRotationMatrix()->GetElement(1, 1), 1.0);
  EXPECT_EQ(pin->GetGeneralizedRotationMatrix()->GetElement(0, 1), 0.0);
}

TEST(FindCameraToQuaywardAWTWarp, UpdateBeforeInitialize)
{
  auto finder = kvx::MakeNew<kvx::FindCameraToQuaywardAWTWarp>();
  EXPECT_EQ(finder->GetWarp(0), nullptr);
  int const code = finder->Update();
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(code), 149);
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(code),
               "FindCameraToScreenWarpBase not fully initialized.");
  auto pin = kvx::MakeNew<kvx::PinHoleProjection>();
  EXPECT_EQ(finder->GetProjection(0, pin), 149);
}
