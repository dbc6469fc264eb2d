#include "kvxSolver.h"

#include "kvxErrorCode.h"

#include <algorithm>

namespace kvx
{
namespace
{
// A new array of n elements, every one `value`; null (logged) when memory
// fails.
DataArray<double> *NewFilledArray(int n, double value)
{
  DataArray<double> *a = DataArray<double>::New();
  if (!a)
  {
    return nullptr;
  }
  a->SetNumElements(static_cast<unsigned int>(n));
  if (a->Allocate() != KVX_SUCCESS)
  {
    a->Release();
    return nullptr;
  }
  a->Fill(value);
  return a;
}

// Work arrays of the numerical Jacobians, kept per thread so that a
// minimisation allocates nothing after its first Jacobian. A borrow finds a
// free slot (or, when every slot is taken by an outer use, makes a fresh
// array that it owns).
class WorkArrayPool
{
public:
  static constexpr int Slots = 6;
  ~WorkArrayPool()
  {
    for (DataArray<double> *&a : m_Arrays)
    {
      ReleaseCountedObject(a);
    }
  }
  DataArray<double> *Borrow(unsigned int n, int &slot)
  {
    slot = -1;
    for (int i = 0; i < Slots; ++i)
    {
      if (!m_InUse[i])
      {
        slot = i;
        break;
      }
    }
    DataArray<double> *a = nullptr;
    if (slot >= 0)
    {
      if (!m_Arrays[slot])
      {
        m_Arrays[slot] = DataArray<double>::New();
      }
      a = m_Arrays[slot];
      m_InUse[slot] = true;
    }
    else
    {
      a = DataArray<double>::New();
    }
    if (a && (a->GetNumElements() != n || !a->GetDataPointer()))
    {
      a->SetNumElements(n);
      if (a->Allocate() != KVX_SUCCESS)
      {
        this->Return(a, slot);
        return nullptr;
      }
    }
    return a;
  }
  void Return(DataArray<double> *a, int slot)
  {
    if (slot >= 0)
    {
      m_InUse[slot] = false;
    }
    else if (a)
    {
      a->Release();
    }
  }

private:
  DataArray<double> *m_Arrays[Slots] = {};
  bool m_InUse[Slots] = {};
};

thread_local WorkArrayPool Pool;

// One borrowed work array for the length of a scope.
class WorkArray
{
public:
  explicit WorkArray(unsigned int n) : m_Array(Pool.Borrow(n, m_Slot)) {}
  ~WorkArray() { Pool.Return(m_Array, m_Slot); }
  WorkArray(WorkArray const &) = delete;
  WorkArray &operator=(WorkArray const &) = delete;
  DataArray<double> *Get() const { return m_Array; }

private:
  int m_Slot = -1;
  DataArray<double> *m_Array;
};

// Central difference of column j into the gradient, with the two residual
// arrays given.
int SymmetricColumn(Data2D<double, 1> &gradient, DataArray<double> &parameters,
                    DataArray<double> &plus, DataArray<double> &minus, int j, double h,
                    Solver::CalculateErrorCommand command, void *data,
                    void (*copy)(DataArray<double> &, DataArray<double> const &,
                                 DataArray<double> const &, int, int, double))
{
  double const x = parameters[j];
  parameters[j] = x + h / 2.0;
  if (int const err = command(data, parameters, plus))
  {
    return err;
  }
  parameters[j] = x - h / 2.0;
  if (int const err = command(data, parameters, minus))
  {
    return err;
  }
  copy(gradient, plus, minus, static_cast<int>(parameters.GetNumElements()), j, h);
  parameters[j] = x;
  return KVX_SUCCESS;
}
} // namespace

Solver::~Solver()
{
  ReleaseCountedObject(m_Parameters);
  ReleaseCountedObject(m_EquationErrorVector);
  ReleaseCountedObject(m_Gradient);
}

void Solver::SetParameters(DataArray<double> *parameters)
{
  SetCountedObject(m_Parameters, parameters);
}

void Solver::SetEquationErrorVector(DataArray<double> *errors)
{
  SetCountedObject(m_EquationErrorVector, errors);
}

void Solver::SetGradient(Data2D<double, 1> *gradient)
{
  SetCountedObject(m_Gradient, gradient);
}

void Solver::SetInitializeGuessCommandAndData(InitializeGuessCommand command, void *data)
{
  m_InitializeGuessCommand = command;
  m_InitializeGuessData = data;
}

void Solver::SetCalculateErrorCommandAndData(CalculateErrorCommand command, void *data)
{
  m_CalculateErrorCommand = command;
  m_CalculateErrorData = data;
}

void Solver::SetCalculateGradientCommandAndData(CalculateGradientCommand command, void *data)
{
  m_CalculateGradientCommand = command;
  m_CalculateGradientData = data;
}

int Solver::DoNothing(void *, DataArray<double> &)
{
  return KVX_SUCCESS;
}

int Solver::GetNumParameters() const
{
  return m_Parameters ? static_cast<int>(m_Parameters->GetNumElements()) : 0;
}

int Solver::GetNumEquations() const
{
  return m_EquationErrorVector ? static_cast<int>(m_EquationErrorVector->GetNumElements()) : 0;
}

void Solver::SetNumParameters(int const &n)
{
  int count = n;
  if (count < 0)
  {
    kvxErrorMacro(<< "Negative number of parameters " << n);
    count = 0;
  }
  ReleaseCountedObject(m_Parameters);
  m_Parameters = NewFilledArray(count, -10.0);
  if (m_EquationErrorVector)
  {
    this->MakeGradient();
  }
}

void Solver::SetNumEquations(int const &m)
{
  int count = m;
  if (count < 0)
  {
    kvxErrorMacro(<< "Negative number of equations " << m);
    count = 0;
  }
  ReleaseCountedObject(m_EquationErrorVector);
  m_EquationErrorVector = NewFilledArray(count, -10.0);
  if (m_Parameters)
  {
    this->MakeGradient();
  }
}

void Solver::MakeGradient()
{
  ReleaseCountedObject(m_Gradient);
  Data2D<double, 1> *g = Data2D<double, 1>::New();
  if (!g)
  {
    return;
  }
  g->SetWidth(this->GetNumParameters());
  g->SetHeight(this->GetNumEquations());
  if (g->Allocate() != KVX_SUCCESS)
  {
    g->Release();
    return;
  }
  g->Fill(-10.0);
  m_Gradient = g;
}

int Solver::Update()
{
  if (!m_Parameters || !m_EquationErrorVector || !m_InitializeGuessCommand ||
      !m_CalculateErrorCommand || !m_CalculateGradientCommand || !m_CalculateErrorData ||
      !m_CalculateGradientData || !m_InitializeGuessData)
  {
    kvxErrorMacro(<< "Parameters, equations, commands or their data not set");
    return KVX_MINIMIZATION_PARAMETER_NOT_SET;
  }
  if (int const err = this->SetupSolver())
  {
    return err;
  }
  if (int const err = this->CallInitializeGuess(*m_Parameters))
  {
    return err;
  }
  return this->DoMinimization();
}

int Solver::SetupSolver()
{
  return KVX_SUCCESS;
}

void Solver::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintPointerField(os, indent, "ErrorVector", m_EquationErrorVector);
  PrintPointerField(os, indent, "Parameters", m_Parameters);
  if (m_Parameters)
  {
    os << indent << "Parameter:";
    for (unsigned int i = 0; i < m_Parameters->GetNumElements(); ++i)
    {
      os << (*m_Parameters)[i] << " ";
    }
    os << "\n";
  }
}

