#include "kvxFourPointKeystoneWarp.h"

#include <cmath>
#include <sstream>

namespace kvx
{
namespace
{
// A picture position: truncated, kept within reach of the line drawing's
// clamping (and not-a-number as 0).
int PixelIndex(float v)
{
  if (!(v > -1.0e6f))
  {
    return v < 0.0f ? -1000000 : 0;
  }
  return v < 1.0e6f ? static_cast<int>(v) : 1000000;
}
} // namespace

FourPointKeystoneWarp::FourPointKeystoneWarp()
{
  m_RectPoints.SetPoint(0, Vector2(-100.0f, -100.0f));
  m_RectPoints.SetPoint(1, Vector2(100.0f, -100.0f));
  m_RectPoints.SetPoint(2, Vector2(-100.0f, 100.0f));
  m_RectPoints.SetPoint(3, Vector2(100.0f, 100.0f));
}

void FourPointKeystoneWarp::SetRatio(float const &r)
{
  for (int i = 0; i < 4; ++i)
  {
    m_RectPoints.SetPoint(i).Setx() *= r;
  }
  m_Ratio = r;
}

double FourPointKeystoneWarp::EvalFunc() const
{
  double sum = 0.0;
  for (int i = 0; i < 4; ++i)
  {
    Vector2 const &r = m_RectPoints.GetPoint(i);
    Vector2 const &c = m_CameraPoints.GetPoint(i);
    double u = 0.0;
    double v = 0.0;
    this->Forward(static_cast<double>(r.Getx()), static_cast<double>(r.Gety()), u, v);
    double const du = c.Getx() - u;
    double const dv = c.Gety() - v;
    sum += du * du + dv * dv;
  }
  return sum;
}

void FourPointKeystoneWarp::SetParameterValue(int k, double value)
{
  m_Parameters[k] = value;
  if (k < 3)
  {
    UpdatePartialRotationMatrix(m_Parameters, m_RotationMatrix);
  }
}

double FourPointKeystoneWarp::EvalNumericalFuncAndDeriv(double const *p, double const *h, double *d)
{
  this->SetParameters(p);
  double const f0 = this->EvalFunc();
  for (int k = 0; k < 6; ++k)
  {
    this->SetParameterValue(k, p[k] + h[k]);
    d[k] = (this->EvalFunc() - f0) / h[k];
    this->SetParameterValue(k, p[k]);
  }
  this->SetParameters(p);
  return f0;
}

double FourPointKeystoneWarp::CentralGradient(double const *q, double const *h, double *d)
{
  this->SetParameters(q);
  double const f0 = this->EvalFunc();
  for (int k = 0; k < 6; ++k)
  {
    this->SetParameterValue(k, q[k] + h[k]);
    double const plus = this->EvalFunc();
    this->SetParameterValue(k, q[k] - h[k]);
    double const minus = this->EvalFunc();
    d[k] = (plus - minus) * 0.5 / h[k];
    this->SetParameterValue(k, q[k]);
  }
  return f0;
}

double FourPointKeystoneWarp::EvalNumericalFuncAndDerivSym(double const *p, double const *h,
                                                           double *d)
{
  double const f0 = this->CentralGradient(p, h, d);
  this->SetParameters(p);
  return f0;
}

double FourPointKeystoneWarp::GetHessianIJ(double const *p, double const *h, int const &i,
                                           int const &j)
{
  this->SetParameters(p);
  this->SetParameterValue(i, m_Parameters[i] + h[i]);
  this->SetParameterValue(j, m_Parameters[j] + h[j]);
  double const fpp = this->EvalFunc();
  this->SetParameterValue(j, m_Parameters[j] - 2.0 * h[j]);
  double const fpm = this->EvalFunc();
  this->SetParameterValue(i, m_Parameters[i] - 2.0 * h[i]);
  this->SetParameterValue(j, m_Parameters[j] + 2.0 * h[j]);
  double const fmp = this->EvalFunc();
  this->SetParameterValue(j, m_Parameters[j] - 2.0 * h[j]);
  double const fmm = this->EvalFunc();
  this->SetParameters(p);
  return ((fpp - fpm) - (fmp - fmm)) / (4.0 * h[i] * h[j]);
}

double FourPointKeystoneWarp::EvalNumericalHessian(double const *p, double const *h, double *g,
                                                   double (*H)[7])
{
  double const f0 = this->CentralGradient(p, h, g);
  double q[7];
  for (int k = 0; k < 7; ++k)
  {
    q[k] = p[k];
  }
  for (int k = 0; k < 6; ++k)
  {
    double plus[6];
    double minus[6];
    q[k] = p[k] + h[k];
    this->CentralGradient(q, h, plus);
    q[k] = p[k] - h[k];
    this->CentralGradient(q, h, minus);
    q[k] = p[k];
    for (int l = 0; l < 6; ++l)
    {
      H[k][l] = (plus[l] - minus[l]) * 0.5 / h[k];
    }
  }
  for (int b = 0; b < 6; ++b)
  {
    std::ostringstream row;
    row << "calc hess ";
    for (int l = 0; l < 6; ++l)
    {
      row << (l ? " " : "") << this->GetHessianIJ(p, h, b, l);
    }
    kvxMessageMacro(<< row.str());
  }
  this->SetParameters(p);
  return f0;
}

Data2D<unsigned char, 1> *FourPointKeystoneWarp::VisualizeAgreement() const
{
  Vector2 min;
  Vector2 max;
  Vector2::GetBoundingBox(m_CameraPoints.GetPoints(), 4, min, max);
  float const x0 = min.Getx() - 50.0f;
  float const y0 = min.Gety() - 50.0f;
  float const w = max.Getx() + 50.0f - x0;
  float const h = max.Gety() + 50.0f - y0;
  Data2D<unsigned char, 1> *picture = Data2D<unsigned char, 1>::New();
  if (!picture)
  {
    return nullptr;
  }
  // Rows of a whole number of 4-byte groups and some.
  picture->SetWidth(4 * (static_cast<int>(std::floor(w + 1.0f)) / 4) + 4);
  picture->SetHeight(static_cast<int>(std::floor(h + 1.0f)));
  if (picture->Allocate() != 0)
  {
    return picture;
  }
  picture->Zero();
  Vector2 warped[4];
  for (int i = 0; i < 4; ++i)
  {
    this->Forward(m_RectPoints.GetPoint(i), warped[i]);
  }
  int const edges[4][2] = {{0, 1}, {0, 2}, {2, 3}, {1, 3}};
  auto draw = [&](Vector2 const *q, unsigned char value)
  {
    for (auto const &e : edges)
    {
      picture->DrawLine(&value, PixelIndex(q[e[0]].Getx() - x0), PixelIndex(q[e[0]].Gety() - y0),
                        PixelIndex(q[e[1]].Getx() - x0), PixelIndex(q[e[1]].Gety() - y0));
    }
  };
  draw(m_CameraPoints.GetPoints(), 200);
  draw(warped, 250);
  return picture;
}
} // namespace kvx
