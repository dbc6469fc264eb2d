#include "kvxEllipsoidParameters.h"

#include "kvxClassInitializer.h"
#include "kvxErrorCode.h"
#include "kvxSetGet.h"

#include <cmath>

namespace kvx
{
void EllipsoidParameters::ClassInitialize()
{
  ClassInitializer::Get("EllipsoidXAxisRadius", m_XAxisRadius, 0.0, 0.0, 1e8);
  ClassInitializer::Get("EllipsoidYAxisRadius", m_YAxisRadius, 0.0, 0.0, 1e8);
  ClassInitializer::Get("EllipsoidZAxisRadius", m_ZAxisRadius, 0.0, 0.0, 1e8);
}

void EllipsoidParameters::AnglesTo3D(double const &a, double const &b, double const &c,
                                     double const &thetaX, double const &thetaY, double &X,
                                     double &Y, double &Z)
{
  X = a * std::sin(thetaX) * std::cos(thetaY);
  Y = b * std::sin(thetaY);
  Z = c * std::cos(thetaX) * std::cos(thetaY);
}

int EllipsoidParameters::PointToAngles(double const &a, double const &b, double const &c,
                                       double const &X, double const &Y, double const &Z,
                                       double &thetaX, double &thetaY)
{
  double sine = Y / b;
  // Points found on the surface overshoot |Y| = b only by rounding.
  if (!(std::fabs(sine) <= 1.0 + 1e-9))
  {
    kvxErrorMacro(<< "The point " << X << " " << Y << " " << Z
                  << " does not lie on the ellipsoid of y radius " << b);
    return KVX_INVALID_PARAMETERS;
  }
  sine = std::fmax(-1.0, std::fmin(1.0, sine));
  thetaX = std::atan2(c * X / a, Z);
  thetaY = std::asin(sine);
  return KVX_SUCCESS;
}
} // namespace kvx
