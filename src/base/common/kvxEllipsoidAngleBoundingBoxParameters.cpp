#include "kvxEllipsoidAngleBoundingBoxParameters.h"

#include "kvxClassInitializer.h"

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
} // namespace kvx
