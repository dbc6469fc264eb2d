#include "kvxKeystoneWarp.h"

#include "kvxErrorCode.h"
#include "kvxMatrix3x3.h"
#include "kvxOutputNumbers.h"

namespace kvx
{
KeystoneWarp::KeystoneWarp()
{
  for (double &p : m_Parameters)
  {
    p = Undefined;
  }
  for (auto &row : m_RotationMatrix)
  {
    for (double &e : row)
    {
      e = Undefined;
    }
  }
  for (double &r : m_RinvT)
  {
    r = Undefined;
  }
}

void KeystoneWarp::SetParameters(double const *p)
{
  for (int i = 0; i < NumParameters; ++i)
  {
    m_Parameters[i] = p[i];
  }
  this->ParametersToTransform();
}

void KeystoneWarp::SetParameters(float const *p)
{
  for (int i = 0; i < NumParameters; ++i)
  {
    m_Parameters[i] = p[i];
  }
  this->ParametersToTransform();
}

void KeystoneWarp::GetParameters(double *p) const
{
  for (int i = 0; i < NumParameters; ++i)
  {
    p[i] = m_Parameters[i];
  }
}

void KeystoneWarp::GetParameters(float *p) const
{
  for (int i = 0; i < NumParameters; ++i)
  {
    p[i] = static_cast<float>(m_Parameters[i]);
  }
}

void KeystoneWarp::SetCameraCenterFromCameraSize(int const &width, int const &height)
{
  m_CenterX = (width - 1) / 2.0;
  m_CenterY = (height - 1) / 2.0;
}

int KeystoneWarp::IsInitialized() const
{
  for (double p : m_Parameters)
  {
    if (p == Undefined)
    {
      return 0;
    }
  }
  return (m_CenterX == Undefined || m_CenterY == Undefined) ? 0 : 1;
}

void KeystoneWarp::ParametersToTransform()
{
  this->ParametersToTransformFullMatrix();
}

void KeystoneWarp::ParametersToTransformFullMatrix()
{
  Matrix3x3::FillRotationFromQuaternion(m_Parameters, m_RotationMatrix);
  double const *t = m_Parameters + 3;
  double const(*R)[3] = m_RotationMatrix;
  for (int i = 0; i < 3; ++i)
  {
    m_RinvT[i] = R[0][i] * t[0] + R[1][i] * t[1] + R[2][i] * t[2];
  }
}

void KeystoneWarp::UpdatePartialRotationMatrix(double const *q, double (*m)[3])
{
  double full[3][3];
  Matrix3x3::FillRotationFromQuaternion(q, full);
  for (int r = 0; r < 3; ++r)
  {
    m[r][0] = full[r][0];
    m[r][1] = full[r][1];
  }
}

void KeystoneWarp::Forward(double const &x, double const &y, double &u, double &v) const
{
  double const(*R)[3] = m_RotationMatrix;
  double const *t = m_Parameters + 3;
  double const s = m_Parameters[6] / (R[2][0] * x + R[2][1] * y + t[2]);
  u = s * (R[0][0] * x + R[0][1] * y + t[0]) + m_CenterX;
  v = s * (R[1][0] * x + R[1][1] * y + t[1]) + m_CenterY;
}

void KeystoneWarp::Forward(float const &x, float const &y, float &u, float &v) const
{
  double du = 0.0;
  double dv = 0.0;
  this->Forward(static_cast<double>(x), static_cast<double>(y), du, dv);
  u = static_cast<float>(du);
  v = static_cast<float>(dv);
}

void KeystoneWarp::Forward(Vector2 const &in, Vector2 &out) const
{
  double du = 0.0;
  double dv = 0.0;
  this->Forward(static_cast<double>(in.Getx()), static_cast<double>(in.Gety()), du, dv);
  out = Vector2(static_cast<float>(du), static_cast<float>(dv));
}

void KeystoneWarp::ThreeDForward(double const &x, double const &y, double const &z, double &u,
                                 double &v) const
{
  double const(*R)[3] = m_RotationMatrix;
  double const *t = m_Parameters + 3;
  double const px = R[0][0] * x + R[0][1] * y + R[0][2] * z + t[0];
  double const py = R[1][0] * x + R[1][1] * y + R[1][2] * z + t[1];
  double const pz = R[2][0] * x + R[2][1] * y + R[2][2] * z + t[2];
  // Points behind the camera have no image.
  if (pz > 0.0)
  {
    u = m_Parameters[6] * px / pz + m_CenterX;
    v = m_Parameters[6] * py / pz + m_CenterY;
  }
}

void KeystoneWarp::GetRinvCamera(double const &u, double const &v, double &X, double &Y,
                                 double &Z) const
{
  double const(*R)[3] = m_RotationMatrix;
  double const a = (u - m_CenterX) / m_Parameters[6];
  double const b = (v - m_CenterY) / m_Parameters[6];
  X = R[0][0] * a + R[1][0] * b + R[2][0];
  Y = R[0][1] * a + R[1][1] * b + R[2][1];
  Z = R[0][2] * a + R[1][2] * b + R[2][2];
}

void KeystoneWarp::GetRinvT(double &x, double &y, double &z) const
{
  x = m_RinvT[0];
  y = m_RinvT[1];
  z = m_RinvT[2];
}

int KeystoneWarp::Invert(double const &u, double const &v, double &x, double &y) const
{
  // The plane point is lambda w - R^T t with w the ray in plane coordinates
  // and lambda chosen so that its z is 0.
  double wx = 0.0;
  double wy = 0.0;
  double wz = 0.0;
  this->GetRinvCamera(u, v, wx, wy, wz);
  if (wz == 0.0)
  {
    return KVX_FAILURE;
  }
  double const lambda = m_RinvT[2] / wz;
  x = wx * lambda - m_RinvT[0];
  y = wy * lambda - m_RinvT[1];
  return KVX_SUCCESS;
}

int KeystoneWarp::Invert(float const &u, float const &v, float &x, float &y) const
{
  double dx = 0.0;
  double dy = 0.0;
  int const result = this->Invert(static_cast<double>(u), static_cast<double>(v), dx, dy);
  if (result == KVX_SUCCESS)
  {
    x = static_cast<float>(dx);
    y = static_cast<float>(dy);
  }
  return result;
}

int KeystoneWarp::Invert(Vector2 const &in, Vector2 &out) const
{
  double dx = 0.0;
  double dy = 0.0;
  int const result =
      this->Invert(static_cast<double>(in.Getx()), static_cast<double>(in.Gety()), dx, dy);
  if (result == KVX_SUCCESS)
  {
    out = Vector2(static_cast<float>(dx), static_cast<float>(dy));
  }
  return result;
}

int KeystoneWarp::InvertB(double const &u, double const &v, double &x, double &y) const
{
  double const(*R)[3] = m_RotationMatrix;
  double const *t = m_Parameters + 3;
  double const a = (u - m_CenterX) / m_Parameters[6];
  double const b = (v - m_CenterY) / m_Parameters[6];
  // (R00 - a R20) x + (R01 - a R21) y = a tz - tx
  // (R10 - b R20) x + (R11 - b R21) y = b tz - ty
  double const a11 = R[0][0] - a * R[2][0];
  double const a12 = R[0][1] - a * R[2][1];
  double const a21 = R[1][0] - b * R[2][0];
  double const a22 = R[1][1] - b * R[2][1];
  double const b1 = a * t[2] - t[0];
  double const b2 = b * t[2] - t[1];
  double const d = a11 * a22 - a12 * a21;
  if (d == 0.0)
  {
    return KVX_FAILURE;
  }
  x = (b1 * a22 - a12 * b2) / d;
  y = (a11 * b2 - a21 * b1) / d;
  return KVX_SUCCESS;
}

int KeystoneWarp::Write(char const *file) const
{
  float values[NumParameters];
  this->GetParameters(values);
  return OutputNumbers::OutputFloatFile(file, values, NumParameters);
}

int KeystoneWarp::Read(char const *file)
{
  float *values = nullptr;
  int count = 0;
  int const result = OutputNumbers::InputFloatFile(file, &values, count);
  if (result != KVX_SUCCESS)
  {
    return result;
  }
  if (count != NumParameters)
  {
    kvxErrorMacro(<< "Keystone file " << file << " holds " << count << " values, expected "
                  << NumParameters);
    delete[] values;
    return KVX_FAILURE;
  }
  this->SetParameters(values);
  delete[] values;
  return KVX_SUCCESS;
}

void KeystoneWarp::PrintSelf(std::ostream &os, Indent indent) const
{
  double const *p = m_Parameters;
  os << indent << "Quaternion: " << p[0] << " " << p[1] << " " << p[2] << "\n";
  os << indent << "Translation: " << p[3] << " " << p[4] << " " << p[5] << "\n";
  os << indent << "Focal_Length: " << p[6] << "\n";
  os << indent << "Center: " << m_CenterX << " " << m_CenterY << "\n";
  os << indent << "Rotation Matrix: \n";
  for (auto const &row : m_RotationMatrix)
  {
    os << indent << row[0] << " " << row[1] << " " << row[2] << "\n";
  }
  os << indent << "Cached for Inverting Trans: " << m_RinvT[0] << " " << m_RinvT[1] << " "
     << m_RinvT[2] << "\n";
  // The object lines come last for this class.
  this->Superclass::PrintSelf(os, indent);
}
} // namespace kvx
