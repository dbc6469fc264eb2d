#include "kvxGeneralizedMatrixKeystoneWarp.h"

#include "kvxErrorCode.h"

namespace kvx
{
void GeneralizedMatrixKeystoneWarp::SetParameters(double const &a, double const &b, double const &c,
                                                  double const &d, double const &e, double const &f,
                                                  double const &g, double const &h, double const &i)
{
  for (double &p : m_Parameters)
  {
    p = 0.0;
  }
  m_RotationMatrix[0][0] = a;
  m_RotationMatrix[0][1] = b;
  m_RotationMatrix[1][0] = c;
  m_RotationMatrix[1][1] = d;
  m_RotationMatrix[2][0] = e;
  m_RotationMatrix[2][1] = f;
  m_Parameters[3] = g;
  m_Parameters[4] = h;
  m_Parameters[5] = i;
  m_Parameters[6] = 1.0;
}

int GeneralizedMatrixKeystoneWarp::Invert(double const &u, double const &v, double &x,
                                          double &y) const
{
  return this->InvertB(u, v, x, y);
}

int GeneralizedMatrixKeystoneWarp::Invert(float const &u, float const &v, float &x, float &y) const
{
  double dx = 0.0;
  double dy = 0.0;
  int const result = this->InvertB(u, v, dx, dy);
  if (result == KVX_SUCCESS)
  {
    x = static_cast<float>(dx);
    y = static_cast<float>(dy);
  }
  return result;
}

int GeneralizedMatrixKeystoneWarp::Invert(Vector2 const &in, Vector2 &out) const
{
  double dx = 0.0;
  double dy = 0.0;
  int const result = this->InvertB(in.Getx(), in.Gety(), dx, dy);
  if (result == KVX_SUCCESS)
  {
    out = Vector2(static_cast<float>(dx), static_cast<float>(dy));
  }
  return result;
}
} // namespace kvx
