// kvx::CylinderParameters describes a cylindrical screen: an arc of a
// vertical cylinder. A plain value record held by the screen region and by the
// cylinder warps, copied whole; ClassInitialize fills it from the settings.
// Angles are kept in radians; the full-circle flag is set (never cleared)
// whenever the maximum angle is set within 0.001 of 2 pi.
//
// World geometry: the axis is the world Y axis and the surface X^2 + Z^2 =
// R^2; the middle of the arc lies at +Z for a concave screen (seen from
// inside) and a full circle, at -Z for a convex one. The record's own screen
// coordinates are (theta, y): the angle from the middle of the arc and the
// height from the middle; IsOnScreen takes the cylinder warp's coordinates
// measured from the start of the arc and from the bottom edge.
#ifndef kvxCylinderParameters_h
#define kvxCylinderParameters_h

namespace kvx
{
class CylinderParameters
{
public:
  // Reads "ScreenCylinderHeight", "ScreenCylinderMaxAngle" and
  // "ScreenCylinderAngleOffset" (degrees), "ScreenCylinderRadius",
  // "ScreenCylinderRatio", "KnownFocalLength" and "ScreenCylinderConcave".
  void ClassInitialize();

  void SetHeight(double const &h) { m_Height = h; }
  double GetHeight() const { return m_Height; }
  void SetRadius(double const &r) { m_Radius = r; }
  double GetRadius() const { return m_Radius; }
  void SetRatio(double const &r) { m_Ratio = r; }
  double GetRatio() const { return m_Ratio; }
  void SetAngleOffsetInRadians(double const &a) { m_AngleOffsetInRadians = a; }
  double GetAngleOffsetInRadians() const { return m_AngleOffsetInRadians; }
  void SetAngleOffsetInDegrees(double const &d);
  void SetMaxAngleInRadians(double const &a);
  void SetMaxAngleInDegrees(double const &d);
  double GetMaxAngleInRadians() const { return m_MaxAngleInRadians; }
  double GetMaxAngleInDegrees() const;
  void SetConcave(bool const &c) { m_Concave = c; }
  bool GetConcave() const { return m_Concave; }
  bool GetIs360() const { return m_Is360; }

  // (theta, y) to the world point of the surface.
  void Forward2DTo3D(double const &theta, double const &y, double &X, double &Y, double &Z) const;
  // The world point of the surface back to (theta, y); always 0.
  int Invert3DTo2D(double const &X, double const &Y, double const &Z, double &theta,
                   double &y) const;
  // Positive height and radius, and a maximum angle in (0, 2 pi] (with a
  // little room for rounding of 2 pi).
  bool IsInitialized() const;
  // 0 ... MaxAngle by 0 ... Height, widened by the tolerance, strict bounds.
  bool IsOnScreen(double const &x, double const &y, double const &tolerance) const;
  // The screen parameters are already (x, theta): both directions copy.
  void ParametersToXTheta(double const &a, double const &b, double &x, double &theta) const
  {
    x = a;
    theta = b;
  }
  void XThetaToParameters(double const &x, double const &theta, double &a, double &b) const
  {
    a = x;
    b = theta;
  }

  double m_Height = -1.0;
  double m_MaxAngleInRadians = -1.0;
  double m_AngleOffsetInRadians = 0.0;
  double m_Radius = -1.0;
  double m_Ratio = -1.0;
  double m_KnownFocalLength = -1.0;
  bool m_Concave = true;
  bool m_Is360 = false;
};
} // namespace kvx

#endif
