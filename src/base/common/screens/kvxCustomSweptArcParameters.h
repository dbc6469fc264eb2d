// kvx::CustomSweptArcParameters: an ellipsoid bounding-box record followed by
// the screen-type override switch ("CustomScreenTypeOverride", read by the
// screen region). The screen region turns an ellipsoid screen into a custom
// swept arc by copying its bounding box in (DealWithCustomOverrideHack).
#ifndef kvxCustomSweptArcParameters_h
#define kvxCustomSweptArcParameters_h

#include "kvxEllipsoidAngleBoundingBoxParameters.h"

namespace kvx
{
class CustomSweptArcParameters : public EllipsoidAngleBoundingBoxParameters
{
public:
  // The whole bounding-box part in and out; the override stays.
  void SetEllipsoidBoundingBoxParameters(EllipsoidAngleBoundingBoxParameters const &box)
  {
    static_cast<EllipsoidAngleBoundingBoxParameters &>(*this) = box;
  }
  void GetEllipsoidBoundingBoxParameters(EllipsoidAngleBoundingBoxParameters &box) const
  {
    box = *this;
  }

  // The real angles (not the capped parametrisation) to the world point.
  void AnglesForward2DTo3D(double const &thetaX, double const &thetaY, double &X, double &Y,
                           double &Z) const
  {
    this->RealForward2DTo3D(thetaX, thetaY, X, Y, Z);
  }

  bool GetScreenTypeOverride() const { return m_ScreenTypeOverride; }
  // The switch itself, for writing.
  bool &SetScreenTypeOverride() { return m_ScreenTypeOverride; }

protected:
  bool m_ScreenTypeOverride = false;
};
} // namespace kvx

#endif
