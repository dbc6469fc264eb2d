#include "kvxRadialLensWarp.h"

#include "kvxErrorCode.h"
#include "kvxOutputNumbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvx
{
namespace
{
// The format version written in front of the parameters.
double const LensWarpFileVersion = 1.1;
} // namespace

RadialLensWarp::RadialLensWarp()
{
  for (double &p : m_Parameters)
  {
    p = -1.0;
  }
}

namespace
{
// True when an int holds the camera size parameter once truncated, as the
// parameters define the size; any other size is taken as unset (-1).
bool IsSizeParameter(double const &v)
{
  return std::isfinite(v) && v > std::numeric_limits<int>::min() - 1.0 &&
         v < std::numeric_limits<int>::max() + 1.0;
}
} // namespace

bool RadialLensWarp::IsPossible(double const *p)
{
  if (!IsSizeParameter(p[0]) || !IsSizeParameter(p[1]))
  {
    return false;
  }
  // The pixel model as CalculateInternalNumbersFromParam makes it. A side of
  // one pixel has no centre to give back as a parameter (GetParameters would
  // divide by 0).
  double const w1 = static_cast<int>(p[0]) - 1.0;
  double const h1 = static_cast<int>(p[1]) - 1.0;
  if (w1 == 0.0 || h1 == 0.0)
  {
    return false;
  }
  double const half = w1 / 2.0;
  double const model[4] = {(p[2] + 1.0) * w1 / 2.0, (p[3] + 1.0) * h1 / 2.0, p[4] * 4.0 / (w1 * w1),
                           p[5] / (half * half * half * half)};
  return std::all_of(model, model + 4,
                     [](double v) {
                       return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max();
                     });
}

void RadialLensWarp::CalculateInternalNumbersFromParam()
{
  double const *p = m_Parameters;
  if (!IsSizeParameter(p[0]) || !IsSizeParameter(p[1]))
  {
    kvxErrorMacro(<< "Lens warp camera size " << p[0] << " x " << p[1]
                  << " is not a size, taken as unset");
  }
  m_Width = IsSizeParameter(p[0]) ? static_cast<int>(p[0]) : -1;
  m_Height = IsSizeParameter(p[1]) ? static_cast<int>(p[1]) : -1;
  double const w1 = m_Width - 1.0;
  double const h1 = m_Height - 1.0;
  double const half = w1 / 2.0;
  m_CenterX = static_cast<float>((p[2] + 1.0) * w1 / 2.0);
  m_CenterY = static_cast<float>((p[3] + 1.0) * h1 / 2.0);
  m_k1 = static_cast<float>(p[4] * 4.0 / (w1 * w1));
  m_k2 = static_cast<float>(p[5] / (half * half * half * half));
}

void RadialLensWarp::SetScaledk1(double const &s)
{
  double const w1 = m_Width - 1.0;
  m_k1 = static_cast<float>(s * 4.0 / (w1 * w1));
}

void RadialLensWarp::SetScaledk2(double const &s)
{
  double const half = (m_Width - 1.0) / 2.0;
  m_k2 = static_cast<float>(s / (half * half * half * half));
}

void RadialLensWarp::SetParameters(double const *p)
{
  for (int i = 0; i < 6; ++i)
  {
    m_Parameters[i] = p[i];
  }
  this->CalculateInternalNumbersFromParam();
}

void RadialLensWarp::GetParameters(double *p) const
{
  double const w1 = m_Width - 1.0;
  double const h1 = m_Height - 1.0;
  double const half = w1 / 2.0;
  p[0] = m_Width;
  p[1] = m_Height;
  p[2] = m_CenterX * 2.0 / w1 - 1.0;
  p[3] = m_CenterY * 2.0 / h1 - 1.0;
  p[4] = m_k1 * w1 * w1 / 4.0;
  p[5] = m_k2 * (half * half * half * half);
}

void RadialLensWarp::SetCameraDimensions(int const &width, int const &height)
{
  if (width == m_Width && height == m_Height)
  {
    return;
  }
  m_Parameters[0] = width;
  m_Parameters[1] = height;
  // An unset centre is the image centre.
  if (m_Parameters[2] == -1.0)
  {
    m_Parameters[2] = 0.0;
  }
  if (m_Parameters[3] == -1.0)
  {
    m_Parameters[3] = 0.0;
  }
  this->CalculateInternalNumbersFromParam();
}

void RadialLensWarp::OldSetParameters(float const *p)
{
  m_CenterX = p[0];
  m_CenterY = p[1];
  m_k1 = p[2];
  m_k2 = p[3];
}

void RadialLensWarp::OldGetParameters(float *p) const
{
  p[0] = m_CenterX;
  p[1] = m_CenterY;
  p[2] = m_k1;
  p[3] = m_k2;
}

int RadialLensWarp::IsInitialized() const
{
  return (m_CenterX == -1.0f || m_CenterY == -1.0f || m_k1 == -1.0f || m_k2 == -1.0f) ? 0 : 1;
}

void RadialLensWarp::Forward(float const &x, float const &y, float &u, float &v) const
{
  float const dx = x - m_CenterX;
  float const dy = y - m_CenterY;
  float const r2 = dx * dx + dy * dy;
  float const f = m_k0 + m_k1 * r2 + m_k2 * r2 * r2;
  u = m_CenterX + dx * f;
  v = m_CenterY + dy * f;
}

void RadialLensWarp::Forward(Vector2 const &in, Vector2 &out) const
{
  float u = 0.0f;
  float v = 0.0f;
  this->Forward(in.Getx(), in.Gety(), u, v);
  out = Vector2(u, v);
}

int RadialLensWarp::Invert(float const &u, float const &v, float &x, float &y) const
{
  float const dx = u - m_CenterX;
  float const dy = v - m_CenterY;
  float const r2 = dx * dx + dy * dy;
  if (r2 == 0.0f)
  {
    x = u;
    y = v;
    return KVX_SUCCESS;
  }
  // Find f with f (1 + e f^2 + c f^4) = 1: the point c + d f distorts onto p.
  float const e = m_k1 * r2;
  float const c = m_k2 * r2 * r2;
  float f = 1.0f;
  float g = e + c;
  for (int step = 0; std::fabs(g) > 0.001f && step < 8; ++step)
  {
    float const f2 = f * f;
    f = f - g / (1.0f + 3.0f * e * f2 + 5.0f * c * f2 * f2);
    float const f2n = f * f;
    g = f * (1.0f + e * f2n + c * f2n * f2n) - 1.0f;
  }
  x = m_CenterX + dx * f;
  y = m_CenterY + dy * f;
  return KVX_SUCCESS;
}

int RadialLensWarp::Invert(Vector2 const &in, Vector2 &out) const
{
  float x = 0.0f;
  float y = 0.0f;
  int const result = this->Invert(in.Getx(), in.Gety(), x, y);
  out = Vector2(x, y);
  return result;
}

int RadialLensWarp::InvertB(float const &u, float const &v, float &x, float &y) const
{
  float const dx = u - m_CenterX;
  float const dy = v - m_CenterY;
  float const b = std::sqrt(dx * dx + dy * dy);
  if (b == 0.0f)
  {
    x = u;
    y = v;
    return KVX_SUCCESS;
  }
  // Find the undistorted radius rho with rho (k0 + k1 rho^2 + k2 rho^4) = b.
  float rho = b;
  auto residual = [&](float r)
  {
    float const r2 = r * r;
    return r * (m_k0 + m_k1 * r2 + m_k2 * r2 * r2) - b;
  };
  float g = residual(rho);
  for (int step = 0; std::fabs(g) > 0.001f && step < 6; ++step)
  {
    float const r2 = rho * rho;
    rho = rho - g / (m_k0 + 3.0f * m_k1 * r2 + 5.0f * m_k2 * r2 * r2);
    g = residual(rho);
  }
  float const scale = rho / b;
  x = m_CenterX + dx * scale;
  y = m_CenterY + dy * scale;
  return KVX_SUCCESS;
}

int RadialLensWarp::Write(char const *file) const
{
  double values[7];
  values[0] = LensWarpFileVersion;
  this->GetParameters(values + 1);
  return OutputNumbers::OutputDoubleFile(file, values, 7);
}

int RadialLensWarp::Read(char const *file)
{
  double *values = nullptr;
  int count = 0;
  int const result = OutputNumbers::InputDoubleFile(file, &values, count);
  if (result != KVX_SUCCESS)
  {
    return result;
  }
  if (count != 7)
  {
    kvxErrorMacro(<< "Lens warp file " << file << " holds " << count << " values, expected 7");
    delete[] values;
    return KVX_FAILURE;
  }
  if (!IsSizeParameter(values[1]) || !IsSizeParameter(values[2]))
  {
    kvxErrorMacro(<< "Lens warp file " << file << " gives the camera size " << values[1] << " x "
                  << values[2] << ", outside int");
    delete[] values;
    return KVX_FAILURE;
  }
  if (!IsPossible(values + 1))
  {
    kvxErrorMacro(<< "Lens warp file " << file << " gives the centre " << values[3] << ", "
                  << values[4] << ", k1 " << values[5] << " and k2 " << values[6]
                  << " for a camera of " << values[1] << " x " << values[2]
                  << ": no lens warp in float");
    delete[] values;
    return KVX_FAILURE;
  }
  this->SetParameters(values + 1);
  delete[] values;
  return KVX_SUCCESS;
}

void RadialLensWarp::PrintSelf(std::ostream &os, Indent indent) const
{
  this->Superclass::PrintSelf(os, indent);
  os << indent << "Center: (" << m_CenterX << "," << m_CenterY << ")\n";
  os << indent << "k1 : cubic coefficient :" << m_k1 << "\n";
  os << indent << "k2 : fifth order coefficient :" << m_k2 << "\n";
}
} // namespace kvx
