#include "kvxFrustumViewOpenGL.h"

#include "kvxMatrix3x3.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
// Reaches the conversion steps.
struct OpenGLSteps : kvx::FrustumViewOpenGL
{
  using kvx::FrustumViewOpenGL::ComputeAngle;
  using kvx::FrustumViewOpenGL::EulerAnglesToAxisAlignedRotations;
  using kvx::FrustumViewOpenGL::EulerAnglesToUnit3DVector;
};

kvx::SmartPointer<kvx::FrustumView> MakeView(double a, double b, double c)
{
  auto view = kvx::MakeNew<kvx::FrustumView>();
  view->SetLeftAngle(-0.4);
  view->SetRightAngle(0.5);
  view->SetBottomAngle(-0.2);
  view->SetTopAngle(0.3);
  view->SetViewAngleA(a);
  view->SetViewAngleB(b);
  view->SetViewAngleC(c);
  view->SetEyePoint(kvx::Vector3(1, 2, 3));
  view->SetForwardVector(kvx::Vector3(0, 0, 1));
  return view;
}
} // namespace

TEST(FrustumViewOpenGL, EulerAnglesToUnitVector)
{
  kvx::Vector3 d;
  OpenGLSteps::EulerAnglesToUnit3DVector(kvx::Vector3(0, 0.3, 0.2), d);
  EXPECT_TRUE(d.ApproximateEqualsLINF(
      kvx::Vector3(std::sin(0.3) * std::cos(0.2), std::sin(0.2), std::cos(0.3) * std::cos(0.2)),
      1e-12f));
}

TEST(FrustumViewOpenGL, AxisAlignedRotationsOfAView)
{
  kvx::Vector3 r;
  OpenGLSteps::EulerAnglesToAxisAlignedRotations(kvx::Vector3(0, 0.3, 0.2), r);
  EXPECT_NEAR(r.Getx(), 0.0614, 0.00005);
  EXPECT_NEAR(r.Gety(), 0.2938, 0.00005);
  EXPECT_NEAR(r.Getz(), 0.2091, 0.00005);
}

TEST(FrustumViewOpenGL, AxisAlignedRotationsReproduceTheEulerRotation)
{
  // For roll 0 the fixed-axis rotations are the same rotation as the Euler
  // angles, up to the single-precision angles on the way.
  double const cases[][2] = {{0.3, 0.2}, {-1.1, 0.4}, {0.7, -0.9}, {2.5, 0.1}, {0, 0}};
  for (auto const &c : cases)
  {
    kvx::Vector3 r;
    OpenGLSteps::EulerAnglesToAxisAlignedRotations(kvx::Vector3(0, c[0], c[1]), r);
    auto axis = kvx::MakeNew<kvx::Matrix3x3>();
    double const aar[3] = {r.Getx(), r.Gety(), r.Getz()};
    axis->FillRotationFromAxisAlignedRotations(aar);
    auto euler = kvx::MakeNew<kvx::Matrix3x3>();
    double const e[3] = {0, c[0], c[1]};
    euler->FillRotationFromEuler_Frustum(e);
    for (int i = 0; i < 9; ++i)
    {
      EXPECT_NEAR(axis->GetElements()[i], euler->GetElements()[i], 2e-6)
          << "yaw " << c[0] << " pitch " << c[1] << " element " << i;
    }
  }
}

TEST(FrustumViewOpenGL, ComputeAngleIsNotWrapped)
{
  EXPECT_FLOAT_EQ(OpenGLSteps::ComputeAngle(kvx::Vector2(1, 0), kvx::Vector2(0, 1)), M_PI / 2);
  // From just below -x to just above: nearly -2 pi, not a small angle.
  EXPECT_LT(OpenGLSteps::ComputeAngle(kvx::Vector2(-1, 0.001f), kvx::Vector2(-1, -0.001f)), -6.0);
  EXPECT_EQ(OpenGLSteps::ComputeAngle(kvx::Vector2(1, 0), kvx::Vector2(0, 1)),
            static_cast<double>(static_cast<float>(M_PI / 2)));
}

