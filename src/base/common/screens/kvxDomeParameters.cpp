#include "kvxDomeParameters.h"

#include "kvxEllipsoidAngleBoundingBoxParameters.h"
#include "kvxErrorCode.h"
#include "kvxVector3.h"

namespace kvx
{
bool DomeParameters::IsInitialized() const
{
  return m_XAxisRadius > 0.0 && m_YAxisRadius > 0.0 && m_ZAxisRadius > 0.0 && m_MaxPhi > 0.0;
}

void DomeParameters::Forward2DTo3D(double const &x, double const &y, double &X, double &Y,
                                   double &Z) const
{
  double theta = 0.0;
  double phi = 0.0;
  if (EllipsoidAngleBoundingBoxParameters::RealAnglesFromCapped(
          m_XAxisRadius, m_YAxisRadius, m_ZAxisRadius, x, y, theta, phi) != KVX_SUCCESS)
  {
    Vector3 const unset;
    unset.Get3Vec(X, Y, Z);
    return;
  }
  EllipsoidParameters::AnglesTo3D(m_XAxisRadius, m_YAxisRadius, m_ZAxisRadius, theta, phi, X, Y, Z);
}

int DomeParameters::Invert3DTo2D(double const &X, double const &Y, double const &Z, double &x,
                                 double &y) const
{
  double theta = 0.0;
  double phi = 0.0;
  if (int const err = EllipsoidParameters::PointToAngles(m_XAxisRadius, m_YAxisRadius,
                                                         m_ZAxisRadius, X, Y, Z, theta, phi))
  {
    return err;
  }
  return EllipsoidAngleBoundingBoxParameters::CappedFromRealAngles(m_XAxisRadius, m_YAxisRadius,
                                                                   m_ZAxisRadius, theta, phi, x, y);
}
} // namespace kvx
