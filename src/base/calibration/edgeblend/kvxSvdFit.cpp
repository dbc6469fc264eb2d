#include "kvxSvdFit.h"

#include "kvxErrorCode.h"
#include "kvxNRMat.h"
#include "kvxNRVec.h"
#include "kvxSetGet.h"
#include "kvxSvdcmp.h"

#include <algorithm>

namespace kvx
{
namespace
{
double const Tolerance = 1.0e-13;
}

int SvdFit(std::vector<double> const &x, std::vector<double> const &y,
           std::vector<double> const &sigma, int const &count,
           std::function<void(double, double *)> const &basis, std::vector<double> &a,
           double &chiSquare)
{
  int const n = int(x.size());
  if (count <= 0 || y.size() != x.size() || sigma.size() != x.size() || !basis)
  {
    kvxErrorMacro(<< "A fit needs coefficients and one value and one error per sample");
    return KVX_FAILURE;
  }
  // Zero rows stand in for missing samples: the decomposition then has at
  // least as many rows as columns, and they change nothing of the fit.
  int const rows = std::max(n, count);
  NRMat<double> u(0.0, rows, count);
  NRVec<double> b(0.0, rows);
  std::vector<double> f(size_t(count), 0.0);
  for (int k = 0; k < n; ++k)
  {
    basis(x[size_t(k)], f.data());
    double const inverse = 1.0 / sigma[size_t(k)];
    for (int j = 0; j < count; ++j)
    {
      u[k][j] = f[size_t(j)] * inverse;
    }
    b[k] = y[size_t(k)] * inverse;
  }
  NRVec<double> w(count);
  NRMat<double> v(count, count);
  if (svdcmp(&u, &w, &v) != 0)
  {
    kvxWarningMacro(<< "The least-squares fit of " << n << " samples did not converge");
    return KVX_FAILURE;
  }
  double largest = 0.0;
  for (int j = 0; j < count; ++j)
  {
    largest = std::max(largest, w[j]);
  }
  double const threshold = Tolerance * largest;
  for (int j = 0; j < count; ++j)
  {
    if (w[j] < threshold)
    {
      w[j] = 0.0;
    }
  }
  NRVec<double> solution(count);
  SolveWithSvd(&u, &w, &v, &b, &solution);
  a.assign(size_t(count), 0.0);
  for (int j = 0; j < count; ++j)
  {
    a[size_t(j)] = solution[j];
  }
  chiSquare = 0.0;
  for (int k = 0; k < n; ++k)
  {
    basis(x[size_t(k)], f.data());
    double sum = 0.0;
    for (int j = 0; j < count; ++j)
    {
      sum += a[size_t(j)] * f[size_t(j)];
    }
    double const r = (y[size_t(k)] - sum) / sigma[size_t(k)];
    chiSquare += r * r;
  }
  return KVX_SUCCESS;
}
} // namespace kvx
