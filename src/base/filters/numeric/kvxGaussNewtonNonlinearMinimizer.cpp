#include "kvxGaussNewtonNonlinearMinimizer.h"

#include "kvxErrorCode.h"

#include <algorithm>

namespace kvx
{
int GaussNewtonNonlinearMinimizer::DoOneIteration(bool &converged)
{
  this->DebugPrintParameters();
  converged = false;
  if (int const err = this->FindErrorAndGradient())
  {
    return err;
  }
  this->SetupNormalEquations(&m_NormalMatrix, &m_NormalRhs);
  if (int const err = SolveNormalEquations(&m_NormalMatrix, &m_NormalRhs, &m_Step, &m_Workspace))
  {
    return err;
  }
  if (m_StepCapSet)
  {
    CheckAndCorrectForTooBigUpdateSize(&m_Step, m_MaxParameterUpdateSize);
  }
  int const n = this->GetNumParameters();
  double *p = m_Parameters->GetDataPointer();
  std::copy_n(p, n, m_SavedParameters->GetDataPointer());
  for (int i = 0; i < n; ++i)
  {
    p[i] += m_Step[i];
  }
  int const result = this->CheckSumOfSquares(*m_SavedParameters, &m_Step);
  if (result == KVX_SUCCESS)
  {
    // Judged on the full step, also when only a fraction was taken.
    converged = this->CheckParameterConvergence(&m_Step);
    return KVX_SUCCESS;
  }
  if (result == KVX_COULD_NOT_DECREASE_ERROR_FURTHER &&
      m_MaximumAcceptableSquaredError > m_CurrentSquaredError)
  {
    converged = true;
    return KVX_SUCCESS;
  }
  return result;
}
} // namespace kvx
