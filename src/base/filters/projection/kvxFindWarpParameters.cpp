#include "kvxFindWarpParameters.h"

#include "kvxErrorCode.h"
#include "kvxNRMat.h"
#include "kvxNRVec.h"
#include "kvxSvdcmp.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvx
{
namespace
{
double const Largest = 1.7976931348623157e308;

// The rotation of the quaternion with vector part q and scalar part
// w = sqrt(1 - |q|^2), and its derivatives with respect to q1, q2, q3 with w
// following them.
void Rotation(double const *q, double (*r)[3], double (*dr)[3][3])
{
  double const q1 = q[0];
  double const q2 = q[1];
  double const q3 = q[2];
  double const w = std::sqrt(std::max(0.0, 1.0 - q1 * q1 - q2 * q2 - q3 * q3));
  double const m[3][3] = {
      {1 - 2 * (q2 * q2 + q3 * q3), 2 * (q1 * q2 - q3 * w), 2 * (q1 * q3 + q2 * w)},
      {2 * (q1 * q2 + q3 * w), 1 - 2 * (q1 * q1 + q3 * q3), 2 * (q2 * q3 - q1 * w)},
      {2 * (q1 * q3 - q2 * w), 2 * (q2 * q3 + q1 * w), 1 - 2 * (q1 * q1 + q2 * q2)}};
  for (int i = 0; i < 3; ++i)
  {
    for (int j = 0; j < 3; ++j)
    {
      r[i][j] = m[i][j];
    }
  }
  if (!dr)
  {
    return;
  }
  double const partial[3][3][3] = {
      {{0, 2 * q2, 2 * q3}, {2 * q2, -4 * q1, -2 * w}, {2 * q3, 2 * w, -4 * q1}},
      {{-4 * q2, 2 * q1, 2 * w}, {2 * q1, 0, 2 * q3}, {-2 * w, 2 * q3, -4 * q2}},
      {{-4 * q3, -2 * w, 2 * q1}, {2 * w, -4 * q3, 2 * q2}, {2 * q1, 2 * q2, 0}}};
  double const byW[3][3] = {{0, -2 * q3, 2 * q2}, {2 * q3, 0, -2 * q1}, {-2 * q2, 2 * q1, 0}};
  // dw / dq_k = -q_k / w; w is kept away from 0 at the rim of the ball.
  double const safeW = std::max(w, 1e-12);
  for (int k = 0; k < 3; ++k)
  {
    double const dw = -q[k] / safeW;
    for (int i = 0; i < 3; ++i)
    {
      for (int j = 0; j < 3; ++j)
      {
        dr[k][i][j] = partial[k][i][j] + byW[i][j] * dw;
      }
    }
  }
}

double QuaternionNormSquared(double const *p)
{
  return p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
}
} // namespace

FindWarpParameters::~FindWarpParameters()
{
  ReleaseCountedObject(m_CameraPoints);
  ReleaseCountedObject(m_ObjectPoints);
}

void FindWarpParameters::SetInitialGuess(double *q, double *t, double f)
{
  for (int i = 0; i < 3; ++i)
  {
    m_Parameters[i] = q[i];
    m_Parameters[3 + i] = t[i];
  }
  m_Parameters[6] = f;
}

void FindWarpParameters::GetResult(double *q, double *t, double &f) const
{
  for (int i = 0; i < 3; ++i)
  {
    q[i] = m_Parameters[i];
    t[i] = m_Parameters[3 + i];
  }
  f = m_Parameters[6];
}

void FindWarpParameters::AddObjectAndCameraPoints(double X, double Y, double Z, double u, double v)
{
  if (!m_CameraPoints)
  {
    if (m_MaxNumCorrespondingPoints <= 0)
    {
      kvxErrorMacro(<< "Set the maximum number of corresponding points before adding any");
      return;
    }
    m_CameraPoints = TupleArray<double, 2>::New();
    m_ObjectPoints = TupleArray<double, 3>::New();
    if (!m_CameraPoints || !m_ObjectPoints)
    {
      ReleaseCountedObject(m_CameraPoints);
      ReleaseCountedObject(m_ObjectPoints);
      return;
    }
    m_CameraPoints->SetNumTuple(m_MaxNumCorrespondingPoints);
    m_ObjectPoints->SetNumTuple(m_MaxNumCorrespondingPoints);
    if (m_CameraPoints->Allocate() || m_ObjectPoints->Allocate())
    {
      ReleaseCountedObject(m_CameraPoints);
      ReleaseCountedObject(m_ObjectPoints);
      return;
    }
    m_CameraPoints->Fill(-Largest);
    m_ObjectPoints->Fill(-Largest);
  }
  if (m_NumPoints >= m_CameraPoints->GetNumTuple())
  {
    kvxErrorMacro(<< "No room for more than " << m_CameraPoints->GetNumTuple()
                  << " corresponding points");
    return;
  }
  double *c = m_CameraPoints->GetTuple(m_NumPoints);
  double *o = m_ObjectPoints->GetTuple(m_NumPoints);
  c[0] = u;
  c[1] = v;
  o[0] = X;
  o[1] = Y;
  o[2] = Z;
  ++m_NumPoints;
}

double FindWarpParameters::PointError(double const *p, double const *P, double const *uv,
                                      double *gradient) const
{
  double r[3][3];
  double dr[3][3][3];
  Rotation(p, r, gradient ? dr : nullptr);
  double xc[3];
  for (int i = 0; i < 3; ++i)
  {
    xc[i] = r[i][0] * P[0] + r[i][1] * P[1] + r[i][2] * P[2] + p[3 + i];
  }
  double const f = p[6];
  double const zi = 1.0 / xc[2];
  double const du = f * xc[0] * zi + m_CameraCenter[0] - uv[0];
  double const dv = f * xc[1] * zi + m_CameraCenter[1] - uv[1];
  if (gradient)
  {
    // e = du^2 + dv^2 with du = f Xc / Zc + cx - u: d e = 2 du f d(Xc / Zc)
    // + 2 dv f d(Yc / Zc), d(Xc / Zc) = (dXc Zc - Xc dZc) / Zc^2.
    for (int k = 0; k < 3; ++k)
    {
      double d[3];
      for (int i = 0; i < 3; ++i)
      {
        d[i] = dr[k][i][0] * P[0] + dr[k][i][1] * P[1] + dr[k][i][2] * P[2];
      }
      double const dx = (d[0] * xc[2] - xc[0] * d[2]) * zi * zi;
      double const dy = (d[1] * xc[2] - xc[1] * d[2]) * zi * zi;
      gradient[k] = 2.0 * du * f * dx + 2.0 * dv * f * dy;
    }
    gradient[3] = 2.0 * du * f * zi;
    gradient[4] = 2.0 * dv * f * zi;
    gradient[5] = -2.0 * du * f * xc[0] * zi * zi - 2.0 * dv * f * xc[1] * zi * zi;
    gradient[6] = 2.0 * du * xc[0] * zi + 2.0 * dv * xc[1] * zi;
  }
  return du * du + dv * dv;
}

void FindWarpParameters::InitializeFunctionAndJacobian()
{
  std::fill(m_PointErrors.begin(), m_PointErrors.end(), 0.0);
  std::fill(m_GradientRows.begin(), m_GradientRows.end(), 0.0);
}

void FindWarpParameters::AddToFunctionAndJacobian(double *P, double *uv, int j)
{
  m_PointErrors[static_cast<size_t>(j)] =
      this->PointError(m_Parameters, P, uv, &m_GradientRows[static_cast<size_t>(j) * NumParams]);
}

double FindWarpParameters::TotalError(double const *p) const
{
  double sum = 0.0;
  for (int j = 0; j < m_NumPoints; ++j)
  {
    double const e =
        this->PointError(p, m_ObjectPoints->GetTuple(j), m_CameraPoints->GetTuple(j), nullptr);
    sum += e * e;
  }
  return sum;
}

bool FindWarpParameters::DoOneIteration()
{
  int const n = m_NumPoints;
  m_PointErrors.resize(static_cast<size_t>(n));
  m_GradientRows.resize(static_cast<size_t>(n) * NumParams);
  this->InitializeFunctionAndJacobian();
  double e0 = 0.0;
  for (int j = 0; j < n; ++j)
  {
    this->AddToFunctionAndJacobian(m_ObjectPoints->GetTuple(j), m_CameraPoints->GetTuple(j), j);
    e0 += m_PointErrors[static_cast<size_t>(j)] * m_PointErrors[static_cast<size_t>(j)];
  }
  // Normal equations of the residuals e_j: N = J^T J, r = -J^T e.
  NRMat<double> normal(0.0, NumParams, NumParams);
  NRVec<double> rhs(0.0, NumParams);
  for (int j = 0; j < n; ++j)
  {
    double const *g = &m_GradientRows[static_cast<size_t>(j) * NumParams];
    double const e = m_PointErrors[static_cast<size_t>(j)];
    for (int k = 0; k < NumParams; ++k)
    {
      for (int l = 0; l < NumParams; ++l)
      {
        normal[k][l] += g[k] * g[l];
      }
      rhs[k] -= e * g[k];
    }
  }
  NRVec<double> w(NumParams);
  NRMat<double> v(NumParams, NumParams);
  NRVec<double> delta(0.0, NumParams);
  if (svdcmp(&normal, &w, &v) != 0)
  {
    // Not-a-number errors: no step can be taken from here.
    m_IterationFailed = true;
    return false;
  }
  for (int i = 0; i < NumParams; ++i)
  {
    if (w[i] < 1e-6)
    {
      kvxMessageMacro(<< "Singular system: i = " << i << " w[i] = " << w[i]);
      w[i] = 0.0;
    }
  }
  SolveWithSvd(&normal, &w, &v, &rhs, &delta);
  double old[NumParams];
  std::copy_n(m_Parameters, NumParams, old);
  double *p = m_Parameters;
  for (int k = 0; k < NumParams; ++k)
  {
    p[k] += delta[k];
  }
  auto retreat = [&](double h)
  {
    for (int k = 0; k < NumParams; ++k)
    {
      p[k] -= h * delta[k];
    }
  };
  double fraction = 1.0;
  // Stay inside the unit ball of the quaternion's vector part.
  if (QuaternionNormSquared(p) >= 1.0)
  {
    double h = 0.5;
    for (;;)
    {
      retreat(h);
      fraction -= h;
      if (h / 2.0 < 1e-6)
      {
        std::copy_n(old, NumParams, p);
        fraction = 0.0;
        break;
      }
      if (QuaternionNormSquared(p) < 1.0)
      {
        break;
      }
      h /= 2.0;
    }
  }
  // Halve what is left of the step until the error does not grow.
  for (;;)
  {
    if (this->TotalError(p) <= e0)
    {
      break;
    }
    double const h = fraction / 2.0;
    if (h < 1e-6)
    {
      std::copy_n(old, NumParams, p);
      break;
    }
    retreat(h);
    fraction -= h;
  }
  double stepSquared = 0.0;
  double parameterSquared = 0.0;
  for (int k = 0; k < NumParams; ++k)
  {
    stepSquared += delta[k] * delta[k];
    parameterSquared += p[k] * p[k];
  }
  double const d = parameterSquared > 0.0 ? stepSquared / parameterSquared : Largest;
  if (d < m_SmallestRelativeStep)
  {
    m_SmallestRelativeStep = d;
    std::copy_n(p, NumParams, m_BestParameters);
    m_HaveBest = true;
  }
  return d < 1e-6;
}

int FindWarpParameters::Update()
{
  if (m_NumPoints == 0)
  {
    kvxErrorMacro(<< "No corresponding points to fit");
    return KVX_FAILURE;
  }
  m_IterationFailed = false;
  for (int i = 0; i < 100 && !m_IterationFailed; ++i)
  {
    if (this->DoOneIteration())
    {
      break;
    }
  }
  m_PointErrors.clear();
  m_PointErrors.shrink_to_fit();
  m_GradientRows.clear();
  m_GradientRows.shrink_to_fit();
  if (m_HaveBest)
  {
    std::copy_n(m_BestParameters, NumParams, m_Parameters);
  }
  if (m_SmallestRelativeStep > 0.001)
  {
    kvxErrorMacro(<< "Smallest error: " << m_SmallestRelativeStep << " exceeds " << 0.001 << ".");
    return KVX_DID_NOT_ACHIEVE_TOLERANCE;
  }
  if (m_Parameters[6] < 0.0)
  {
    kvxErrorMacro(<< "Focal length: " << m_Parameters[6] << " is negative.");
    return KVX_FAILURE;
  }
  return KVX_SUCCESS;
}
} // namespace kvx
