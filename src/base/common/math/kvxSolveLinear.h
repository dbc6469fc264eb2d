// kvx::SolveLinear solves the n x n system a x = b in place by elimination
// with partial pivoting: a holds the rows one after the other, b the right
// side, which becomes x. False (a and b then undefined) when a pivot is
// zero, so the system is singular.
//
//   std::vector<double> a = {2, 1, 1, 3}, b = {3, 5};
//   if (kvx::SolveLinear(a, b, 2)) { /* b is now {0.8, 1.4} */ }
#ifndef kvxSolveLinear_h
#define kvxSolveLinear_h

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace kvx
{
inline bool SolveLinear(std::vector<double> &a, std::vector<double> &b, int const &n)
{
  if (n < 0 || a.size() < size_t(n) * size_t(n) || b.size() < size_t(n))
  {
    return false;
  }
  for (int c = 0; c < n; ++c)
  {
    int pivot = c;
    for (int r = c + 1; r < n; ++r)
    {
      pivot = std::fabs(a[size_t(r * n + c)]) > std::fabs(a[size_t(pivot * n + c)]) ? r : pivot;
    }
    if (!(std::fabs(a[size_t(pivot * n + c)]) > 1e-300))
    {
      return false;
    }
    if (pivot != c)
    {
      for (int k = 0; k < n; ++k)
      {
        std::swap(a[size_t(c * n + k)], a[size_t(pivot * n + k)]);
      }
      std::swap(b[size_t(c)], b[size_t(pivot)]);
    }
    for (int r = c + 1; r < n; ++r)
    {
      double const f = a[size_t(r * n + c)] / a[size_t(c * n + c)];
      for (int k = c; k < n; ++k)
      {
        a[size_t(r * n + k)] -= f * a[size_t(c * n + k)];
      }
      b[size_t(r)] -= f * b[size_t(c)];
    }
  }
  for (int r = n - 1; r >= 0; --r)
  {
    double s = b[size_t(r)];
    for (int k = r + 1; k < n; ++k)
    {
      s -= a[size_t(r * n + k)] * b[size_t(k)];
    }
    b[size_t(r)] = s / a[size_t(r * n + r)];
  }
  return true;
}
} // namespace kvx

#endif
