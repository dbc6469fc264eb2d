#include "kvxMatrix3x3.h"

#include <cmath>
#include <utility>

namespace kvx
{
namespace
{
// Rot(k, t) = cos t I + (1 - cos t) k k^T + sin t [k]x, the axis as passed.
void RotationAboutAxis(double const k[3], double t, double out[9])
{
  double const c = std::cos(t);
  double const s = std::sin(t);
  double const cross[9] = {0, -k[2], k[1], k[2], 0, -k[0], -k[1], k[0], 0};
  for (int r = 0; r < 3; ++r)
  {
    for (int col = 0; col < 3; ++col)
    {
      out[3 * r + col] = (r == col ? c : 0.0) + (1.0 - c) * k[r] * k[col] + s * cross[3 * r + col];
    }
  }
}

// c = a b for row-major 3 x 3 arrays; c may alias a or b.
void Product(double const a[9], double const b[9], double c[9])
{
  double t[9];
  for (int r = 0; r < 3; ++r)
  {
    for (int col = 0; col < 3; ++col)
    {
      t[3 * r + col] = a[3 * r] * b[col] + a[3 * r + 1] * b[3 + col] + a[3 * r + 2] * b[6 + col];
    }
  }
  for (int i = 0; i < 9; ++i)
  {
    c[i] = t[i];
  }
}

void Apply(double const m[9], double const v[3], double out[3])
{
  double t[3];
  for (int r = 0; r < 3; ++r)
  {
    t[r] = m[3 * r] * v[0] + m[3 * r + 1] * v[1] + m[3 * r + 2] * v[2];
  }
  out[0] = t[0];
  out[1] = t[1];
  out[2] = t[2];
}

void Rx(double t, double out[9])
{
  double const c = std::cos(t);
  double const s = std::sin(t);
  double const m[9] = {1, 0, 0, 0, c, s, 0, -s, c};
  for (int i = 0; i < 9; ++i)
  {
    out[i] = m[i];
  }
}

void Ry(double t, double out[9])
{
  double const c = std::cos(t);
  double const s = std::sin(t);
  double const m[9] = {c, 0, -s, 0, 1, 0, s, 0, c};
  for (int i = 0; i < 9; ++i)
  {
    out[i] = m[i];
  }
}

void Rz(double t, double out[9])
{
  double const c = std::cos(t);
  double const s = std::sin(t);
  double const m[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i)
  {
    out[i] = m[i];
  }
}

double const YAxis[3] = {0, 1, 0};
double const ZAxis[3] = {0, 0, 1};
double const MinusXAxis[3] = {-1, 0, 0};
} // namespace

void Matrix3x3::Fill(double const *v)
{
  for (int i = 0; i < 9; ++i)
  {
    m_Elements[i] = v[i];
  }
}

void Matrix3x3::GetRow(int r, Vector3 &row) const
{
  row.Set3VecInArray(m_Elements + 3 * r);
}

void Matrix3x3::SetRow(int r, Vector3 const &row)
{
  row.Get3VecInArray(m_Elements + 3 * r);
}

void Matrix3x3::GetColumn(int c, Vector3 &column) const
{
  column.Set3Vec(m_Elements[c], m_Elements[3 + c], m_Elements[6 + c]);
}

void Matrix3x3::SetColumn(int c, Vector3 const &column)
{
  m_Elements[c] = column.Getx();
  m_Elements[3 + c] = column.Gety();
  m_Elements[6 + c] = column.Getz();
}

void Matrix3x3::Identity()
{
  for (int i = 0; i < 9; ++i)
  {
    m_Elements[i] = (i % 4 == 0) ? 1.0 : 0.0;
  }
}

void Matrix3x3::Zero()
{
  for (int i = 0; i < 8; ++i)
  {
    m_Elements[i] = 0.0;
  }
  m_Elements[8] = 1.0;
}

void Matrix3x3::Copy(Matrix3x3 const *other)
{
  for (int i = 0; i < 6; ++i)
  {
    m_Elements[i] = other->m_Elements[i];
  }
}

void Matrix3x3::CopyFull(Matrix3x3 const *other)
{
  Fill(other->m_Elements);
}

void Matrix3x3::ScaleEntireMatrix(double const &s)
{
  for (double &e : m_Elements)
  {
    e *= s;
  }
}

void Matrix3x3::Transpose()
{
  std::swap(m_Elements[1], m_Elements[3]);
  std::swap(m_Elements[2], m_Elements[6]);
  std::swap(m_Elements[5], m_Elements[7]);
}

double Matrix3x3::Determinant() const
{
  double const *m = m_Elements;
  return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
         m[2] * (m[3] * m[7] - m[4] * m[6]);
}

double Matrix3x3::FrobeniusNorm() const
{
  double sum = 0.0;
  for (double e : m_Elements)
  {
    sum += e * e;
  }
  return sum;
}

void Matrix3x3::Multiply3x3Slow(Matrix3x3 const *a, Matrix3x3 const *b, Matrix3x3 *c)
{
  Product(a->m_Elements, b->m_Elements, c->m_Elements);
}

void Matrix3x3::Multiply3x3(Matrix3x3 const *a, Matrix3x3 const *b, Matrix3x3 *c)
{
  double const *A = a->m_Elements;
  double const *B = b->m_Elements;
  double t[6];
  for (int r = 0; r < 2; ++r)
  {
    for (int col = 0; col < 2; ++col)
    {
      t[3 * r + col] = A[3 * r] * B[col] + A[3 * r + 1] * B[3 + col];
    }
    t[3 * r + 2] = A[3 * r] * B[2] + A[3 * r + 1] * B[5] + A[3 * r + 2];
  }
  for (int i = 0; i < 6; ++i)
  {
    c->m_Elements[i] = t[i];
  }
  c->m_Elements[6] = 0.0;
  c->m_Elements[7] = 0.0;
  c->m_Elements[8] = 1.0;
}

void Matrix3x3::MultiplyVector3(Vector3 const &v, Vector3 &out) const
{
  double in[3];
  v.Get3VecInArray(in);
  double r[3];
  Apply(m_Elements, in, r);
  out.Set3VecInArray(r);
}

void Matrix3x3::MultiplyPoint(double x, double y, double &u, double &v) const
{
  double const *m = m_Elements;
  double const uu = m[0] * x + m[1] * y + m[2];
  double const vv = m[3] * x + m[4] * y + m[5];
  u = uu;
  v = vv;
}

void Matrix3x3::GeneralInvert()
{
  double const *m = m_Elements;
  double const det = Determinant();
  double adj[9] = {
      m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
      m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
      m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3],
  };
  for (int i = 0; i < 9; ++i)
  {
    m_Elements[i] = adj[i] / det;
  }
}

