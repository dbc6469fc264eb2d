#include "kvxLuDecomposition.h"

#include "kvxReportNumericalError.h"

#include <cmath>

namespace kvx
{
int ludcmp(NRMat<double> &a, NRVec<int> &index, double &parity)
{
  int const n = a.nrows();
  if (a.ncols() != n || index.size() < n)
  {
    return ReportNumericalFailure("ludcmp: mismatched matrix and index sizes");
  }
  double const tiny = 1.0e-20;
  // Implicit scaling: 1 / largest magnitude of each row.
  NRVec<double> scale(n);
  parity = 1.0;
  for (int i = 0; i < n; ++i)
  {
    double big = 0.0;
    for (int j = 0; j < n; ++j)
    {
      double const t = std::fabs(a[i][j]);
      if (t > big)
      {
        big = t;
      }
    }
    if (big == 0.0)
    {
      return ReportNumericalFailure("Singular matrix in routine ludcmp");
    }
    scale[i] = 1.0 / big;
  }
  for (int j = 0; j < n; ++j)
  {
    // Upper part of column j.
    for (int i = 0; i < j; ++i)
    {
      double sum = a[i][j];
      for (int k = 0; k < i; ++k)
      {
        sum -= a[i][k] * a[k][j];
      }
      a[i][j] = sum;
    }
    // Lower part with the search for the pivot; ties go to the later row.
    double big = 0.0;
    int pivot = j;
    for (int i = j; i < n; ++i)
    {
      double sum = a[i][j];
      for (int k = 0; k < j; ++k)
      {
        sum -= a[i][k] * a[k][j];
      }
      a[i][j] = sum;
      double const merit = scale[i] * std::fabs(sum);
      if (merit >= big)
      {
        big = merit;
        pivot = i;
      }
    }
    if (pivot != j)
    {
      for (int k = 0; k < n; ++k)
      {
        double const t = a[pivot][k];
        a[pivot][k] = a[j][k];
        a[j][k] = t;
      }
      parity = -parity;
      scale[pivot] = scale[j];
    }
    index[j] = pivot;
    if (a[j][j] == 0.0)
    {
      a[j][j] = tiny;
    }
    if (j != n - 1)
    {
      double const inverse = 1.0 / a[j][j];
      for (int i = j + 1; i < n; ++i)
      {
        a[i][j] *= inverse;
      }
    }
  }
  return 0;
}

void lubksb(NRMat<double> const &a, NRVec<int> const &index, NRVec<double> &b)
{
  int const n = a.nrows();
  // Forward substitution, unscrambling the permutation as it goes; the sum
  // starts at the first non-zero entry of b.
  int first = -1;
  for (int i = 0; i < n; ++i)
  {
    int const ip = index[i];
    double sum = b[ip];
    b[ip] = b[i];
    if (first >= 0)
    {
      for (int j = first; j < i; ++j)
      {
        sum -= a[i][j] * b[j];
      }
    }
    else if (sum != 0.0)
    {
      first = i;
    }
    b[i] = sum;
  }
  for (int i = n - 1; i >= 0; --i)
  {
    double sum = b[i];
    for (int j = i + 1; j < n; ++j)
    {
      sum -= a[i][j] * b[j];
    }
    b[i] = sum / a[i][i];
  }
}
} // namespace kvx
