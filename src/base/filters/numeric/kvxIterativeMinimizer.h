// kvx::IterativeMinimizer is the base of the Gauss-Newton and
// Levenberg-Marquardt minimizers: the iteration loop, the normal equations
// J^T J d = -J^T e, their solution through a singular value decomposition
// (values below 1e-6 dropped), the step cap and the convergence tests. A
// concrete minimizer supplies DoOneIteration. The work matrices are made when
// the minimisation is set up; the iterations allocate nothing.
#ifndef kvxIterativeMinimizer_h
#define kvxIterativeMinimizer_h

#include "kvxNRMat.h"
#include "kvxNRVec.h"
#include "kvxSolver.h"

namespace kvx
{
class IterativeMinimizer : public Solver
{
public:
  kvxTypeMacro(IterativeMinimizer, Solver);

  // -1 (unset) becomes 100 when the minimisation is set up; 0 or less runs
  // no iteration.
  void SetMaxIterations(int const &n) { m_MaxIterations = n; }
  int GetMaxIterations() const { return m_MaxIterations; }
  // The largest allowed magnitude of any component of a Gauss-Newton step; a
  // longer step is scaled down as a whole. Values that are not positive are
  // ignored.
  void SetMaxParameterUpdateSize(double const &size);
  double GetMaxParameterUpdateSize() const { return m_MaxParameterUpdateSize; }
  // A Gauss-Newton run whose step can no longer lower the squared error ends
  // successfully when the squared error is below this value, else with 160.
  void SetMaximumAcceptableSquaredError(double const &value)
  {
    m_MaximumAcceptableSquaredError = value;
  }
  double GetMaximumAcceptableSquaredError() const { return m_MaximumAcceptableSquaredError; }
  // The squared error at the parameters last accepted.
  double GetCurrentSquaredError() const { return m_CurrentSquaredError; }

  int SetupSolver() override;
  int DoMinimization() override;
  virtual int DoOneIteration(bool &converged) = 0;

  void PrintSelf(std::ostream &os, Indent indent) const override;

  // Scratch of the normal-equation solve, so that repeated solves allocate
  // nothing.
  struct NormalEquationWorkspace
  {
    NRVec<double> values;
    NRMat<double> v;
    NRVec<double> scratch;
    void Resize(int n)
    {
      values.Resize(n);
      v.Resize(n, n);
      scratch.Resize(n);
    }
  };

  // Logs every element of the leading (at most 28 x 28) block of a matrix of
  // at least 4 x 4 whose magnitude exceeds 1e-6.
  static void ShowNormalMatrix(NRMat<double> *a);

protected:
  IterativeMinimizer() = default;
  ~IterativeMinimizer() override;

  // The error command into the held error vector, then the gradient command
  // into the held gradient, at the held parameters.
  int FindErrorAndGradient();
  // a = J^T J, g = -J^T e from the held gradient and error vector.
  int SetupNormalEquations(NRMat<double> *a, NRVec<double> *g) const;
  static double FindSumOfSquares(DataArray<double> const &v);
  // Solves a d = g through the singular value decomposition of a (which is
  // destroyed); values below 1e-6 are logged and dropped. 0, or the failure
  // of the decomposition (not-a-number input).
  static int SolveNormalEquations(NRMat<double> *a, NRVec<double> *g, NRVec<double> *d);
  static int SolveNormalEquations(NRMat<double> *a, NRVec<double> *g, NRVec<double> *d,
                                  NormalEquationWorkspace *workspace);
  // Scales the whole step so that no component exceeds maxSize in magnitude;
  // true when it did.
  static bool CheckAndCorrectForTooBigUpdateSize(NRVec<double> *d, double const &maxSize);
  // True when the step is negligible against the (updated) parameters.
  bool CheckParameterConvergence(NRVec<double> *d) const;
  // Step halving from the parameters + d; 0 when some fraction lowers (or
  // keeps) the squared error, else 160 with the saved parameters restored.
  int CheckSumOfSquares(DataArray<double> &saved, NRVec<double> *d);
  void DebugPrintParameters();

  // Makes the work arrays for NumParameters unknowns (kept when the size
  // repeats).
  int PrepareWorkspace();

  int m_MaxIterations = -1;
  bool m_StepCapSet = false;
  double m_MaxParameterUpdateSize = -1.0;
  double m_MaximumAcceptableSquaredError = 1.7976931348623157e308;
  double m_CurrentSquaredError = 1.7976931348623157e308;

  // Work of the iterations.
  NRMat<double> m_NormalMatrix;
  NRVec<double> m_NormalRhs;
  NRVec<double> m_Step;
  NormalEquationWorkspace m_Workspace;
  DataArray<double> *m_SavedParameters = nullptr;

private:
  kvxNoCopyMacro(IterativeMinimizer);
};
} // namespace kvx

#endif
