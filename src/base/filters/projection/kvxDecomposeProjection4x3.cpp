#include "kvxDecomposeProjection4x3.h"

#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxGaussNewtonNonlinearMinimizer.h"
#include "kvxSmartPointer.h"

#include <cmath>
#include <string>

namespace kvx
{
namespace
{
// K^-1 of a parameter array in closed form, row-major.
void InverseIntrinsic(double const *p, double (*ki)[3])
{
  ki[0][0] = 1.0 / p[3];
  ki[0][1] = -p[5] / (p[4] * p[3]);
  ki[0][2] = -(p[6] * ki[0][0] + p[7] * ki[0][1]);
  ki[1][0] = 0.0;
  ki[1][1] = 1.0 / p[4];
  ki[1][2] = -p[7] / p[4];
  ki[2][0] = 0.0;
  ki[2][1] = 0.0;
  ki[2][2] = 1.0;
}

void Row(Matrix3x3 const *m, int r, Vector3 &out)
{
  out.Set3Vec(m->GetElement(r, 0), m->GetElement(r, 1), m->GetElement(r, 2));
}
} // namespace

DecomposeProjection4x3::DecomposeProjection4x3()
{
  for (double &p : m_OutputParameters)
  {
    p = -1.0;
  }
  m_Rotation = Matrix3x3::New();
  m_Steps = DataArray<double>::New();
  if (m_Steps)
  {
    m_Steps->SetNumElements(NumParameters);
    if (m_Steps->Allocate() == KVX_SUCCESS)
    {
      // Angles move by 1e-5; the entries of K and the scale by 1e-8.
      for (int i = 0; i < NumParameters; ++i)
      {
        (*m_Steps)[i] = i < 3 ? 1e-5 : 1e-8;
      }
    }
  }
}

DecomposeProjection4x3::~DecomposeProjection4x3()
{
  ReleaseCountedObject(m_InputProjection4x3);
  ReleaseCountedObject(m_Rotation);
  ReleaseCountedObject(m_Steps);
}

int DecomposeProjection4x3::Update()
{
  if (!m_InputProjection4x3 || !m_InputProjection4x3->GetGeneralizedRotationMatrix())
  {
    kvxErrorMacro(<< "No input projection to decompose");
    return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS,
                                               "No input projection to decompose");
  }
  if (!m_Rotation || !m_Steps || !m_Steps->GetDataPointer())
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  auto solver =
      SmartPointer<GaussNewtonNonlinearMinimizer>::Take(GaussNewtonNonlinearMinimizer::New());
  if (!solver)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  solver->SetNumEquations(9);
  solver->SetNumParameters(NumParameters);
  solver->SetInitializeGuessCommandAndData(&DecomposeProjection4x3::InitParam, this);
  solver->SetCalculateErrorCommandAndData(&DecomposeProjection4x3::CalculateError, this);
  solver->SetCalculateGradientCommandAndData(&DecomposeProjection4x3::CalculateGradient, this);
  solver->SetMaxIterations(5);
  int const result = solver->Update();
  if (result != KVX_SUCCESS)
  {
    return result;
  }
  DataArray<double> const &p = *solver->GetParameters();
  for (int i = 0; i < NumParameters; ++i)
  {
    if (!std::isfinite(p[i]))
    {
      return kvxCustomErrorMacro(
          KVX_INVALID_PARAMETERS,
          "Degenerate projection matrix: the fit did not give finite values");
    }
  }
  for (int i = 0; i < NumParameters; ++i)
  {
    m_OutputParameters[i] = p[i];
  }
  return KVX_SUCCESS;
}

void DecomposeProjection4x3::GetRotationParameters(double *const out) const
{
  for (int i = 0; i < 3; ++i)
  {
    out[i] = m_OutputParameters[i];
  }
}

void DecomposeProjection4x3::FillRotation(double const *p, double (*out)[3]) const
{
  if (m_DescriptionType == FindRotationDescription::EulerAngles)
  {
    m_Rotation->FillRotationFromEuler(p);
    for (int i = 0; i < 3; ++i)
    {
      for (int j = 0; j < 3; ++j)
      {
        out[i][j] = m_Rotation->GetElement(i, j);
      }
    }
    return;
  }
  Matrix3x3::FillRotationFromQuaternion(p, out);
}

Matrix3x3 *DecomposeProjection4x3::CreateNewIntrinsicMatrix(double const *p) const
{
  Matrix3x3 *k = Matrix3x3::New();
  if (!k)
  {
    return nullptr;
  }
  double const e[9] = {p[3], p[5], p[6], 0.0, p[4], p[7], 0.0, 0.0, 1.0};
  k->Fill(e);
  return k;
}

