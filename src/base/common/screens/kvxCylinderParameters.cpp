#include "kvxCylinderParameters.h"

#include "kvxClassInitializer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kvx
{
void CylinderParameters::SetAngleOffsetInDegrees(double const &d)
{
  m_AngleOffsetInRadians = d * std::numbers::pi / 180.0;
}

void CylinderParameters::SetMaxAngleInRadians(double const &a)
{
  m_MaxAngleInRadians = a;
  if (std::fabs(a - 2.0 * std::numbers::pi) < 0.001)
  {
    m_Is360 = true;
  }
}

void CylinderParameters::SetMaxAngleInDegrees(double const &d)
{
  this->SetMaxAngleInRadians(d * std::numbers::pi / 180.0);
}

double CylinderParameters::GetMaxAngleInDegrees() const
{
  return m_MaxAngleInRadians * 180.0 / std::numbers::pi;
}

void CylinderParameters::ClassInitialize()
{
  ClassInitializer::Get("ScreenCylinderHeight", m_Height, 0.0, 0.0, 1e8);
  float degrees = 0.0f;
  ClassInitializer::Get("ScreenCylinderMaxAngle", degrees, 0.0f, 0.0f, 360.0f);
  this->SetMaxAngleInDegrees(degrees);
  degrees = 0.0f;
  ClassInitializer::Get("ScreenCylinderAngleOffset", degrees, 0.0f, -360.0f, 360.0f);
  this->SetAngleOffsetInDegrees(degrees);
  ClassInitializer::Get("ScreenCylinderRadius", m_Radius, 0.0, 0.0, 1e8);
  ClassInitializer::Get("ScreenCylinderRatio", m_Ratio, 0.0, 0.0, 1e8);
  // The default lies below the range, so a missing key gives 0.
  ClassInitializer::Get("KnownFocalLength", m_KnownFocalLength, -1.0, 0.0, 1e8);
  ClassInitializer::Get("ScreenCylinderConcave", m_Concave, true, false, true);
}

void CylinderParameters::Forward2DTo3D(double const &theta, double const &y, double &X, double &Y,
                                       double &Z) const
{
  X = m_Radius * std::sin(theta);
  Y = y;
  Z = (m_Is360 || m_Concave) ? m_Radius * std::cos(theta) : -m_Radius * std::cos(theta);
}

int CylinderParameters::Invert3DTo2D(double const &X, double const &Y, double const &Z,
                                     double &theta, double &y) const
{
  y = Y;
  // A point found on the surface may overshoot |X| = R by rounding; asin of
  // the overshoot would be NaN.
  theta = std::asin(std::clamp(X / m_Radius, -1.0, 1.0));
  // The far half of the circle (behind the plane Z = 0 as the screen faces):
  // the angle of the same sine beyond +-pi/2. (theta - pi for negative angles
  // would give the mirror image of the point.)
  // A full circle has its middle at +Z whatever the concave flag, as in
  // Forward2DTo3D.
  bool const middleAtPlusZ = m_Concave || m_Is360;
  if ((Z < 0.0 && middleAtPlusZ) || (Z > 0.0 && !middleAtPlusZ))
  {
    theta = theta > 0.0 ? std::numbers::pi - theta : -std::numbers::pi - theta;
  }
  return 0;
}

bool CylinderParameters::IsInitialized() const
{
  return m_Height > 0.0 && m_MaxAngleInRadians > 0.0 && m_MaxAngleInRadians <= 6.283499466444946 &&
         m_Radius > 0.0;
}

bool CylinderParameters::IsOnScreen(double const &x, double const &y, double const &tolerance) const
{
  return -tolerance < x && x < m_MaxAngleInRadians + tolerance && -tolerance < y &&
         y < m_Height + tolerance;
}
} // namespace kvx
