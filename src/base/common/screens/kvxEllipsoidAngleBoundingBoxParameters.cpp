#include "kvxEllipsoidAngleBoundingBoxParameters.h"

#include "kvxClassInitializer.h"
#include "kvxErrorCode.h"
#include "kvxSetGet.h"
#include "kvxVector3.h"

#include <cmath>
#include <numbers>

namespace kvx
{
namespace
{
double const DegreesToRadians = std::numbers::pi / 180.0;
} // namespace

void EllipsoidAngleBoundingBoxParameters::CheckPole(double const &a)
{
  double const halfPi = std::numbers::pi / 2.0;
  if (std::fabs(a + halfPi) < 0.001 || std::fabs(a - halfPi) < 0.001)
  {
    m_IsOneSideCapped = true;
  }
}

void EllipsoidAngleBoundingBoxParameters::SetMinYAngleInRadians(double const &a)
{
  m_MinYAngleInRadians = a;
  this->CheckPole(a);
}

void EllipsoidAngleBoundingBoxParameters::SetMaxYAngleInRadians(double const &a)
{
  m_MaxYAngleInRadians = a;
  this->CheckPole(a);
}

void EllipsoidAngleBoundingBoxParameters::ClassInitialize()
{
  this->EllipsoidParameters::ClassInitialize();
  double degrees = 0.0;
  ClassInitializer::Get("EllipsoidMinXAngle", degrees, 0.0, -180.0, 180.0);
  this->SetMinXAngleInRadians(degrees * DegreesToRadians);
  ClassInitializer::Get("EllipsoidMinYAngle", degrees, 0.0, -180.0, 180.0);
  this->SetMinYAngleInRadians(degrees * DegreesToRadians);
  ClassInitializer::Get("EllipsoidMaxXAngle", degrees, 0.0, -180.0, 180.0);
  this->SetMaxXAngleInRadians(degrees * DegreesToRadians);
  ClassInitializer::Get("EllipsoidMaxYAngle", degrees, 0.0, -180.0, 180.0);
  this->SetMaxYAngleInRadians(degrees * DegreesToRadians);
}

int EllipsoidAngleBoundingBoxParameters::CappedFromRealAngles(double const &a, double const &b,
                                                              double const &c, double const &thetaX,
                                                              double const &thetaY, double &s,
                                                              double &t)
{
  double X = 0.0;
  double Y = 0.0;
  double Z = 0.0;
  EllipsoidParameters::AnglesTo3D(a, b, c, thetaX, thetaY, X, Y, Z);
  // |Q + k P|^2 in the weighted norm equals 4: alpha k^2 + beta k + gamma = 0
  // with gamma = 3 - 4 = -1.
  double const qz = std::sqrt(3.0) * c;
  double const alpha = X * X / (a * a) + Y * Y / (b * b) + Z * Z / (c * c);
  double const beta = 2.0 * (Z * qz / (c * c));
  double const gamma = qz * qz / (c * c) - 4.0;
  double const disc = beta * beta - 4.0 * alpha * gamma;
  if (disc < 0.0)
  {
    return KVX_NO_INTERSECTIONS_FOUND;
  }
  double const root = std::sqrt(disc);
  double const k1 = (root - beta) / (2.0 * alpha);
  double const k2 = (-root - beta) / (2.0 * alpha);
  double k = 0.0;
  if (k1 > 0.0)
  {
    k = k1;
  }
  else if (k2 > 0.0)
  {
    k = k2;
  }
  else
  {
    return KVX_NO_INTERSECTIONS_FOUND;
  }
  s = k * X;
  t = k * Y;
  return KVX_SUCCESS;
}

int EllipsoidAngleBoundingBoxParameters::RealAnglesFromCapped(double const &a, double const &b,
                                                              double const &c, double const &s,
                                                              double const &t, double &thetaX,
                                                              double &thetaY)
{
  double inside = 4.0 - s * s / (a * a) - t * t / (b * b);
  if (!(inside >= -1e-12))
  {
    kvxErrorMacro(<< "The screen point " << s << " " << t
                  << " lies outside the capped parametrisation");
    return KVX_INVALID_PARAMETERS;
  }
  inside = std::fmax(inside, 0.0);
  double const wz = c * std::sqrt(inside);
  double const g = wz - std::sqrt(3.0) * c;
  double const r = std::sqrt(g * g / (c * c) + t * t / (b * b) + s * s / (a * a));
  // (s, t, g) / r is the direction from Q through W, a point of the surface.
  thetaX = std::atan2((s / r) * c / a, g / r);
  thetaY = std::asin(std::fmax(-1.0, std::fmin(1.0, (t / r) / b)));
  return KVX_SUCCESS;
}

int EllipsoidAngleBoundingBoxParameters::RealAnglesToScreenParametrization(double const &thetaX,
                                                                           double const &thetaY,
                                                                           double &s,
                                                                           double &t) const
{
  if (!m_IsOneSideCapped)
  {
    s = thetaX;
    t = thetaY;
    return KVX_SUCCESS;
  }
  return CappedFromRealAngles(m_XAxisRadius, m_YAxisRadius, m_ZAxisRadius, thetaX, thetaY, s, t);
}

int EllipsoidAngleBoundingBoxParameters::ScreenParametrizationToRealAngles(double const &s,
                                                                           double const &t,
                                                                           double &thetaX,
                                                                           double &thetaY) const
{
  if (!m_IsOneSideCapped)
  {
    thetaX = s;
    thetaY = t;
    return KVX_SUCCESS;
  }
  return RealAnglesFromCapped(m_XAxisRadius, m_YAxisRadius, m_ZAxisRadius, s, t, thetaX, thetaY);
}

void EllipsoidAngleBoundingBoxParameters::Forward2DTo3D(double const &x, double const &y, double &X,
                                                        double &Y, double &Z) const
{
  double thetaX = x;
  double thetaY = y;
  if (this->ScreenParametrizationToRealAngles(x, y, thetaX, thetaY) != KVX_SUCCESS)
  {
    Vector3 const unset;
    unset.Get3Vec(X, Y, Z);
    return;
  }
  this->RealForward2DTo3D(thetaX, thetaY, X, Y, Z);
}

int EllipsoidAngleBoundingBoxParameters::Invert3DTo2D(double const &X, double const &Y,
                                                      double const &Z, double &x, double &y) const
{
  double thetaX = 0.0;
  double thetaY = 0.0;
  if (int const err = this->RealInvert3DTo2D(X, Y, Z, thetaX, thetaY))
  {
    return err;
  }
  return this->RealAnglesToScreenParametrization(thetaX, thetaY, x, y);
}

bool EllipsoidAngleBoundingBoxParameters::IsInitialized() const
{
  return this->EllipsoidParameters::IsInitialized() &&
         m_MaxXAngleInRadians > m_MinXAngleInRadians &&
         m_MaxYAngleInRadians > m_MinYAngleInRadians && m_MinXAngleInRadians != -10.0 &&
         m_MinYAngleInRadians != -10.0 && m_MaxYAngleInRadians != -10.0;
}

bool EllipsoidAngleBoundingBoxParameters::IsOnScreen(double const &x, double const &y,
                                                     double const &tolerance) const
{
  return x + tolerance > m_MinXAngleInRadians && x - tolerance < m_MaxXAngleInRadians &&
         y + tolerance > m_MinYAngleInRadians && y - tolerance < m_MaxYAngleInRadians;
}
} // namespace kvx
