#include "kvxFindRotationDescription.h"

#include "kvxErrorCode.h"
#include "kvxGaussNewtonNonlinearMinimizer.h"
#include "kvxSmartPointer.h"

namespace kvx
{
FindRotationDescription::~FindRotationDescription()
{
  ReleaseCountedObject(m_InputRotationMatrix);
  ReleaseCountedObject(m_Rotation);
  ReleaseCountedObject(m_Steps);
}

void FindRotationDescription::GetOutputParameters(double *const out) const
{
  for (int i = 0; i < 3; ++i)
  {
    out[i] = m_OutputParameters[i];
  }
}

int FindRotationDescription::Update()
{
  Matrix3x3 const *m = m_InputRotationMatrix;
  if (!m)
  {
    kvxErrorMacro(<< "No input rotation matrix");
    return KVX_MINIMIZATION_PARAMETER_NOT_SET;
  }
  kvxMessageMacro(<< m->GetElement(0, 0) << " " << m->GetElement(0, 1) << " "
                  << m->GetElement(0, 2));
  kvxMessageMacro(<< m->GetElement(1, 0) << " " << m->GetElement(1, 1) << " "
                  << m->GetElement(1, 2));
  kvxMessageMacro(<< m->GetElement(2, 0) << " " << m->GetElement(2, 1) << " "
                  << m->GetElement(2, 2));
  if (!m_Rotation)
  {
    m_Rotation = Matrix3x3::New();
  }
  if (!m_Steps)
  {
    m_Steps = DataArray<double>::New();
    m_Steps->SetNumElements(3);
    if (int const err = m_Steps->Allocate())
    {
      ReleaseCountedObject(m_Steps);
      return err;
    }
    m_Steps->Fill(0.00001);
  }
  auto solver =
      SmartPointer<GaussNewtonNonlinearMinimizer>::Take(GaussNewtonNonlinearMinimizer::New());
  if (!solver || !m_Rotation)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  solver->SetNumEquations(9);
  solver->SetNumParameters(3);
  solver->SetInitializeGuessCommandAndData(&FindRotationDescription::InitParam, this);
  solver->SetCalculateErrorCommandAndData(&FindRotationDescription::CalculateError, this);
  solver->SetCalculateGradientCommandAndData(&FindRotationDescription::CalculateGradient, this);
  int const result = solver->Update();
  if (result == KVX_SUCCESS)
  {
    for (int i = 0; i < 3; ++i)
    {
      m_OutputParameters[i] = (*solver->GetParameters())[i];
    }
  }
  return result;
}

int FindRotationDescription::InitParam(void *self, DataArray<double> &parameters)
{
  return static_cast<FindRotationDescription *>(self)->InitParam(parameters);
}

int FindRotationDescription::CalculateError(void *self, DataArray<double> const &parameters,
                                            DataArray<double> &errors)
{
  return static_cast<FindRotationDescription *>(self)->CalculateError(parameters, errors);
}

int FindRotationDescription::CalculateGradient(void *self, DataArray<double> const &parameters,
                                               Data2D<double, 1> &gradient)
{
  return static_cast<FindRotationDescription *>(self)->CalculateGradient(parameters, gradient);
}

int FindRotationDescription::InitParam(DataArray<double> &parameters)
{
  if (m_DescriptionType == EulerAngles)
  {
    parameters[0] = 0.0001;
    parameters[1] = -0.00001;
    parameters[2] = -0.002;
    return KVX_SUCCESS;
  }
  double q[3];
  m_InputRotationMatrix->MatrixToQuaternion(q);
  for (int i = 0; i < 3; ++i)
  {
    parameters[i] = q[i];
  }
  return KVX_SUCCESS;
}

int FindRotationDescription::CalculateError(DataArray<double> const &parameters,
                                            DataArray<double> &errors)
{
  double const *p = parameters.GetDataPointer();
  double r[3][3];
  if (m_DescriptionType == EulerAngles)
  {
    m_Rotation->FillRotationFromEuler(p);
    for (int i = 0; i < 3; ++i)
    {
      for (int j = 0; j < 3; ++j)
      {
        r[i][j] = m_Rotation->GetElement(i, j);
      }
    }
  }
  else
  {
    Matrix3x3::FillRotationFromQuaternion(p, r);
  }
  // R(p)^T M - I: element (i, j) = sum_k r[k][i] m[k][j] - delta_ij.
  Matrix3x3 const *m = m_InputRotationMatrix;
  for (int i = 0; i < 3; ++i)
  {
    for (int j = 0; j < 3; ++j)
    {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k)
      {
        sum += r[k][i] * m->GetElement(k, j);
      }
      errors[3 * i + j] = sum - (i == j ? 1.0 : 0.0);
    }
  }
  return KVX_SUCCESS;
}

int FindRotationDescription::CalculateGradient(DataArray<double> const &parameters,
                                               Data2D<double, 1> &gradient)
{
  return Solver::EstimateSymmetricGradient(parameters, gradient, *m_Steps,
                                           &FindRotationDescription::CalculateError, this);
}
} // namespace kvx
