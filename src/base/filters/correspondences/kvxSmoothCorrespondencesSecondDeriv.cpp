#include "kvxSmoothCorrespondencesSecondDeriv.h"

#include "kvxReportNumericalError.h"

#include <cmath>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <vector>

namespace kvx
{
namespace
{
// Row-indexed sparse storage of an n x n matrix: value[0..n-1] is the
// diagonal, index[0] = n + 1; the off-diagonal entries of row i are
// value[k], column index[k] for k from index[i] to index[i + 1] - 1.
struct SparseMatrix
{
  int n = 0;
  std::vector<double> value;
  std::vector<long> index;
};

// One entry of a line stencil: the offset from the node and its value.
struct StencilEntry
{
  int offset;
  double value;
};

// Row `position` of D^T D for the second differences on a line of m >= 4
// nodes.
std::vector<StencilEntry> LineStencil(int position, int m)
{
  if (position == 0)
  {
    return {{0, 1.0}, {1, -2.0}, {2, 1.0}};
  }
  if (position == 1)
  {
    return {{-1, -2.0}, {0, 5.0}, {1, -4.0}, {2, 1.0}};
  }
  if (position == m - 2)
  {
    return {{-2, 1.0}, {-1, -4.0}, {0, 5.0}, {1, -2.0}};
  }
  if (position == m - 1)
  {
    return {{-2, 1.0}, {-1, -2.0}, {0, 1.0}};
  }
  return {{-2, 1.0}, {-1, -4.0}, {0, 6.0}, {1, -4.0}, {2, 1.0}};
}

double CentreOf(std::vector<StencilEntry> const &stencil)
{
  for (StencilEntry const &e : stencil)
  {
    if (e.offset == 0)
    {
      return e.value;
    }
  }
  return 0.0;
}

// M = W + Kx + Ky, entries of each row in ascending column order.
SparseMatrix BuildMatrix(int nx, int ny, float const *weights)
{
  SparseMatrix m;
  m.n = nx * ny;
  long const size = static_cast<long>(ny) * (9L * nx - 6) - 6L * nx + 1;
  m.value.assign(static_cast<size_t>(size), 0.0);
  m.index.assign(static_cast<size_t>(size), 0);
  m.index[0] = m.n + 1;
  long next = m.n;
  for (int j = 0; j < ny; ++j)
  {
    for (int i = 0; i < nx; ++i)
    {
      int const k = j * nx + i;
      std::vector<StencilEntry> const across = LineStencil(i, nx);
      std::vector<StencilEntry> const down = LineStencil(j, ny);
      m.value[k] = CentreOf(across) + CentreOf(down) + weights[k];
      for (StencilEntry const &e : down)
      {
        if (e.offset < 0)
        {
          ++next;
          m.value[next] = e.value;
          m.index[next] = k + static_cast<long>(e.offset) * nx;
        }
      }
      for (StencilEntry const &e : across)
      {
        if (e.offset != 0)
        {
          ++next;
          m.value[next] = e.value;
          m.index[next] = k + e.offset;
        }
      }
      for (StencilEntry const &e : down)
      {
        if (e.offset > 0)
        {
          ++next;
          m.value[next] = e.value;
          m.index[next] = k + static_cast<long>(e.offset) * nx;
        }
      }
      m.index[k + 1] = next + 1;
    }
  }
  return m;
}

// out = M x (transpose: out = M^T x). False, reported, when the storage
// does not fit the vector.
bool Multiply(SparseMatrix const &m, std::vector<double> const &x, std::vector<double> &out,
              bool transpose)
{
  if (m.index.empty() || m.index[0] != m.n + 1 || static_cast<int>(x.size()) != m.n)
  {
    ReportNumericalError(transpose ? "mismatched vector and matrix in sprstx"
                                   : "sprsax: mismatched vector and matrix");
    return false;
  }
  for (int i = 0; i < m.n; ++i)
  {
    out[i] = m.value[i] * x[i];
  }
  for (int i = 0; i < m.n; ++i)
  {
    for (long k = m.index[i]; k < m.index[i + 1]; ++k)
    {
      long const c = m.index[k];
      if (transpose)
      {
        out[c] += m.value[k] * x[i];
      }
      else
      {
        out[i] += m.value[k] * x[c];
      }
    }
  }
  return true;
}

// z = r / diag(M); a zero diagonal element leaves the value.
void Precondition(SparseMatrix const &m, std::vector<double> const &r, std::vector<double> &z)
{
  for (int i = 0; i < m.n; ++i)
  {
    z[i] = m.value[i] != 0.0 ? r[i] / m.value[i] : r[i];
  }
}

double Norm(std::vector<double> const &v)
{
  double sum = 0.0;
  for (double e : v)
  {
    sum += e * e;
  }
  return std::sqrt(sum);
}

double Dot(std::vector<double> const &a, std::vector<double> const &b)
{
  double sum = 0.0;
  for (size_t i = 0; i < a.size(); ++i)
  {
    sum += a[i] * b[i];
  }
  return sum;
}

// Preconditioned biconjugate gradients for M x = b, stopping at
// |r| / |b| <= tol. False when a product reported a failure.
bool SolveBiconjugateGradient(SparseMatrix const &m, std::vector<double> const &b,
                              std::vector<double> &x, double tol, int maxIterations,
                              int &iterations, double &error)
{
  int const n = m.n;
  std::vector<double> r(n), rr(n), z(n), zz(n), p(n), pp(n);
  iterations = 0;
  if (!SmoothCorrespondencesSecondDeriv::CheckToleranceMode(1))
  {
    return false;
  }
  error = 0.0;
  if (!Multiply(m, x, r, false))
  {
    return false;
  }
  for (int j = 0; j < n; ++j)
  {
    r[j] = b[j] - r[j];
    rr[j] = r[j];
  }
  double const bnorm = Norm(b);
  Precondition(m, r, z);
  double bkden = 1.0;
  while (iterations < maxIterations)
  {
    ++iterations;
    Precondition(m, rr, zz);
    double const bknum = Dot(z, rr);
    if (iterations == 1)
    {
      p = z;
      pp = zz;
    }
    else
    {
      double const bk = bknum / bkden;
      for (int j = 0; j < n; ++j)
      {
        p[j] = bk * p[j] + z[j];
        pp[j] = bk * pp[j] + zz[j];
      }
    }
    bkden = bknum;
    if (!Multiply(m, p, z, false))
    {
      return false;
    }
    double const ak = bknum / Dot(z, pp);
    if (!Multiply(m, pp, zz, true))
    {
      return false;
    }
    for (int j = 0; j < n; ++j)
    {
      x[j] += ak * p[j];
      r[j] -= ak * z[j];
      rr[j] -= ak * zz[j];
    }
    Precondition(m, r, z);
    error = Norm(r) / bnorm;
    std::ostringstream line;
    line << "iter=" << std::setw(4) << iterations + 1 << std::setw(12) << std::fixed
         << std::setprecision(6) << error << "\n";
    std::cout << line.str();
    if (error <= tol || !std::isfinite(error))
    {
      break;
    }
  }
  return true;
}

bool AllFinite(std::vector<double> const &v)
{
  for (double e : v)
  {
    if (!std::isfinite(e))
    {
      return false;
    }
  }
  return true;
}

std::string ErrorLine(double error)
{
  std::ostringstream s;
  s << "Estimated error: " << std::setw(16) << std::scientific << std::setprecision(6) << error;
  return s.str();
}

std::string IterationLine(int iterations)
{
  std::ostringstream s;
  s << "Used " << std::setw(6) << iterations << " iterations";
  return s.str();
}
} // namespace

void SmoothCorrespondencesSecondDeriv::Update()
{
  if (!this->CheckInputs(4, true))
  {
    return;
  }
  int const nx = m_MeasurementGrid->GetNumx();
  int const ny = m_MeasurementGrid->GetNumy();
  int const n = nx * ny;
  Vector2 *points = m_Correspondences->GetDataPointer();
  float const *weights = m_Weights->GetDataPointer();
  bool anyWeight = false;
  for (int k = 0; k < n; ++k)
  {
    anyWeight = anyWeight || weights[k] > 0.0f;
  }
  if (!anyWeight)
  {
    kvxErrorMacro(<< "No node has a positive weight: nothing to smooth towards");
    return;
  }

  SparseMatrix const m = BuildMatrix(nx, ny, weights);
  kvxMessageAtLineMacro(252, << "Matrix has size" << nx << " by " << ny);
  double const tol = 1e-12;

  // x pass: the known nodes start at their values, the unknown ones at 0.
  std::vector<double> b(n);
  std::vector<double> x(n);
  for (int k = 0; k < n; ++k)
  {
    Vector2 const &p = points[k];
    bool const known = p.Getx() != -5.0f || p.Gety() != -5.0f;
    b[k] = static_cast<double>(p.Getx()) * weights[k];
    x[k] = known ? p.Getx() : 0.0;
    kvxMessageAtLineMacro(273, << b[k] << " " << x[k] << " " << weights[k]);
  }
  int iterations = 0;
  double error = 0.0;
  if (!SolveBiconjugateGradient(m, b, x, tol, n, iterations, error))
  {
    return;
  }
  kvxMessageAtLineMacro(299, << ErrorLine(error));
  kvxMessageAtLineMacro(301, << IterationLine(iterations));

  // y pass, started from the stored y of every node.
  std::vector<double> y(n);
  for (int k = 0; k < n; ++k)
  {
    b[k] = static_cast<double>(points[k].Gety()) * weights[k];
    y[k] = points[k].Gety();
  }
  if (!SolveBiconjugateGradient(m, b, y, tol, n, iterations, error))
  {
    return;
  }
  kvxMessageAtLineMacro(334, << ErrorLine(error));
  kvxMessageAtLineMacro(336, << IterationLine(iterations));
  if (!AllFinite(x) || !AllFinite(y))
  {
    // A singular system (too few weighted nodes) must not overwrite the
    // measurements.
    kvxErrorMacro(<< "Smoothing gave values that are not finite; correspondences unchanged");
    return;
  }
  for (int k = 0; k < n; ++k)
  {
    points[k].Setx(static_cast<float>(x[k]));
    points[k].Sety(static_cast<float>(y[k]));
  }
  kvxMessageAtLineMacro(350, << "done");
}

bool SmoothCorrespondencesSecondDeriv::CheckToleranceMode(int const &mode)
{
  if (mode < 1 || mode > 4)
  {
    ReportNumericalError("illegal itol in linbcg");
    return false;
  }
  return true;
}
} // namespace kvx
