#include "kvxIterativeMinimizer.h"

#include "kvxErrorCode.h"
#include "kvxSvdcmp.h"

#include <algorithm>
#include <cmath>

namespace kvx
{
IterativeMinimizer::~IterativeMinimizer()
{
  ReleaseCountedObject(m_SavedParameters);
}

void IterativeMinimizer::SetMaxParameterUpdateSize(double const &size)
{
  if (size > 0.0)
  {
    m_MaxParameterUpdateSize = size;
    m_StepCapSet = true;
  }
}

int IterativeMinimizer::SetupSolver()
{
  if (m_MaxIterations < 0)
  {
    m_MaxIterations = 100;
  }
  return this->PrepareWorkspace();
}

int IterativeMinimizer::PrepareWorkspace()
{
  int const n = this->GetNumParameters();
  int const m = this->GetNumEquations();
  // The held arrays must be usable before a command writes into them.
  if (!m_Parameters->GetDataPointer() || !m_EquationErrorVector->GetDataPointer() || !m_Gradient ||
      !m_Gradient->GetDataPointer() || m_Gradient->GetWidth() != n || m_Gradient->GetHeight() != m)
  {
    kvxErrorMacro(<< "Gradient of " << n << " columns by " << m << " rows not set");
    return KVX_MINIMIZATION_PARAMETER_NOT_SET;
  }
  m_NormalMatrix.Resize(n, n);
  m_NormalRhs.Resize(n);
  m_Step.Resize(n);
  m_Workspace.Resize(n);
  if (!m_SavedParameters)
  {
    m_SavedParameters = DataArray<double>::New();
  }
  if (m_SavedParameters->GetNumElements() != static_cast<unsigned int>(n) ||
      !m_SavedParameters->GetDataPointer())
  {
    m_SavedParameters->SetNumElements(static_cast<unsigned int>(n));
    if (int const err = m_SavedParameters->Allocate())
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}

int IterativeMinimizer::DoMinimization()
{
  int const n = m_MaxIterations;
  if (n <= 0)
  {
    return KVX_SUCCESS;
  }
  bool converged = false;
  for (int i = 0; i < n; ++i)
  {
    if (int const err = this->DoOneIteration(converged))
    {
      return err;
    }
    if (converged)
    {
      if (i > 2)
      {
        kvxMessageAtLineMacro(74, << "Done in " << i << " iter with squared err"
                                  << m_CurrentSquaredError);
      }
      break;
    }
    if (i == n - 1)
    {
      kvxMessageAtLineMacro(79, << "MaxIter : " << i << " : " << m_CurrentSquaredError);
    }
  }
  return KVX_SUCCESS;
}

void IterativeMinimizer::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << "MaxIterations: " << m_MaxIterations << "\n";
}

int IterativeMinimizer::FindErrorAndGradient()
{
  if (int const err = this->CallCalculateError(*m_Parameters, *m_EquationErrorVector))
  {
    return err;
  }
  return this->CallCalculateGradient(*m_Parameters, *m_Gradient);
}

int IterativeMinimizer::SetupNormalEquations(NRMat<double> *a, NRVec<double> *g) const
{
  int const n = this->GetNumParameters();
  int const m = this->GetNumEquations();
  if (n == 0)
  {
    return KVX_SUCCESS;
  }
  double const *jac = m_Gradient->GetDataPointer();
  double const *err = m_EquationErrorVector->GetDataPointer();
  for (int i = 0; i < n; ++i)
  {
    (*g)[i] = 0.0;
    for (int j = i; j < n; ++j)
    {
      (*a)[i][j] = 0.0;
    }
  }
  // a[i][j] = sum_e J[e][j] J[e][i], g[i] = -sum_e J[e][i] err[e], summed in
  // equation order; the lower triangle mirrors the upper.
  for (int e = 0; e < m; ++e)
  {
    double const *row = jac + static_cast<size_t>(e) * n;
    for (int i = 0; i < n; ++i)
    {
      double const ji = row[i];
      for (int j = i; j < n; ++j)
      {
        (*a)[i][j] += row[j] * ji;
      }
      (*g)[i] -= ji * err[e];
    }
  }
  for (int i = 0; i < n; ++i)
  {
    for (int j = 0; j < i; ++j)
    {
      (*a)[i][j] = (*a)[j][i];
    }
  }
  return KVX_SUCCESS;
}

double IterativeMinimizer::FindSumOfSquares(DataArray<double> const &v)
{
  double sum = 0.0;
  for (unsigned int i = 0; i < v.GetNumElements(); ++i)
  {
    sum += v[i] * v[i];
  }
  return sum;
}

int IterativeMinimizer::SolveNormalEquations(NRMat<double> *a, NRVec<double> *g, NRVec<double> *d)
{
  NormalEquationWorkspace workspace;
  workspace.Resize(a->ncols());
  return SolveNormalEquations(a, g, d, &workspace);
}

int IterativeMinimizer::SolveNormalEquations(NRMat<double> *a, NRVec<double> *g, NRVec<double> *d,
                                             NormalEquationWorkspace *workspace)
{
  int const n = a->ncols();
  if (int const err = svdcmp(a, &workspace->values, &workspace->v, &workspace->scratch))
  {
    return err;
  }
  // An absolute bound: near-singular directions are left out of the step.
  for (int i = 0; i < n; ++i)
  {
    double const w = workspace->values[i];
    if (w < 1e-6)
    {
      kvxMessageAtLineMacro(220, << "Singular system: i = " << i << " w[i] = " << w);
      workspace->values[i] = 0.0;
    }
  }
  SolveWithSvd(a, &workspace->values, &workspace->v, g, d, &workspace->scratch);
  return KVX_SUCCESS;
}

bool IterativeMinimizer::CheckAndCorrectForTooBigUpdateSize(NRVec<double> *d, double const &maxSize)
{
  bool tooBig = false;
  double ratio = 0.0;
  for (int i = 0; i < d->size(); ++i)
  {
    double const magnitude = std::fabs((*d)[i]);
    if (magnitude > maxSize)
    {
      double const r = std::fabs(maxSize / (*d)[i]);
      ratio = tooBig ? std::min(ratio, r) : r;
      tooBig = true;
    }
  }
  if (tooBig)
  {
    for (int i = 0; i < d->size(); ++i)
    {
      (*d)[i] *= ratio;
    }
  }
  return tooBig;
}

bool IterativeMinimizer::CheckParameterConvergence(NRVec<double> *d) const
{
  double stepSum = 0.0;
  double parameterSum = 0.0;
  int const n = this->GetNumParameters();
  for (int i = 0; i < n; ++i)
  {
    double const di = (*d)[i];
    if (std::fabs(di) > 1e-150)
    {
      double const pi = (*m_Parameters)[i];
      stepSum += di * di;
      parameterSum += pi * pi;
      if (parameterSum * 1e-10 < stepSum)
      {
        return false;
      }
    }
  }
  return true;
}

int IterativeMinimizer::CheckSumOfSquares(DataArray<double> &saved, NRVec<double> *d)
{
  double const oldSquaredError = FindSumOfSquares(*m_EquationErrorVector);
  m_CurrentSquaredError = oldSquaredError;
  int const n = this->GetNumParameters();
  // Fractions 1, 1/2, 1/4, ... of the step down to 2^-19.
  double fraction = 1.0;
  int err = this->CallCalculateError(*m_Parameters, *m_EquationErrorVector);
  for (;;)
  {
    if (err)
    {
      return err;
    }
    double const newSquaredError = FindSumOfSquares(*m_EquationErrorVector);
    if (newSquaredError <= oldSquaredError)
    {
      m_CurrentSquaredError = newSquaredError;
      return KVX_SUCCESS;
    }
    double const h = fraction / 2.0;
    if (h < 1e-6)
    {
      break;
    }
    for (int i = 0; i < n; ++i)
    {
      (*m_Parameters)[i] -= h * (*d)[i];
    }
    err = this->CallCalculateError(*m_Parameters, *m_EquationErrorVector);
    fraction -= h;
  }
  std::copy_n(saved.GetDataPointer(), n, m_Parameters->GetDataPointer());
  return KVX_COULD_NOT_DECREASE_ERROR_FURTHER;
}

void IterativeMinimizer::DebugPrintParameters()
{
  int const n = this->GetNumParameters();
  if (n < 3)
  {
    return;
  }
  for (int i = 0; i < n; ++i)
  {
    kvxMessageAtLineMacro(140, << "i,param" << i << " " << (*m_Parameters)[i]);
  }
}

void IterativeMinimizer::ShowNormalMatrix(NRMat<double> *a)
{
  if (!a || a->nrows() < 4 || a->ncols() < 4)
  {
    return;
  }
  int const rows = std::min(a->nrows(), 28);
  int const cols = std::min(a->ncols(), 28);
  for (int r = 0; r < rows; ++r)
  {
    for (int c = 0; c < cols; ++c)
    {
      double const value = (*a)[r][c];
      if (std::fabs(value) > 1e-6)
      {
        kvxMessageAtLineMacro(125, << "eq,param: " << r << "," << c << " : " << value);
      }
    }
  }
}
} // namespace kvx
