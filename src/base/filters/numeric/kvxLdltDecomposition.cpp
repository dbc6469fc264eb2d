#include "kvxLdltDecomposition.h"

#include <cmath>

namespace kvx
{
namespace dense
{
namespace detail
{
bool LdltFactor(MatrixView const &f, ConstMatrixView const &a)
{
  int const n = a.Rows();
  if (a.Cols() != n || f.Rows() != n || f.Cols() != n)
  {
    return false;
  }
  f.SetZero();
  if (n == 0)
  {
    return true;
  }
  // An absolute bound on the pivots.
  double const minimumPivot = std::sqrt(1e-11);
  // D_0 = A(0,0), L(i,0) = A(0,i) / D_0. A first pivot that is not positive
  // would divide by zero or describe a matrix that is not positive definite.
  double const d0 = a(0, 0);
  if (!(d0 > 0.0))
  {
    return false;
  }
  f(0, 0) = d0;
  for (int i = 1; i < n; ++i)
  {
    f(i, 0) = a(0, i) / d0;
  }
  for (int j = 1; j < n; ++j)
  {
    // D_j = A(j,j) - sum_k L(j,k)^2 D_k
    double dj = a(j, j);
    for (int k = 0; k < j; ++k)
    {
      dj -= f(j, k) * f(j, k) * f(k, k);
    }
    if (!(dj >= minimumPivot))
    {
      return false;
    }
    f(j, j) = dj;
    // L(i,j) = (A(j,i) - sum_k L(i,k) L(j,k) D_k) / D_j
    for (int i = j + 1; i < n; ++i)
    {
      double sum = a(j, i);
      for (int k = 0; k < j; ++k)
      {
        sum -= f(i, k) * f(j, k) * f(k, k);
      }
      f(i, j) = sum / dj;
    }
  }
  return true;
}

void LdltSolve(ConstMatrixView const &f, ConstMatrixView const &b, MatrixView const &x)
{
  int const n = f.Rows();
  if (x.Data() != b.Data())
  {
    x.Assign(b);
  }
  // L y = b, unit lower triangular.
  for (int i = 0; i < n; ++i)
  {
    double sum = x[i];
    for (int k = 0; k < i; ++k)
    {
      sum -= f(i, k) * x[k];
    }
    x[i] = sum;
  }
  // z = D^-1 y.
  for (int i = 0; i < n; ++i)
  {
    x[i] /= f(i, i);
  }
  // L^T x = z, unit upper triangular.
  for (int i = n - 1; i >= 0; --i)
  {
    double sum = x[i];
    for (int k = i + 1; k < n; ++k)
    {
      sum -= f(k, i) * x[k];
    }
    x[i] = sum;
  }
}
} // namespace detail
} // namespace dense
} // namespace kvx
