// kvx::ModeledEllipsoidAngleBoundingBoxScreen: an ellipsoid cut out by a box
// of two angles as a modelled screen. Screen coordinates are the two angles
// (radians, absolute); the far side of the surface is hidden from a viewpoint
// when the front side of the cut-out lies between them.
//
//   auto *s = kvx::ModeledEllipsoidAngleBoundingBoxScreen::New();
//   s->m_Parameters = region->GetEllipsoidAngleBoundingBoxParameters();
//   s->CreateScreenMesh();     // 30 x 30 points over the angle box
#ifndef kvxModeledEllipsoidAngleBoundingBoxScreen_h
#define kvxModeledEllipsoidAngleBoundingBoxScreen_h

#include "kvxEllipsoidAngleBoundingBoxParameters.h"
#include "kvxModeledScreen.h"

#include <cmath>

namespace kvx
{
class ModeledEllipsoidAngleBoundingBoxScreen : public ModeledScreen
{
public:
  kvxTypeMacro(ModeledEllipsoidAngleBoundingBoxScreen, ModeledScreen);
  kvxNewMacro(ModeledEllipsoidAngleBoundingBoxScreen);

  void CreateScreenMesh() override
  {
    float const dx = static_cast<float>(m_Parameters.GetMaxXAngleInRadians() -
                                        m_Parameters.GetMinXAngleInRadians());
    float const dy = static_cast<float>(m_Parameters.GetMaxYAngleInRadians() -
                                        m_Parameters.GetMinYAngleInRadians());
    MeshGrid(30, 30, static_cast<float>(m_Parameters.GetMinXAngleInRadians()),
             static_cast<float>(m_Parameters.GetMinYAngleInRadians()), dx / 29.0f, dy / 29.0f);
  }

  Vector3 ScreenCoordinatesTo3D(Vector2 const &coordinate) const override
  {
    double const x = coordinate.Getx();
    double const y = coordinate.Gety();
    return Vector3(m_Parameters.GetXAxisRadius() * std::sin(x) * std::cos(y),
                   m_Parameters.GetYAxisRadius() * std::sin(y),
                   m_Parameters.GetZAxisRadius() * std::cos(x) * std::cos(y));
  }

  // The other crossing of the line from the viewpoint to the point: hidden
  // when it lies between them and inside the (slightly widened) angle box.
  bool IsOccluded(Vector2 const &, Vector3 const &point, Vector3 const &viewpoint) const override
  {
    double const r[3] = {m_Parameters.GetXAxisRadius(), m_Parameters.GetYAxisRadius(),
                         m_Parameters.GetZAxisRadius()};
    double const c[3] = {viewpoint.Getx(), viewpoint.Gety(), viewpoint.Getz()};
    double const d[3] = {point.Getx() - c[0], point.Gety() - c[1], point.Getz() - c[2]};
    double a = 0;
    double b = 0;
    double q = -1.0;
    for (int k = 0; k < 3; ++k)
    {
      double const r2 = r[k] * r[k];
      a += d[k] * d[k] / r2;
      b += 2.0 * c[k] * d[k] / r2;
      q += c[k] * c[k] / r2;
    }
    double const disc = b * b - 4.0 * a * q;
    if (disc < 0)
    {
      return false;
    }
    double const t1 = (-std::sqrt(disc) - b) / (2.0 * a);
    double const t2 = (std::sqrt(disc) - b) / (2.0 * a);
    double const t = std::fabs(t1 - 1.0) > std::fabs(t2 - 1.0) ? t1 : t2;
    if (t > 1.0 || t < 0.0)
    {
      return false;
    }
    double const s[3] = {c[0] + t * d[0], c[1] + t * d[1], c[2] + t * d[2]};
    double const ax = std::atan2(s[0] * r[2] / r[0], s[2]);
    double const ay = std::asin(s[1] / r[1]);
    return ax + 0.01 > m_Parameters.GetMinXAngleInRadians() &&
           ax - 0.01 < m_Parameters.GetMaxXAngleInRadians() &&
           ay + 0.01 > m_Parameters.GetMinYAngleInRadians() &&
           ay - 0.01 < m_Parameters.GetMaxYAngleInRadians();
  }

  EllipsoidAngleBoundingBoxParameters m_Parameters;

protected:
  ModeledEllipsoidAngleBoundingBoxScreen()
  {
    m_Parameters.SetXAxisRadius(4.0);
    m_Parameters.SetYAxisRadius(4.0);
    m_Parameters.SetZAxisRadius(4.0);
    m_Parameters.SetMinXAngleInRadians(-0.6981317007977318);
    // No default was ever given; the mirror of the minimum keeps the box
    // non-empty until the creator sets its own.
    m_Parameters.SetMaxXAngleInRadians(0.6981317007977318);
    m_Parameters.SetMinYAngleInRadians(-30.0 * 0.017453292519943295);
    m_Parameters.SetMaxYAngleInRadians(0.6108652381980153);
  }
  ~ModeledEllipsoidAngleBoundingBoxScreen() override = default;

private:
  kvxNoCopyMacro(ModeledEllipsoidAngleBoundingBoxScreen);
};
} // namespace kvx

#endif
