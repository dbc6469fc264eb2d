#include "kvxCylinderParameters.h"

#include "kvxClassInitializer.h"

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
} // namespace kvx
