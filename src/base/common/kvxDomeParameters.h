// kvx::DomeParameters: a dome screen, five doubles (-1 when unset): the three
// axis radii, the dome radius and the maximum polar angle in radians. Setting
// the radius sets the three axis radii to it as well.
#ifndef kvxDomeParameters_h
#define kvxDomeParameters_h

namespace kvx
{
class DomeParameters
{
public:
  void SetRadius(double const &r)
  {
    m_XAxisRadius = r;
    m_YAxisRadius = r;
    m_ZAxisRadius = r;
    m_Radius = r;
  }
  double GetRadius() const { return m_Radius; }
  void SetMaxPhi(double const &radians) { m_MaxPhi = radians; }
  double GetMaxPhi() const { return m_MaxPhi; }
  double GetXAxisRadius() const { return m_XAxisRadius; }
  double GetYAxisRadius() const { return m_YAxisRadius; }
  double GetZAxisRadius() const { return m_ZAxisRadius; }

protected:
  double m_XAxisRadius = -1.0;
  double m_YAxisRadius = -1.0;
  double m_ZAxisRadius = -1.0;
  double m_Radius = -1.0;
  double m_MaxPhi = -1.0;
};
} // namespace kvx

#endif
