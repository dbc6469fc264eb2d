// kvx::EllipsoidAngleBoundingBoxParameters: an ellipsoidal screen cut out by a
// box of two angles (radians; -10 marks an unset bound). When the box touches
// a pole (a y bound within 0.001 of -pi/2 or pi/2) the record is one-side
// capped: the flag is set by the y-angle setters and never cleared.
#ifndef kvxEllipsoidAngleBoundingBoxParameters_h
#define kvxEllipsoidAngleBoundingBoxParameters_h

#include "kvxEllipsoidParameters.h"

namespace kvx
{
class EllipsoidAngleBoundingBoxParameters : public EllipsoidParameters
{
public:
  // The radii, then "EllipsoidMinXAngle", "EllipsoidMinYAngle",
  // "EllipsoidMaxXAngle", "EllipsoidMaxYAngle" (degrees).
  void ClassInitialize();

  void SetMinXAngleInRadians(double const &a) { m_MinXAngleInRadians = a; }
  double GetMinXAngleInRadians() const { return m_MinXAngleInRadians; }
  void SetMaxXAngleInRadians(double const &a) { m_MaxXAngleInRadians = a; }
  double GetMaxXAngleInRadians() const { return m_MaxXAngleInRadians; }
  void SetMinYAngleInRadians(double const &a);
  double GetMinYAngleInRadians() const { return m_MinYAngleInRadians; }
  void SetMaxYAngleInRadians(double const &a);
  double GetMaxYAngleInRadians() const { return m_MaxYAngleInRadians; }
  bool IsOneSideCapped() const { return m_IsOneSideCapped; }

protected:
  // Sets the capped flag when a lies at a pole.
  void CheckPole(double const &a);

  double m_MinXAngleInRadians = -10.0;
  double m_MaxXAngleInRadians = -10.0;
  double m_MinYAngleInRadians = -10.0;
  double m_MaxYAngleInRadians = -10.0;
  bool m_IsOneSideCapped = false;
};
} // namespace kvx

#endif
