// kvx::LevenbergMarquardtMinimizer: damped Gauss-Newton steps with
// multiplicative damping. Each iteration solves (J^T J + lambda diag(J^T J))
// d = -J^T e; a step that lowers the best squared error is kept and lambda
// shrinks tenfold, otherwise lambda grows tenfold and the step is tried again.
// The run ends successfully when lambda passes 500000 within one iteration
// (the error cannot be lowered at any damping up to it; logged as "Lambda too
// big"), after the iteration limit (300 unless set), or on a command's error.
// Lambda and the best error live in the object and survive Update: make a
// fresh minimizer for every fit.
#ifndef kvxLevenbergMarquardtMinimizer_h
#define kvxLevenbergMarquardtMinimizer_h

#include "kvxIterativeMinimizer.h"

namespace kvx
{
class LevenbergMarquardtMinimizer : public IterativeMinimizer
{
public:
  kvxTypeMacro(LevenbergMarquardtMinimizer, IterativeMinimizer);
  kvxNewMacro(LevenbergMarquardtMinimizer);

  int DoOneIteration(bool &converged) override;

  // The damping factor (-1 before the first step) and the lowest squared
  // error reached so far.
  double GetLambda() const { return m_Lambda; }
  double GetBestSquaredError() const { return m_BestSquaredError; }
  // The parameter-convergence test of the base on the last accepted step
  // (false before one). The run does not stop on it: a small step alone
  // does not end a damped iteration.
  bool GetStepConverged() const { return m_StepConverged; }

protected:
  LevenbergMarquardtMinimizer() { m_MaxIterations = 300; }
  ~LevenbergMarquardtMinimizer() override = default;

  // One accepted step into the parameters: 0; 1 when lambda passed its
  // maximum; or a command's error.
  int OneSolve(NRVec<double> &step);

private:
  kvxNoCopyMacro(LevenbergMarquardtMinimizer);

  double m_Lambda = -1.0;
  double m_MaximumLambda = 500000.0;
  double m_TrialSquaredError = -1.0;
  double m_BestSquaredError = -1.0;
  bool m_StepConverged = false;
  // The damped copy of the normal matrix, destroyed by each solve.
  NRMat<double> m_Damped;
};
} // namespace kvx

#endif
