// kvx::CylinderParameters describes a cylindrical screen: an arc of a
// vertical cylinder. A plain value record held by the screen region and by the
// cylinder warps, copied whole; ClassInitialize fills it from the settings.
// Angles are kept in radians; the full-circle flag is set (never cleared)
// whenever the maximum angle is set within 0.001 of 2 pi.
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
