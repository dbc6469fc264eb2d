// kvx::DomeParameters: a dome screen, five doubles (-1 when unset): the three
// axis radii, the dome radius and the maximum polar angle in radians. Setting
// the radius sets the three axis radii to it as well.
//
// Screen coordinates are those of the capped parametrisation of an ellipsoid
// with the three axis radii (kvx::EllipsoidAngleBoundingBoxParameters): the
// point (0, 0) is the top of the dome, (0, 0, Rz).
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

  // Positive axis radii and a positive maximum polar angle.
  bool IsInitialized() const;
  // Capped screen coordinates to the point (Rx cos phi sin theta,
  // Ry sin phi, Rz cos phi cos theta) of the angles they stand for;
  // (-7.777, -7.777, -7.777) outside the parametrisation.
  void Forward2DTo3D(double const &x, double const &y, double &X, double &Y, double &Z) const;
  // The dome point back to capped screen coordinates; 0 or an error code.
  int Invert3DTo2D(double const &X, double const &Y, double const &Z, double &x, double &y) const;

protected:
  double m_XAxisRadius = -1.0;
  double m_YAxisRadius = -1.0;
  double m_ZAxisRadius = -1.0;
  double m_Radius = -1.0;
  double m_MaxPhi = -1.0;
};
} // namespace kvx

#endif
