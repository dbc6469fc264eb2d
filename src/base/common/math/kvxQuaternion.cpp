#include "kvxQuaternion.h"

#include <cmath>

namespace kvx
{
void Quaternion::Identity()
{
  m_W = 1.0;
  m_V[0] = m_V[1] = m_V[2] = 0.0;
}

void Quaternion::Copy(Quaternion const &other)
{
  m_W = other.m_W;
  SetVector(other.m_V);
}

void Quaternion::SetVector(double const *v)
{
  m_V[0] = v[0];
  m_V[1] = v[1];
  m_V[2] = v[2];
}

void Quaternion::SetFrom3Vector(double *v)
{
  m_W = 0.0;
  SetVector(v);
}

void Quaternion::SetFromQuaternion3Vector(double *v)
{
  SetVector(v);
  m_W = std::sqrt(1.0 - (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
}

void Quaternion::SetFromAngleAndVector(double const &angle, double const *axis)
{
  double const s = std::sin(angle / 2.0);
  m_W = std::cos(angle / 2.0);
  m_V[0] = s * axis[0];
  m_V[1] = s * axis[1];
  m_V[2] = s * axis[2];
}

void Quaternion::GetAngleAndVector(double &angle, double *axis) const
{
  angle = 2.0 * std::acos(m_W);
  double const len = std::sqrt(m_V[0] * m_V[0] + m_V[1] * m_V[1] + m_V[2] * m_V[2]);
  if (len == 0.0)
  {
    return;
  }
  axis[0] = m_V[0] / len;
  axis[1] = m_V[1] / len;
  axis[2] = m_V[2] / len;
}

void Quaternion::FormRotationMatrix(double (*out)[3]) const
{
  double const w = m_W;
  double const x = m_V[0];
  double const y = m_V[1];
  double const z = m_V[2];
  out[0][0] = 1.0 - 2.0 * (y * y + z * z);
  out[0][1] = 2.0 * (x * y - w * z);
  out[0][2] = 2.0 * (x * z + w * y);
  out[1][0] = 2.0 * (x * y + w * z);
  out[1][1] = 1.0 - 2.0 * (x * x + z * z);
  out[1][2] = 2.0 * (y * z - w * x);
  out[2][0] = 2.0 * (x * z - w * y);
  out[2][1] = 2.0 * (y * z + w * x);
  out[2][2] = 1.0 - 2.0 * (x * x + y * y);
}

void Quaternion::RotatePointSuperSlow(double *p, double *out) const
{
  double r[3][3];
  FormRotationMatrix(r);
  double const t[3] = {r[0][0] * p[0] + r[0][1] * p[1] + r[0][2] * p[2],
                       r[1][0] * p[0] + r[1][1] * p[1] + r[1][2] * p[2],
                       r[2][0] * p[0] + r[2][1] * p[1] + r[2][2] * p[2]};
  out[0] = t[0];
  out[1] = t[1];
  out[2] = t[2];
}

void Quaternion::RotatePointSlow(double *p, double *out) const
{
  double const *v = m_V;
  double const a = 2.0 * m_W * m_W - 1.0;
  double const vp = 2.0 * (v[0] * p[0] + v[1] * p[1] + v[2] * p[2]);
  double const w2 = 2.0 * m_W;
  // p x v
  double const c[3] = {p[1] * v[2] - p[2] * v[1], p[2] * v[0] - p[0] * v[2],
                       p[0] * v[1] - p[1] * v[0]};
  double const t[3] = {a * p[0] + vp * v[0] + w2 * c[0], a * p[1] + vp * v[1] + w2 * c[1],
                       a * p[2] + vp * v[2] + w2 * c[2]};
  out[0] = t[0];
  out[1] = t[1];
  out[2] = t[2];
}

void Quaternion::MultiplyQuaternion(Quaternion const &a, Quaternion const &b, Quaternion &out)
{
  double const *av = a.m_V;
  double const *bv = b.m_V;
  out.m_W = a.m_W * b.m_W - (av[0] * bv[0] + av[1] * bv[1] + av[2] * bv[2]);
  out.m_V[0] = a.m_W * bv[0] + b.m_W * av[0] + (av[1] * bv[2] - av[2] * bv[1]);
  out.m_V[1] = a.m_W * bv[1] + b.m_W * av[1] + (av[2] * bv[0] - av[0] * bv[2]);
  out.m_V[2] = a.m_W * bv[2] + b.m_W * av[2] + (av[0] * bv[1] - av[1] * bv[0]);
}

void Quaternion::InvertRotation()
{
  m_V[0] = -m_V[0];
  m_V[1] = -m_V[1];
  m_V[2] = -m_V[2];
}

double Quaternion::NormSquared() const
{
  return m_W * m_W + m_V[0] * m_V[0] + m_V[1] * m_V[1] + m_V[2] * m_V[2];
}

double Quaternion::DotProduct(Quaternion const &o) const
{
  return m_W * o.m_W + m_V[0] * o.m_V[0] + m_V[1] * o.m_V[1] + m_V[2] * o.m_V[2];
}

int Quaternion::Is3Vector() const
{
  return (m_W == 0.0 && (m_V[0] != 0.0 || m_V[1] != 0.0 || m_V[2] != 0.0)) ? 1 : 0;
}

void Quaternion::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "Scalar Part: " << m_W << "\n";
  os << indent << "Vector Part: " << m_V[0] << " " << m_V[1] << " " << m_V[2] << " \n";
}
} // namespace kvx