int Solver::EstimateSymmetricGradient(DataArray<double> const &parameters,
                                      Data2D<double, 1> &gradient, DataArray<double> const &steps,
                                      CalculateErrorCommand command, void *data)
{
  int const n = static_cast<int>(parameters.GetNumElements());
  if (!command || !gradient.GetDataPointer() || gradient.GetWidth() != n ||
      steps.GetNumElements() < parameters.GetNumElements())
  {
    kvxErrorMacro(<< "Gradient of " << gradient.GetWidth() << " columns or "
                  << steps.GetNumElements() << " steps do not fit " << n << " parameters");
    return KVX_INVALID_PARAMETERS;
  }
  gradient.Fill(0.0);
  unsigned int const rows = static_cast<unsigned int>(gradient.GetHeight());
  // The residuals at the given parameters only size the work; their array is
  // then reused for the lower differences.
  WorkArray minus(rows);
  WorkArray copy(parameters.GetNumElements());
  WorkArray plus(rows);
  if (!minus.Get() || !copy.Get() || !plus.Get())
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  if (int const err = command(data, parameters, *minus.Get()))
  {
    return err;
  }
  std::copy_n(parameters.GetDataPointer(), n, copy.Get()->GetDataPointer());
  for (int j = 0; j < n; ++j)
  {
    if (int const err = SymmetricColumn(gradient, *copy.Get(), *plus.Get(), *minus.Get(), j,
                                        steps[j], command, data, &CopyColumnToGradientMatrix))
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}

int Solver::CreateColumnOfGradientMatrixSymmetricCalc(
    Data2D<double, 1> &gradient, DataArray<double> &parameters, DataArray<double> &work,
    DataArray<double> const &reference, int j, double h, CalculateErrorCommand command, void *data)
{
  WorkArray minus(reference.GetNumElements());
  if (!minus.Get())
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  return SymmetricColumn(gradient, parameters, work, *minus.Get(), j, h, command, data,
                         &CopyColumnToGradientMatrix);
}

int Solver::CreateColumnOfGradientMatrix(Data2D<double, 1> &gradient, DataArray<double> &parameters,
                                         DataArray<double> &work,
                                         DataArray<double> const &reference, int j, double h,
                                         CalculateErrorCommand command, void *data)
{
  double const x = parameters[j];
  parameters[j] = x + h;
  if (int const err = command(data, parameters, work))
  {
    return err;
  }
  CopyColumnToGradientMatrix(gradient, work, reference,
                             static_cast<int>(parameters.GetNumElements()), j, h);
  parameters[j] = x;
  return KVX_SUCCESS;
}

void Solver::CopyColumnToGradientMatrix(DataArray<double> &gradientBlock,
                                        DataArray<double> const &plus,
                                        DataArray<double> const &minus, int stride, int j, double h)
{
  if (stride <= 0 || j < 0 || j >= stride)
  {
    return;
  }
  // Never past the end of the gradient or of the plus array.
  unsigned int rows = std::min(minus.GetNumElements(), plus.GetNumElements());
  rows = std::min(rows, gradientBlock.GetNumElements() / static_cast<unsigned int>(stride));
  double const inverse = 1.0 / h;
  double *block = gradientBlock.GetDataPointer();
  for (unsigned int e = 0; e < rows; ++e)
  {
    block[static_cast<size_t>(e) * stride + j] = inverse * (plus[e] - minus[e]);
  }
}
} // namespace kvx