TEST(FrustumViewOpenGL, FillFromViewMirrorsBottomAndTop)
{
  kvx::testing::ScopedSettings settings("");
  auto gl = kvx::MakeNew<kvx::FrustumViewOpenGL>();
  gl->FillFromView(MakeView(0, 0, 0));
  EXPECT_EQ(gl->GetBottomAngle(), -0.3);
  EXPECT_EQ(gl->GetTopAngle(), 0.2);
  EXPECT_EQ(gl->GetLeftAngle(), -0.4);
  EXPECT_EQ(gl->GetRightAngle(), 0.5);
  EXPECT_TRUE(gl->GetEyePoint() == kvx::Vector3(1, 2, 3));
  EXPECT_TRUE(gl->GetForwardVector() == kvx::Vector3(0, 0, 1));
  // The roll of a straight view goes through a single-precision pi/2.
  EXPECT_EQ(gl->GetViewAngleA(), static_cast<double>(static_cast<float>(M_PI / 2)) - M_PI / 2);
  EXPECT_NEAR(gl->GetViewAngleA(), 4.37e-8, 1e-9);
  EXPECT_EQ(gl->GetViewAngleB(), 0.0);
  EXPECT_EQ(gl->GetViewAngleC(), 0.0);
}

TEST(FrustumViewOpenGL, FillFromViewWithAxisAlignedRotations)
{
  kvx::testing::ScopedSettings settings("FrustumOutputEulerAngles = 0\n");
  auto gl = kvx::MakeNew<kvx::FrustumViewOpenGL>();
  gl->FillFromView(MakeView(0, -0.3, 0.2));
  // The direction (A, -B, C) = (0, 0.3, 0.2) converted, A and B negated.
  EXPECT_NEAR(gl->GetViewAngleA(), -0.0614, 0.00005);
  EXPECT_NEAR(gl->GetViewAngleB(), -0.2938, 0.00005);
  EXPECT_NEAR(gl->GetViewAngleC(), 0.2091, 0.00005);
}

TEST(FrustumViewOpenGL, FillFromViewWithEulerAnglesReadsTheSettingEachCall)
{
  auto gl = kvx::MakeNew<kvx::FrustumViewOpenGL>();
  {
    kvx::testing::ScopedSettings settings("FrustumOutputEulerAngles = 1\n");
    kvx::testing::LogCapture log;
    gl->FillFromView(MakeView(0.1, 0.2, 0.3));
    gl->FillFromView(MakeView(0.1, 0.2, 0.3));
    EXPECT_EQ(gl->GetViewAngleA(), -0.1);
    EXPECT_EQ(gl->GetViewAngleB(), 0.2);
    EXPECT_EQ(gl->GetViewAngleC(), 0.3);
    EXPECT_EQ(log.CountContaining("Message:.\\kvxFrustumViewOpenGL, "), 2);
    EXPECT_EQ(log.CountContaining(
                  "Frustums are being written out with EULER ANGLES instead of axis-aligned "
                  "rotations."),
              2);
  }
  kvx::testing::ScopedSettings settings("FrustumOutputEulerAngles = 0\n");
  gl->FillFromView(MakeView(0.1, 0.2, 0.3));
  EXPECT_NE(gl->GetViewAngleB(), 0.2);
}

TEST(FrustumViewOpenGL, PrintsItsValues)
{
  kvx::testing::ScopedSettings settings("FrustumOutputEulerAngles = 1\n");
  auto gl = kvx::MakeNew<kvx::FrustumViewOpenGL>();
  gl->FillFromView(MakeView(0, 0, 0));
  std::ostringstream os;
  gl->PrintSelf(os, kvx::Indent());
  std::string const text = os.str();
  EXPECT_NE(text.find("Theta X: -0.4 , 0.5\n"), std::string::npos);
  EXPECT_NE(text.find("Theta Y: -0.3 , 0.2\n"), std::string::npos);
  EXPECT_NE(text.find("View   : "), std::string::npos);
  EXPECT_NE(text.find("Eye    : 1 2 3\n"), std::string::npos);
  EXPECT_NE(text.find("Forward: 0 0 1\n"), std::string::npos);
}