Matrix3x3 *DecomposeProjection4x3::CreateNewInverseIntrinsicMatrix(double const *p) const
{
  Matrix3x3 *k = Matrix3x3::New();
  if (!k)
  {
    return nullptr;
  }
  double ki[3][3];
  InverseIntrinsic(p, ki);
  k->Fill(&ki[0][0]);
  return k;
}

Matrix3x3 *DecomposeProjection4x3::CreateNewRotationMatrix(double const *p) const
{
  Matrix3x3 *r = Matrix3x3::New();
  if (!r)
  {
    return nullptr;
  }
  double e[3][3];
  this->FillRotation(p, e);
  r->Fill(&e[0][0]);
  return r;
}

Matrix3x3 *DecomposeProjection4x3::CreateNewOutputIntrinsicMatrix() const
{
  Matrix3x3 *k = Matrix3x3::New();
  if (!k)
  {
    return nullptr;
  }
  double const *p = m_OutputParameters;
  double const so = m_OpticalObjectScale;
  double const ox = m_OpticalObjectOffset.Getx();
  double const oy = m_OpticalObjectOffset.Gety();
  double const e[9] = {p[3] / so, p[5] / so, p[6] / so - ox, 0.0, p[4] / so, p[7] / so - oy, 0.0,
                       0.0,       1.0};
  k->Fill(e);
  return k;
}

Matrix3x3 *DecomposeProjection4x3::CreateNewOutputRotationMatrix() const
{
  return this->CreateNewRotationMatrix(m_OutputParameters);
}

Vector3 DecomposeProjection4x3::CalculateTranslation() const
{
  if (!m_InputProjection4x3 || !m_InputProjection4x3->GetGeneralizedRotationMatrix())
  {
    kvxErrorMacro(<< "No input projection to take the translation from");
    return Vector3();
  }
  double ki[3][3];
  InverseIntrinsic(m_OutputParameters, ki);
  double p4[3];
  m_InputProjection4x3->GetTranslation().Get3VecInArray(p4);
  double t[3];
  for (int i = 0; i < 3; ++i)
  {
    t[i] = ki[i][0] * p4[0] + ki[i][1] * p4[1] + ki[i][2] * p4[2];
  }
  Vector3 m3;
  Row(m_InputProjection4x3->GetGeneralizedRotationMatrix(), 2, m3);
  double const norm = std::sqrt(m3.MagnitudeSquared());
  kvxMessageMacro(<< norm << " " << m_OutputParameters[8]);
  double const sign = m_FlipFlag != 0 ? -1.0 : 1.0;
  for (double &c : t)
  {
    c = sign * c / norm;
  }
  // The fit saw X' = (X + offset) scale, so camera coordinates R X' + t'
  // are R X + (t' / scale + R offset) in input units.
  double r[3][3];
  this->FillRotation(m_OutputParameters, r);
  double o[3];
  m_WorldOffset.Get3VecInArray(o);
  double out[3];
  for (int i = 0; i < 3; ++i)
  {
    out[i] = t[i] / m_WorldScale + (r[i][0] * o[0] + r[i][1] * o[1] + r[i][2] * o[2]);
  }
  return Vector3(out);
}

int DecomposeProjection4x3::InitParam(void *self, DataArray<double> &parameters)
{
  return static_cast<DecomposeProjection4x3 *>(self)->InitParam(parameters);
}

int DecomposeProjection4x3::CalculateError(void *self, DataArray<double> const &parameters,
                                           DataArray<double> &errors)
{
  return static_cast<DecomposeProjection4x3 *>(self)->CalculateError(parameters, errors);
}

int DecomposeProjection4x3::CalculateGradient(void *self, DataArray<double> const &parameters,
                                              Data2D<double, 1> &gradient)
{
  return static_cast<DecomposeProjection4x3 *>(self)->CalculateGradient(parameters, gradient);
}

int DecomposeProjection4x3::InitParam(DataArray<double> &parameters)
{
  if (int const err = this->ExtractIntrinsicMatrixOld(parameters))
  {
    return err;
  }
  return this->ExtractRotationMatrix(parameters);
}

