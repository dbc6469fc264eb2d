#include "kvxLevenbergMarquardtMinimizer.h"

#include "kvxErrorCode.h"

#include <algorithm>

namespace kvx
{
int LevenbergMarquardtMinimizer::DoOneIteration(bool &converged)
{
  int const result = this->OneSolve(m_Step);
  if (result == KVX_SUCCESS)
  {
    m_StepConverged = this->CheckParameterConvergence(&m_Step);
    kvxMessageAtLineMacro(70, << "After solve: Lamdba= " << m_Lambda);
    kvxMessageAtLineMacro(71, << "After solve: Squared Error= " << m_TrialSquaredError);
    return KVX_SUCCESS;
  }
  if (m_MaximumLambda > m_Lambda)
  {
    kvxErrorAtLineMacro(61, << "Returning an error " << result);
    return result;
  }
  kvxErrorAtLineMacro(65, << "Lambda too big " << m_Lambda);
  converged = true;
  return KVX_SUCCESS;
}

int LevenbergMarquardtMinimizer::OneSolve(NRVec<double> &step)
{
  if (int const err = this->FindErrorAndGradient())
  {
    return err;
  }
  this->SetupNormalEquations(&m_NormalMatrix, &m_NormalRhs);
  if (m_Lambda < 0.0)
  {
    // The first step of the object's life.
    m_BestSquaredError = FindSumOfSquares(*m_EquationErrorVector);
    m_TrialSquaredError = m_BestSquaredError;
    m_Lambda = 0.001;
  }
  int const n = this->GetNumParameters();
  double *p = m_Parameters->GetDataPointer();
  std::copy_n(p, n, m_SavedParameters->GetDataPointer());
  m_Damped.Resize(n, n);
  for (;;)
  {
    // A = J^T J with its diagonal scaled by (1 + lambda).
    m_Damped = m_NormalMatrix;
    for (int i = 0; i < n; ++i)
    {
      m_Damped[i][i] *= 1.0 + m_Lambda;
    }
    if (int const err = SolveNormalEquations(&m_Damped, &m_NormalRhs, &step, &m_Workspace))
    {
      return err;
    }
    for (int i = 0; i < n; ++i)
    {
      p[i] += step[i];
    }
    if (int const err = this->CallCalculateError(*m_Parameters, *m_EquationErrorVector))
    {
      return err;
    }
    double const squaredError = FindSumOfSquares(*m_EquationErrorVector);
    m_TrialSquaredError = squaredError;
    if (squaredError < m_BestSquaredError)
    {
      m_Lambda *= 0.1;
      m_BestSquaredError = squaredError;
      m_CurrentSquaredError = squaredError;
      return KVX_SUCCESS;
    }
    m_Lambda *= 10.0;
    m_TrialSquaredError = m_BestSquaredError;
    std::copy_n(m_SavedParameters->GetDataPointer(), n, p);
    if (m_Lambda > m_MaximumLambda)
    {
      return KVX_FAILURE;
    }
  }
}
} // namespace kvx