void Matrix3x3::InplaceUpperDiagonalInvert()
{
  double *m = m_Elements;
  double const a = m[0];
  double const b = m[1];
  double const c = m[2];
  double const d = m[4];
  double const e = m[5];
  double const f = m[8];
  m[0] = 1.0 / a;
  m[1] = -b / (a * d);
  m[2] = (b * e - c * d) / (a * d * f);
  m[4] = 1.0 / d;
  m[5] = -e / (d * f);
  m[8] = 1.0 / f;
}

void Matrix3x3::Invert2x2Portion()
{
  double *m = m_Elements;
  double const det = m[0] * m[4] - m[3] * m[1];
  if (std::fabs(det) < 0.0001)
  {
    kvxWarningMacro(<< "det is very small:" << det);
  }
  double const i00 = m[4] / det;
  double const i01 = -m[1] / det;
  double const i10 = -m[3] / det;
  double const i11 = m[0] / det;
  double const tx = m[2];
  double const ty = m[5];
  m[0] = i00;
  m[1] = i01;
  m[3] = i10;
  m[4] = i11;
  m[2] = -(i00 * tx + i01 * ty);
  m[5] = -(i10 * tx + i11 * ty);
}

void Matrix3x3::Solve2x2(double const &a, double const &b, double const &c, double const &d,
                         double const &e, double const &f, double &x, double &y, double &det)
{
  double const dt = a * d - b * c;
  det = dt;
  if (dt != 0.0)
  {
    double const xx = (d * e - b * f) / dt;
    double const yy = (a * f - c * e) / dt;
    x = xx;
    y = yy;
  }
}

void Matrix3x3::FillRotationAboutAxis(Vector3 const &axis, double const &angle)
{
  double k[3];
  axis.Get3VecInArray(k);
  RotationAboutAxis(k, angle, m_Elements);
}

