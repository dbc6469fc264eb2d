// kvx::EllipsoidParameters: the three axis radii of an ellipsoidal screen
// X^2/a^2 + Y^2/b^2 + Z^2/c^2 = 1 centred at the world origin. A plain value
// record (-1 when unset), base of the angle bounding-box record.
//
// A point of the surface is given by two angles: theta_x turns about the Y
// axis from +Z towards +X, theta_y is the elevation towards +Y:
// (a sin theta_x cos theta_y, b sin theta_y, c cos theta_x cos theta_y).
#ifndef kvxEllipsoidParameters_h
#define kvxEllipsoidParameters_h

namespace kvx
{
class EllipsoidParameters
{
public:
  // Reads "EllipsoidXAxisRadius", "EllipsoidYAxisRadius", "EllipsoidZAxisRadius".
  void ClassInitialize();

  void SetXAxisRadius(double const &r) { m_XAxisRadius = r; }
  double GetXAxisRadius() const { return m_XAxisRadius; }
  void SetYAxisRadius(double const &r) { m_YAxisRadius = r; }
  double GetYAxisRadius() const { return m_YAxisRadius; }
  void SetZAxisRadius(double const &r) { m_ZAxisRadius = r; }
  double GetZAxisRadius() const { return m_ZAxisRadius; }

  // All three radii positive.
  bool IsInitialized() const
  {
    return m_XAxisRadius > 0.0 && m_YAxisRadius > 0.0 && m_ZAxisRadius > 0.0;
  }
  // The angles (theta_x, theta_y) to the point of the surface.
  void Forward2DTo3D(double const &thetaX, double const &thetaY, double &X, double &Y,
                     double &Z) const
  {
    AnglesTo3D(m_XAxisRadius, m_YAxisRadius, m_ZAxisRadius, thetaX, thetaY, X, Y, Z);
  }
  // A point of the surface back to its angles: theta_x = atan2(c X / a, Z),
  // theta_y = asin(Y / b). 0, or 149 (logged) when |Y / b| exceeds 1 by more
  // than rounding, the outputs then untouched.
  int Invert3DTo2D(double const &X, double const &Y, double const &Z, double &thetaX,
                   double &thetaY) const
  {
    return PointToAngles(m_XAxisRadius, m_YAxisRadius, m_ZAxisRadius, X, Y, Z, thetaX, thetaY);
  }

  // The two mappings for given radii (also used by the dome record).
  static void AnglesTo3D(double const &a, double const &b, double const &c, double const &thetaX,
                         double const &thetaY, double &X, double &Y, double &Z);
  static int PointToAngles(double const &a, double const &b, double const &c, double const &X,
                           double const &Y, double const &Z, double &thetaX, double &thetaY);

protected:
  double m_XAxisRadius = -1.0;
  double m_YAxisRadius = -1.0;
  double m_ZAxisRadius = -1.0;
};
} // namespace kvx

#endif
