// kvx::GaussNewtonNonlinearMinimizer: Gauss-Newton iterations with step
// halving and an optional cap on the step size. Each iteration solves
// (J^T J) d = -J^T e, tries the fractions 1, 1/2, ... 2^-19 of d until the
// squared error does not grow, and stops when the step is negligible against
// the parameters. A step that cannot lower the error ends the run
// successfully, unless SetMaximumAcceptableSquaredError was given a value
// below the current squared error: then the result is 160
// (KVX_COULD_NOT_DECREASE_ERROR_FURTHER) with the parameters of the
// iteration's start.
#ifndef kvxGaussNewtonNonlinearMinimizer_h
#define kvxGaussNewtonNonlinearMinimizer_h

#include "kvxIterativeMinimizer.h"

namespace kvx
{
class GaussNewtonNonlinearMinimizer : public IterativeMinimizer
{
public:
  kvxTypeMacro(GaussNewtonNonlinearMinimizer, IterativeMinimizer);
  kvxNewMacro(GaussNewtonNonlinearMinimizer);

  int DoOneIteration(bool &converged) override;

protected:
  GaussNewtonNonlinearMinimizer() = default;
  ~GaussNewtonNonlinearMinimizer() override = default;

private:
  kvxNoCopyMacro(GaussNewtonNonlinearMinimizer);
};
} // namespace kvx

#endif