int DecomposeProjection4x3::ExtractIntrinsicMatrixOld(DataArray<double> &parameters)
{
  Matrix3x3 const *m = m_InputProjection4x3->GetGeneralizedRotationMatrix();
  Vector3 m1;
  Vector3 m2;
  Vector3 m3;
  Row(m, 0, m1);
  Row(m, 1, m2);
  Row(m, 2, m3);
  double const n = m3.MagnitudeSquared();
  if (!(n > 0.0) || !std::isfinite(n))
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "Degenerate projection matrix: its third row has no length");
  }
  double const u0 = m1.Dot(m3) / n;
  double const v0 = m2.Dot(m3) / n;
  Vector3 const a = m1.Cross(m3);
  Vector3 const b = m2.Cross(m3);
  double const la = std::sqrt(a.MagnitudeSquared());
  double const lb = std::sqrt(b.MagnitudeSquared());
  double const cosine = -a.Dot(b) / (la * lb);
  // a and b of no length or parallel: two rows of M are dependent.
  if (!(std::fabs(cosine) < 1.0))
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "Degenerate projection matrix: its rows are linearly dependent");
  }
  double const theta = std::acos(cosine);
  double const alpha = la * std::sin(theta) / n;
  double const beta = lb / n;
  if (!(alpha > 0.0) || !(beta > 0.0) || !std::isfinite(alpha) || !std::isfinite(beta))
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "Degenerate projection matrix: its intrinsic matrix is singular");
  }
  parameters[3] = alpha;
  parameters[4] = beta;
  parameters[5] = -alpha / std::tan(theta);
  parameters[6] = u0;
  parameters[7] = v0;
  return KVX_SUCCESS;
}

int DecomposeProjection4x3::ExtractRotationMatrix(DataArray<double> &parameters)
{
  Matrix3x3 const *m = m_InputProjection4x3->GetGeneralizedRotationMatrix();
  double ki[3][3];
  InverseIntrinsic(parameters.GetDataPointer(), ki);
  Vector3 r[3];
  for (int j = 0; j < 3; ++j)
  {
    double c[3];
    for (int i = 0; i < 3; ++i)
    {
      c[i] = ki[i][0] * m->GetElement(0, j) + ki[i][1] * m->GetElement(1, j) +
             ki[i][2] * m->GetElement(2, j);
    }
    r[j].Set3VecInArray(c);
  }
  double const d = r[0].Dot(r[1].Cross(r[2]));
  if (d == 0.0 || !std::isfinite(d))
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "Degenerate projection matrix: its left 3x3 block is singular");
  }
  m_FlipFlag = 0;
  for (Vector3 &v : r)
  {
    v.Normalize();
  }
  if (d < 0.0)
  {
    // A left-handed frame: the projection carried a negative scale.
    m_FlipFlag = 1;
    for (Vector3 &v : r)
    {
      v *= -1.0;
    }
  }
  auto columns = SmartPointer<Matrix3x3>::Take(Matrix3x3::New());
  auto description = SmartPointer<FindRotationDescription>::Take(FindRotationDescription::New());
  if (!columns || !description)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  for (int j = 0; j < 3; ++j)
  {
    columns->SetColumn(j, r[j]);
  }
  description->SetInputRotationMatrix(columns);
  description->SetDescriptionType(m_DescriptionType);
  // A failed description leaves its outputs at -1, the starting rotation
  // then; the refinement goes on from there.
  description->Update();
  double angles[3];
  description->GetOutputParameters(angles);
  for (int i = 0; i < 3; ++i)
  {
    parameters[i] = angles[i];
  }
  double const s = std::pow(std::fabs(d), -1.0 / 3.0);
  parameters[8] = d < 0.0 ? -s : s;
  return KVX_SUCCESS;
}

int DecomposeProjection4x3::CalculateError(DataArray<double> const &parameters,
                                           DataArray<double> &errors)
{
  double const *p = parameters.GetDataPointer();
  double r[3][3];
  this->FillRotation(p, r);
  double ki[3][3];
  InverseIntrinsic(p, ki);
  Matrix3x3 const *m = m_InputProjection4x3->GetGeneralizedRotationMatrix();
  // A = R^T K^-1 M s, left to right.
  double rk[3][3];
  for (int i = 0; i < 3; ++i)
  {
    for (int j = 0; j < 3; ++j)
    {
      rk[i][j] = r[0][i] * ki[0][j] + r[1][i] * ki[1][j] + r[2][i] * ki[2][j];
    }
  }
  for (int i = 0; i < 3; ++i)
  {
    for (int j = 0; j < 3; ++j)
    {
      double const a = (rk[i][0] * m->GetElement(0, j) + rk[i][1] * m->GetElement(1, j) +
                        rk[i][2] * m->GetElement(2, j)) *
                       p[8];
      errors[3 * i + j] = a - (i == j ? 1.0 : 0.0);
    }
  }
  return KVX_SUCCESS;
}

int DecomposeProjection4x3::CalculateGradient(DataArray<double> const &parameters,
                                              Data2D<double, 1> &gradient)
{
  return Solver::EstimateSymmetricGradient(parameters, gradient, *m_Steps,
                                           &DecomposeProjection4x3::CalculateError, this);
}
} // namespace kvx