void Matrix3x3::FillRotationFromEuler(double const *a)
{
  double x[9];
  double y[9];
  double z[9];
  Rx(a[0], x);
  Ry(a[1], y);
  Rz(a[2], z);
  Product(x, y, m_Elements);
  Product(m_Elements, z, m_Elements);
}

void Matrix3x3::FillInverseRotationFromEuler(double const *a)
{
  double const negated[3] = {-a[0], -a[1], -a[2]};
  FillRotationFromEuler(negated);
}

void Matrix3x3::FillRotationFromAxisAlignedRotations(double const *a)
{
  double mx[9];
  double y[9];
  double z[9];
  RotationAboutAxis(MinusXAxis, a[2], mx);
  RotationAboutAxis(YAxis, a[1], y);
  RotationAboutAxis(ZAxis, a[0], z);
  Product(mx, y, m_Elements);
  Product(m_Elements, z, m_Elements);
}

void Matrix3x3::FillRotationFromEuler_Frustum(double const *a)
{
  // Successive rotations about moving axes: z, then where y went, then where
  // -x went under both.
  double r1[9];
  RotationAboutAxis(ZAxis, a[0], r1);
  double axis2[3];
  Apply(r1, YAxis, axis2);
  double r2[9];
  RotationAboutAxis(axis2, a[1], r2);
  double r21[9];
  Product(r2, r1, r21);
  double axis3[3];
  Apply(r21, MinusXAxis, axis3);
  double r3[9];
  RotationAboutAxis(axis3, a[2], r3);
  Product(r3, r21, m_Elements);
}

double Matrix3x3::QuaternionReal(double const *q)
{
  double const s = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
  if (s <= 1.0)
  {
    return std::sqrt(1.0 - s);
  }
  kvxErrorMacro(<< "This should not happen, sum is bigger than 1:" << q[0] << " " << q[1] << " "
                << q[2] << ":" << s);
  return 0.0;
}

void Matrix3x3::FillRotationFromQuaternion(double const *q, double (*out)[3])
{
  double const w = QuaternionReal(q);
  double const x = q[0];
  double const y = q[1];
  double const z = q[2];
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

void Matrix3x3::FillRotationFromQuaternion(double const *q)
{
  double r[3][3];
  FillRotationFromQuaternion(q, r);
  for (int i = 0; i < 3; ++i)
  {
    for (int j = 0; j < 3; ++j)
    {
      m_Elements[3 * i + j] = r[i][j];
    }
  }
}

void Matrix3x3::MatrixToQuaternion(double const (*m)[3], double *out)
{
  double const d = m[0][0] + m[1][1] + m[2][2] + 1.0;
  if (d > 0.0)
  {
    double const s = 1.0 / (2.0 * std::sqrt(d));
    out[0] = s * (m[2][1] - m[1][2]);
    out[1] = s * (m[0][2] - m[2][0]);
    out[2] = s * (m[1][0] - m[0][1]);
  }
  else if (m[0][0] > m[1][1] && m[0][0] > m[2][2])
  {
    double const e = 2.0 * std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]);
    out[0] = e / 4.0;
    out[1] = (m[1][0] + m[0][1]) / e;
    out[2] = (m[2][0] + m[0][2]) / e;
  }
  else if (m[1][1] > m[2][2])
  {
    double const e = 2.0 * std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]);
    out[0] = (m[1][0] + m[0][1]) / e;
    out[1] = e / 4.0;
    out[2] = (m[2][1] + m[1][2]) / e;
  }
  else
  {
    double const e = 2.0 * std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]);
    out[0] = (m[2][0] + m[0][2]) / e;
    out[1] = (m[2][1] + m[1][2]) / e;
    out[2] = e / 4.0;
  }
}

void Matrix3x3::MatrixToQuaternion(double *out) const
{
  double m[3][3];
  for (int i = 0; i < 3; ++i)
  {
    for (int j = 0; j < 3; ++j)
    {
      m[i][j] = m_Elements[3 * i + j];
    }
  }
  MatrixToQuaternion(m, out);
}

void Matrix3x3::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "Elements:\n";
  for (int r = 0; r < 3; ++r)
  {
    os << indent << indent << m_Elements[3 * r] << " " << m_Elements[3 * r + 1] << " "
       << m_Elements[3 * r + 2] << "\n";
  }
}
} // namespace kvx
