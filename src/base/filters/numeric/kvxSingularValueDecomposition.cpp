#include "kvxSingularValueDecomposition.h"

#include "kvxErrorCode.h"
#include "kvxSetGet.h"

#include <cmath>

namespace kvx
{
namespace dense
{
namespace detail
{
namespace
{
// Column-major access to a view with unit row stride.
struct Columns
{
  explicit Columns(MatrixView const &m) : base(m.Data()), ld(m.ColStride()), rows(m.Rows()) {}
  double *operator()(int c) const { return base + c * ld; }
  double &operator()(int r, int c) const { return base[r + c * ld]; }
  double *base;
  long ld;
  int rows;
};

// Applies the plane rotation [cs sn; -sn cs] to columns j and k:
// x_j' = cs x_j + sn x_k, x_k' = -sn x_j + cs x_k.
void Rotate(double *xj, double *xk, int n, double cs, double sn)
{
  for (int i = 0; i < n; ++i)
  {
    double const t = cs * xj[i] + sn * xk[i];
    xk[i] = -sn * xj[i] + cs * xk[i];
    xj[i] = t;
  }
}

void SwapColumns(double *x, double *y, int n)
{
  for (int i = 0; i < n; ++i)
  {
    double const t = x[i];
    x[i] = y[i];
    y[i] = t;
  }
}

double Max(double a, double b)
{
  return a > b ? a : b;
}

// Sweeps allowed for one value before the decomposition gives up.
int const MaxSweeps = 30;
} // namespace

int ComputeSvd(MatrixView const &aView, MatrixView const &uView, MatrixView const &values,
               MatrixView const &vView, double *e, double *work, SvdConvention convention)
{
  int const m = aView.Rows();
  int const n = aView.Cols();
  Columns A(aView);
  Columns U(uView);
  Columns V(vView);
  int const nu = m < n ? m : n;
  double *s = values.Data();
  for (int i = 0; i < n; ++i)
  {
    s[i] = 0.0;
    e[i] = 0.0;
  }
  uView.SetZero();
  vView.SetZero();
  if (m == 0 || n == 0)
  {
    return 0;
  }

  // Reduce A to bidiagonal form: the diagonal in s, the superdiagonal in e.
  int const nct = m - 1 < n ? m - 1 : n;
  int const nrt = Max(0, n - 2 < m ? n - 2 : m);
  int const last = nct > nrt ? nct : nrt;
  for (int k = 0; k < last; ++k)
  {
    if (k < nct)
    {
      // Householder reflection of column k from row k down.
      double *ak = A(k);
      double norm = 0.0;
      for (int i = k; i < m; ++i)
      {
        norm += ak[i] * ak[i];
      }
      s[k] = std::sqrt(norm);
      if (s[k] != 0.0)
      {
        if (ak[k] < 0.0)
        {
          s[k] = -s[k];
        }
        for (int i = k; i < m; ++i)
        {
          ak[i] /= s[k];
        }
        ak[k] += 1.0;
      }
      s[k] = -s[k];
    }
    for (int j = k + 1; j < n; ++j)
    {
      double *aj = A(j);
      if (k < nct && s[k] != 0.0)
      {
        double *ak = A(k);
        double t = 0.0;
        for (int i = k; i < m; ++i)
        {
          t += ak[i] * aj[i];
        }
        t = -t / ak[k];
        for (int i = k; i < m; ++i)
        {
          aj[i] += t * ak[i];
        }
      }
      // Row k to the right of the diagonal, for the row reflection.
      e[j] = aj[k];
    }
    if (k < nct)
    {
      double *ak = A(k);
      double *uk = U(k);
      for (int i = k; i < m; ++i)
      {
        uk[i] = ak[i];
      }
    }
    if (k < nrt)
    {
      // Householder reflection of row k from column k + 1 on.
      double norm = 0.0;
      for (int i = k + 1; i < n; ++i)
      {
        norm += e[i] * e[i];
      }
      e[k] = std::sqrt(norm);
      if (e[k] != 0.0)
      {
        if (e[k + 1] < 0.0)
        {
          e[k] = -e[k];
        }
        for (int i = k + 1; i < n; ++i)
        {
          e[i] /= e[k];
        }
        e[k + 1] += 1.0;
      }
      e[k] = -e[k];
      if (k + 1 < m && e[k] != 0.0)
      {
        for (int i = k + 1; i < m; ++i)
        {
          work[i] = 0.0;
        }
        for (int j = k + 1; j < n; ++j)
        {
          double const *aj = A(j);
          for (int i = k + 1; i < m; ++i)
          {
            work[i] += e[j] * aj[i];
          }
        }
        for (int j = k + 1; j < n; ++j)
        {
          double const t = -e[j] / e[k + 1];
          double *aj = A(j);
          for (int i = k + 1; i < m; ++i)
          {
            aj[i] += t * work[i];
          }
        }
      }
      double *vk = V(k);
      for (int i = k + 1; i < n; ++i)
      {
        vk[i] = e[i];
      }
    }
  }

  // The bidiagonal of order p.
  int p = n < m + 1 ? n : m + 1;
  if (nct < n)
  {
    s[nct] = A(nct, nct);
  }
  if (m < p)
  {
    s[p - 1] = 0.0;
  }
  if (nrt + 1 < p)
  {
    e[nrt] = A(nrt, p - 1);
  }
  e[p - 1] = 0.0;

  // U from the stored reflections, last to first.
  for (int j = nct; j < nu; ++j)
  {
    U(j, j) = 1.0;
  }
  for (int k = nct - 1; k >= 0; --k)
  {
    double *uk = U(k);
    if (s[k] != 0.0)
    {
      for (int j = k + 1; j < nu; ++j)
      {
        double *uj = U(j);
        double t = 0.0;
        for (int i = k; i < m; ++i)
        {
          t += uk[i] * uj[i];
        }
        t = -t / uk[k];
        for (int i = k; i < m; ++i)
        {
          uj[i] += t * uk[i];
        }
      }
      for (int i = k; i < m; ++i)
      {
        uk[i] = -uk[i];
      }
      uk[k] = 1.0 + uk[k];
      for (int i = 0; i < k; ++i)
      {
        uk[i] = 0.0;
      }
    }
    else
    {
      for (int i = 0; i < m; ++i)
      {
        uk[i] = 0.0;
      }
      uk[k] = 1.0;
    }
  }

  // V from the stored reflections, last to first.
  for (int k = n - 1; k >= 0; --k)
  {
    double *vk = V(k);
    if (k < nrt && e[k] != 0.0)
    {
      for (int j = k + 1; j < n; ++j)
      {
        double *vj = V(j);
        double t = 0.0;
        for (int i = k + 1; i < n; ++i)
        {
          t += vk[i] * vj[i];
        }
        t = -t / vk[k + 1];
        for (int i = k + 1; i < n; ++i)
        {
          vj[i] += t * vk[i];
        }
      }
    }
    for (int i = 0; i < n; ++i)
    {
      vk[i] = 0.0;
    }
    vk[k] = 1.0;
  }

  // Implicit-shift QR steps on the bidiagonal until every superdiagonal
  // element is negligible.
  int const pp = p - 1;
  double const eps = std::pow(2.0, -52.0);
  int sweeps = 0;
  // Splits and deflations always make progress; this only guards against a
  // loop that would not end.
  long passes = 0;
  long const maxPasses = 64L * (p + 1) + static_cast<long>(MaxSweeps) * (p + 1);
  while (p > 0)
  {
    if (++passes > maxPasses)
    {
      kvxErrorMacro(<< "Singular value decomposition did not converge");
      return KVX_FAILURE;
    }
    // k: the largest index below p - 1 whose e is negligible (-1: none).
    int k;
    for (k = p - 2; k >= 0; --k)
    {
      if (std::fabs(e[k]) <= eps * (std::fabs(s[k]) + std::fabs(s[k + 1])))
      {
        e[k] = 0.0;
        break;
      }
    }
    // kase 1: s[p-1] negligible; 2: an inner s negligible; 3: QR step;
    // 4: s[p-1] has converged.
    int kase;
    if (k == p - 2)
    {
      kase = 4;
    }
    else
    {
      int ks;
      for (ks = p - 1; ks > k; --ks)
      {
        double const t =
            (ks != p ? std::fabs(e[ks]) : 0.0) + (ks != k + 1 ? std::fabs(e[ks - 1]) : 0.0);
        if (std::fabs(s[ks]) <= eps * t)
        {
          s[ks] = 0.0;
          break;
        }
      }
      if (ks == k)
      {
        kase = 3;
      }
      else if (ks == p - 1)
      {
        kase = 1;
      }
      else
      {
        kase = 2;
        k = ks;
      }
    }
    ++k;

    switch (kase)
    {
    case 1:
    {
      // Chase e[p-2] away with rotations applied to V.
      double f = e[p - 2];
      e[p - 2] = 0.0;
      for (int j = p - 2; j >= k; --j)
      {
        double const t = SafeHypot(s[j], f);
        double const cs = s[j] / t;
        double const sn = f / t;
        s[j] = t;
        if (j != k)
        {
          f = -sn * e[j - 1];
          e[j - 1] = cs * e[j - 1];
        }
        Rotate(V(j), V(p - 1), n, cs, sn);
      }
      break;
    }
    case 2:
    {
      // s[k-1] is negligible: split, rotating e[k-1] away through U.
      double f = e[k - 1];
      e[k - 1] = 0.0;
      for (int j = k; j < p; ++j)
      {
        double const t = SafeHypot(s[j], f);
        double const cs = s[j] / t;
        double const sn = f / t;
        s[j] = t;
        f = -sn * e[j];
        e[j] = cs * e[j];
        if (j < nu)
        {
          Rotate(U(j), U(k - 1), m, cs, sn);
        }
      }
      break;
    }
    case 3:
    {
      if (sweeps >= MaxSweeps)
      {
        kvxErrorMacro(<< "Singular value decomposition did not converge in " << MaxSweeps
                      << " iterations");
        return KVX_FAILURE;
      }
      ++sweeps;
      // The shift from the trailing 2 x 2 block, everything scaled by the
      // largest magnitude involved.
      double const scale =
          Max(Max(Max(Max(std::fabs(s[p - 1]), std::fabs(s[p - 2])), std::fabs(e[p - 2])),
                  std::fabs(s[k])),
              std::fabs(e[k]));
      double const sp = s[p - 1] / scale;
      double const spm1 = s[p - 2] / scale;
      double const epm1 = e[p - 2] / scale;
      double const sk = s[k] / scale;
      double const ek = e[k] / scale;
      double const b = ((spm1 + sp) * (spm1 - sp) + epm1 * epm1) / 2.0;
      double const c = (sp * epm1) * (sp * epm1);
      double shift = 0.0;
      if (b != 0.0 || c != 0.0)
      {
        shift = std::sqrt(b * b + c);
        if (b < 0.0)
        {
          shift = -shift;
        }
        shift = c / (b + shift);
      }
      double f = (sk + sp) * (sk - sp) + shift;
      double g = sk * ek;
      // Chase the bulge down the block.
      for (int j = k; j < p - 1; ++j)
      {
        double t = SafeHypot(f, g);
        double cs = f / t;
        double sn = g / t;
        if (j != k)
        {
          e[j - 1] = t;
        }
        f = cs * s[j] + sn * e[j];
        e[j] = cs * e[j] - sn * s[j];
        g = sn * s[j + 1];
        s[j + 1] = cs * s[j + 1];
        Rotate(V(j), V(j + 1), n, cs, sn);
        t = SafeHypot(f, g);
        cs = f / t;
        sn = g / t;
        s[j] = t;
        f = cs * e[j] + sn * s[j + 1];
        s[j + 1] = -sn * e[j] + cs * s[j + 1];
        g = sn * e[j + 1];
        e[j + 1] = cs * e[j + 1];
        if (j + 1 < nu)
        {
          Rotate(U(j), U(j + 1), m, cs, sn);
        }
      }
      e[p - 2] = f;
      break;
    }
    case 4:
    {
      // Converged: make the value non-negative, then move it down past
      // every larger value that follows.
      bool const flip = convention == SvdConvention::FlipNonPositive ? s[k] <= 0.0 : s[k] < 0.0;
      if (flip)
      {
        s[k] = s[k] < 0.0 ? -s[k] : 0.0;
        double *vk = V(k);
        for (int i = 0; i < n; ++i)
        {
          vk[i] = -vk[i];
        }
      }
      while (k < pp)
      {
        if (s[k] >= s[k + 1])
        {
          break;
        }
        double const t = s[k];
        s[k] = s[k + 1];
        s[k + 1] = t;
        SwapColumns(V(k), V(k + 1), n);
        if (k + 1 < nu)
        {
          SwapColumns(U(k), U(k + 1), m);
        }
        ++k;
      }
      sweeps = 0;
      --p;
      break;
    }
    }
  }
  return 0;
}

void SortSvd(MatrixView const &u, MatrixView const &values, MatrixView const &v)
{
  int const n = static_cast<int>(values.Size());
  for (int i = 0; i < n; ++i)
  {
    int best = i;
    for (int k = i + 1; k < n; ++k)
    {
      if (values[k] > values[best])
      {
        best = k;
      }
    }
    if (best == i)
    {
      continue;
    }
    std::swap(values[i], values[best]);
    if (best < u.Cols())
    {
      DenseSwap(u.Col(i), u.Col(best));
    }
    DenseSwap(v.Col(i), v.Col(best));
  }
}
} // namespace detail
} // namespace dense
} // namespace kvx
