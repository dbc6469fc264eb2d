// kvx::EllipsoidAngleBoundingBoxParameters: an ellipsoidal screen cut out by a
// box of two angles (radians; -10 marks an unset bound). When the box touches
// a pole (a y bound within 0.001 of -pi/2 or pi/2) the record is one-side
// capped: the flag is set by the y-angle setters and never cleared.
//
// Screen coordinates are the two angles (theta_x, theta_y) of the ellipsoid
// record, or, when capped, the capped parametrisation that stays regular at
// the pole: with Q = (0, 0, sqrt(3) c) inside the ellipsoid doubled in size
// (X^2/a^2 + Y^2/b^2 + Z^2/c^2 = 4), a surface point P is represented by the
// point W where the ray Q + k P (k > 0) leaves the doubled ellipsoid, and the
// screen coordinates are (W_x, W_y). The parametrisation covers the half of
// the doubled ellipsoid with W_z >= 0.
//
//   kvx::EllipsoidAngleBoundingBoxParameters box;   // radii and bounds set
//   box.Forward2DTo3D(x, y, X, Y, Z);               // converts when capped
//   if (box.IsOnScreen(x, y, 0.01)) ...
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

  // The ellipsoid's own angle mappings.
  void RealForward2DTo3D(double const &thetaX, double const &thetaY, double &X, double &Y,
                         double &Z) const
  {
    this->EllipsoidParameters::Forward2DTo3D(thetaX, thetaY, X, Y, Z);
  }
  int RealInvert3DTo2D(double const &X, double const &Y, double const &Z, double &thetaX,
                       double &thetaY) const
  {
    return this->EllipsoidParameters::Invert3DTo2D(X, Y, Z, thetaX, thetaY);
  }

  // Real angles to the capped parametrisation and back when the record is
  // capped; the values are copied unchanged otherwise. 0, or an error code
  // with the outputs untouched.
  int RealAnglesToScreenParametrization(double const &thetaX, double const &thetaY, double &s,
                                        double &t) const;
  int ScreenParametrizationToRealAngles(double const &s, double const &t, double &thetaX,
                                        double &thetaY) const;

  // Screen coordinates to the surface point; (-7.777, -7.777, -7.777) for
  // capped coordinates outside the parametrisation.
  void Forward2DTo3D(double const &x, double const &y, double &X, double &Y, double &Z) const;
  // The surface point to screen coordinates; 0 or an error code.
  int Invert3DTo2D(double const &X, double const &Y, double const &Z, double &x, double &y) const;

  // Positive radii, non-empty angle ranges and the minimum x and both y
  // bounds set.
  bool IsInitialized() const;
  // Strictly inside the angle box widened by the tolerance. The bounds are
  // compared with the screen coordinates as they are, also when capped.
  bool IsOnScreen(double const &x, double const &y, double const &tolerance) const;

  // The capped parametrisation for given radii, whatever the flag: 115 when
  // the ray has no exit point, 149 (logged) for (s, t) outside the outline
  // s^2/a^2 + t^2/b^2 <= 4 of the doubled ellipsoid.
  static int CappedFromRealAngles(double const &a, double const &b, double const &c,
                                  double const &thetaX, double const &thetaY, double &s, double &t);
  static int RealAnglesFromCapped(double const &a, double const &b, double const &c,
                                  double const &s, double const &t, double &thetaX, double &thetaY);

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
