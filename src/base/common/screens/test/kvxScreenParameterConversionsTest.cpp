#include "kvxCustomSweptArcParameters.h"
#include "kvxCylinderParameters.h"
#include "kvxFlatScreenParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

namespace
{
TEST(CylinderParameters, XThetaConversionsCopyBothValues)
{
  kvx::CylinderParameters const cylinder;
  double x = 0;
  double theta = 0;
  cylinder.ParametersToXTheta(0.25, -1.5, x, theta);
  EXPECT_EQ(x, 0.25);
  EXPECT_EQ(theta, -1.5);
  double a = 0;
  double b = 0;
  cylinder.XThetaToParameters(3.0, 0.5, a, b);
  EXPECT_EQ(a, 3.0);
  EXPECT_EQ(b, 0.5);
}

TEST(CustomSweptArcParameters, AnglesForwardIsTheEllipsoidOfTheRealAngles)
{
  kvx::CustomSweptArcParameters arc;
  arc.SetXAxisRadius(2.0);
  arc.SetYAxisRadius(1.5);
  arc.SetZAxisRadius(3.0);
  arc.SetMinYAngleInRadians(-M_PI / 2); // capped: the screen parameters are not angles
  for (auto const &angles : {std::pair{0.3, -0.2}, std::pair{-1.0, 0.7}})
  {
    double X = 0, Y = 0, Z = 0;
    double rx = 0, ry = 0, rz = 0;
    arc.AnglesForward2DTo3D(angles.first, angles.second, X, Y, Z);
    arc.RealForward2DTo3D(angles.first, angles.second, rx, ry, rz);
    EXPECT_EQ(X, rx);
    EXPECT_EQ(Y, ry);
    EXPECT_EQ(Z, rz);
  }
}

TEST(FlatParameters, IsTheFlatScreenRecord)
{
  static_assert(std::is_same_v<kvx::FlatParameters, kvx::FlatScreenParameters>);
  kvx::FlatParameters const flat;
  EXPECT_EQ(flat.MinX, -1.0);
  EXPECT_EQ(flat.Width, 1.0);
  EXPECT_FALSE(flat.IsInitialized());
}
} // namespace
