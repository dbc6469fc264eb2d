// kvx::Solver is the abstract base of the nonlinear least-squares minimizers.
// It holds the problem's arrays (parameters, one residual per equation, the
// Jacobian) and reaches the problem only through three plain functions with a
// user-data pointer: the starting guess, the residuals, the Jacobian. The
// quantity minimised is the sum of the squared residuals.
//
//   kvx::GaussNewtonNonlinearMinimizer *s = kvx::GaussNewtonNonlinearMinimizer::New();
//   s->SetNumParameters(3);
//   s->SetNumEquations(9);                       // the Jacobian is 9 rows x 3 columns
//   s->SetInitializeGuessCommandAndData(&Fit::InitParam, this);
//   s->SetCalculateErrorCommandAndData(&Fit::CalculateError, this);
//   s->SetCalculateGradientCommandAndData(&Fit::CalculateGradient, this);
//   int err = s->Update();                       // parameters hold the result
//   s->Release();
//
// Callbacks return 0 or a kvx error code, which the minimizer returns
// unchanged. The error command writes exactly NumEquations residuals into the
// array it is given (which may be a work array); the gradient command writes
// d residual e / d parameter p at index e * NumParameters + p (the step solves
// (J^T J) d = -J^T e). Callbacks must not keep the arrays they are given. The
// static helpers build a Jacobian by central differences of the error
// command.
#ifndef kvxSolver_h
#define kvxSolver_h

#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxObject.h"

namespace kvx
{
class Solver : public Object
{
public:
  kvxTypeMacro(Solver, Object);

  typedef int (*InitializeGuessCommand)(void *data, DataArray<double> &parameters);
  typedef int (*CalculateErrorCommand)(void *data, DataArray<double> const &parameters,
                                       DataArray<double> &errors);
  typedef int (*CalculateGradientCommand)(void *data, DataArray<double> const &parameters,
                                          Data2D<double, 1> &gradient);

  // Held with a reference (counted replacement); the getters add none.
  void SetParameters(DataArray<double> *parameters);
  DataArray<double> *GetParameters() const { return m_Parameters; }
  void SetEquationErrorVector(DataArray<double> *errors);
  DataArray<double> *GetEquationErrorVector() const { return m_EquationErrorVector; }
  // NumParameters columns (x) by NumEquations rows (y).
  void SetGradient(Data2D<double, 1> *gradient);
  Data2D<double, 1> *GetGradient() const { return m_Gradient; }

  void SetInitializeGuessCommandAndData(InitializeGuessCommand command, void *data);
  void SetCalculateErrorCommandAndData(CalculateErrorCommand command, void *data);
  void SetCalculateGradientCommandAndData(CalculateGradientCommand command, void *data);

  // The initial-guess command of callers that fill the parameters themselves.
  static int DoNothing(void *data, DataArray<double> &parameters);

  // New arrays filled with -10.0 (the old ones released); once both counts are
  // set the gradient is re-created with the right shape, also filled with
  // -10.0. A negative count is logged and taken as 0.
  void SetNumParameters(int const &n);
  void SetNumEquations(int const &m);
  int GetNumParameters() const;
  int GetNumEquations() const;

  // 150 (KVX_MINIMIZATION_PARAMETER_NOT_SET) when the parameters, the error
  // vector, a command or a user-data pointer is missing; else SetupSolver,
  // the initial guess and DoMinimization, the first non-zero result
  // returned.
  int Update();

  virtual int SetupSolver();
  virtual int DoMinimization() = 0;

  void PrintSelf(std::ostream &os, Indent indent) const override;

  // Fills the whole gradient by central differences of the error command,
  // one step per parameter (the parameters themselves are not changed). The
  // error command runs 1 + 2 NumParameters times; its first non-zero result
  // is returned with the gradient partly filled.
  static int EstimateSymmetricGradient(DataArray<double> const &parameters,
                                       Data2D<double, 1> &gradient, DataArray<double> const &steps,
                                       CalculateErrorCommand command, void *data);
  // Column j by (e(x + h/2) - e(x - h/2)) / h; parameter j is restored after
  // success and keeps its perturbed value when the command fails.
  static int CreateColumnOfGradientMatrixSymmetricCalc(Data2D<double, 1> &gradient,
                                                       DataArray<double> &parameters,
                                                       DataArray<double> &work,
                                                       DataArray<double> const &reference, int j,
                                                       double h, CalculateErrorCommand command,
                                                       void *data);
  // Column j by (e(x + h) - reference) / h, the reference holding the
  // residuals at the unperturbed parameters.
  static int CreateColumnOfGradientMatrix(Data2D<double, 1> &gradient,
                                          DataArray<double> &parameters, DataArray<double> &work,
                                          DataArray<double> const &reference, int j, double h,
                                          CalculateErrorCommand command, void *data);

protected:
  Solver() = default;
  ~Solver() override;

  // Element e * stride + j of the gradient's block becomes (plus[e] -
  // minus[e]) / h for every equation e of minus.
  static void CopyColumnToGradientMatrix(DataArray<double> &gradientBlock,
                                         DataArray<double> const &plus,
                                         DataArray<double> const &minus, int stride, int j,
                                         double h);

  int CallInitializeGuess(DataArray<double> &parameters)
  {
    return m_InitializeGuessCommand(m_InitializeGuessData, parameters);
  }
  int CallCalculateError(DataArray<double> const &parameters, DataArray<double> &errors)
  {
    return m_CalculateErrorCommand(m_CalculateErrorData, parameters, errors);
  }
  int CallCalculateGradient(DataArray<double> const &parameters, Data2D<double, 1> &gradient)
  {
    return m_CalculateGradientCommand(m_CalculateGradientData, parameters, gradient);
  }

  DataArray<double> *m_Parameters = nullptr;
  DataArray<double> *m_EquationErrorVector = nullptr;
  Data2D<double, 1> *m_Gradient = nullptr;
  InitializeGuessCommand m_InitializeGuessCommand = nullptr;
  CalculateErrorCommand m_CalculateErrorCommand = nullptr;
  CalculateGradientCommand m_CalculateGradientCommand = nullptr;
  void *m_CalculateErrorData = nullptr;
  void *m_CalculateGradientData = nullptr;
  void *m_InitializeGuessData = nullptr;

private:
  kvxNoCopyMacro(Solver);

  void MakeGradient();
};
} // namespace kvx

#endif
