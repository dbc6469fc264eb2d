// kvx::EllipsoidParameters: the three axis radii of an ellipsoidal screen
// X^2/a^2 + Y^2/b^2 + Z^2/c^2 = 1 centred at the world origin. A plain value
// record (-1 when unset), base of the angle bounding-box record.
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

protected:
  double m_XAxisRadius = -1.0;
  double m_YAxisRadius = -1.0;
  double m_ZAxisRadius = -1.0;
};
} // namespace kvx

#endif
