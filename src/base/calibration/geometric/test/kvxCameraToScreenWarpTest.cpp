#include "kvxCameraToScreenWarp.h"

#include "kvxCameraToCylinderWarp.h"
#include "kvxFourPointKeystoneWarp.h"
#include "kvxGeneralizedMatrixKeystoneWarp.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

using kvx::CameraToScreenWarp;

namespace
{
kvx::SmartPointer<kvx::GeneralizedMatrixKeystoneWarp> Homography()
{
  auto g = kvx::MakeNew<kvx::GeneralizedMatrixKeystoneWarp>();
  g->SetCenterX(0);
  g->SetCenterY(0);
  g->SetParameters(2, 0, 0, 3, 0, 0, 10, 20, 1); // (x, y) -> (2x + 10, 3y + 20)
  return g;
}
} // namespace

TEST(CameraToScreenWarp, EmptyHolderAndNullWarpsChangeNothing)
{
  auto holder = kvx::MakeNew<CameraToScreenWarp>();
  EXPECT_EQ(holder->GetWarpType(), CameraToScreenWarp::WarpNone);
  kvx::Vector2 out;
  holder->Forward(kvx::Vector2(3.5f, -2), out);
  EXPECT_TRUE(out == kvx::Vector2(3.5f, -2));

  holder->SetWarp(CameraToScreenWarp::WarpGeneralizedMatrixKeystone, Homography());
  holder->SetWarp(CameraToScreenWarp::WarpKeystone, nullptr);
  EXPECT_EQ(holder->GetWarpType(), CameraToScreenWarp::WarpGeneralizedMatrixKeystone);
  EXPECT_EQ(holder->GetKeystoneWarp(), nullptr);
  EXPECT_NE(holder->GetGeneralizedMatrixKeystoneWarp(), nullptr);
}

TEST(CameraToScreenWarp, StoringAWarpKeepsTheOtherSlots)
{
  auto holder = kvx::MakeNew<CameraToScreenWarp>();
  auto k = kvx::MakeNew<kvx::FourPointKeystoneWarp>();
  auto g = Homography();
  holder->SetWarp(CameraToScreenWarp::WarpKeystone, k);
  holder->SetWarp(CameraToScreenWarp::WarpGeneralizedMatrixKeystone, g);
  EXPECT_EQ(holder->GetKeystoneWarp(), k.Get());
  EXPECT_EQ(holder->GetGeneralizedMatrixKeystoneWarp(), g.Get());
  EXPECT_EQ(k->GetReferenceCount(), 2);
  kvx::Vector2 out;
  holder->Forward(kvx::Vector2(1, 1), out);
  kvx::Vector2 direct;
  g->Forward(kvx::Vector2(1, 1), direct);
  EXPECT_TRUE(out == direct);
  EXPECT_NEAR(out.Getx(), 12.0f, 1e-5f);
  EXPECT_NEAR(out.Gety(), 23.0f, 1e-5f);

  holder->Reset();
  EXPECT_EQ(holder->GetWarpType(), CameraToScreenWarp::WarpNone);
  EXPECT_EQ(holder->GetKeystoneWarp(), nullptr);
  EXPECT_EQ(k->GetReferenceCount(), 1);
}

TEST(CameraToScreenWarp, UnknownTagsAndWrongClasses)
{
  auto holder = kvx::MakeNew<CameraToScreenWarp>();
  auto g = Homography();
  kvx::testing::LogCapture log;
  holder->SetWarp(static_cast<CameraToScreenWarp::WarpType>(-3), g);
  EXPECT_EQ(static_cast<int>(holder->GetWarpType()), -3);
  log.Clear();
  holder->SetWarp(static_cast<CameraToScreenWarp::WarpType>(11), g);
  EXPECT_EQ(log.CountContaining("ERROR:src\\base\\calibration\\kvxCameraToScreenWarp, "), 1);
  EXPECT_EQ(log.CountContaining("Unknown Warp"), 1);
  EXPECT_EQ(static_cast<int>(holder->GetWarpType()), 11);
  EXPECT_EQ(g->GetReferenceCount(), 1);
  kvx::Vector2 out;
  holder->Forward(kvx::Vector2(4, 5), out);
  EXPECT_TRUE(out == kvx::Vector2(4, 5));

  // A warp of another class is refused: neither tag nor slot change.
  holder->SetWarp(CameraToScreenWarp::WarpGeneralizedMatrixKeystone, g);
  holder->SetWarp(CameraToScreenWarp::WarpCylinder, g);
  EXPECT_EQ(holder->GetWarpType(), CameraToScreenWarp::WarpGeneralizedMatrixKeystone);
  EXPECT_EQ(holder->GetCylinderWarp(), nullptr);
  EXPECT_EQ(log.CountContaining("ERROR:"), 2);
  // A generalized matrix warp is a keystone warp too.
  holder->SetWarp(CameraToScreenWarp::WarpKeystone, g);
  EXPECT_EQ(holder->GetKeystoneWarp(), g.Get());
  holder->SetWarp(CameraToScreenWarp::WarpCylinder, kvx::MakeNew<kvx::CameraToCylinderWarp>());
  EXPECT_NE(holder->GetCylinderWarp(), nullptr);
  EXPECT_STREQ(holder->GetClassName(), "CameraToScreenWarp");
}
