#include "kvxSvdcmp.h"

#include "kvxReportNumericalError.h"

#include <cmath>

namespace kvx
{
namespace
{
double WithSignOf(double magnitude, double sign)
{
  return sign >= 0.0 ? std::fabs(magnitude) : -std::fabs(magnitude);
}

// The routine proper, on an m x n matrix a and scratch rv1 of n elements
// holding the superdiagonal.
int Decompose(NRMat<double> &a, NRVec<double> &w, NRMat<double> &v, double *rv1)
{
  int const m = a.nrows();
  int const n = a.ncols();
  double g = 0.0;
  double scale = 0.0;
  double anorm = 0.0;
  int l = 0;

  // Householder reduction to bidiagonal form: column i from the left, then
  // row i from the right; the diagonal goes to w, the superdiagonal to rv1.
  for (int i = 0; i < n; ++i)
  {
    l = i + 1;
    rv1[i] = scale * g;
    g = 0.0;
    scale = 0.0;
    double s = 0.0;
    if (i < m)
    {
      for (int k = i; k < m; ++k)
      {
        scale += std::fabs(a[k][i]);
      }
      if (scale != 0.0)
      {
        for (int k = i; k < m; ++k)
        {
          a[k][i] /= scale;
          s += a[k][i] * a[k][i];
        }
        double f = a[i][i];
        g = -WithSignOf(std::sqrt(s), f);
        double const h = f * g - s;
        a[i][i] = f - g;
        for (int j = l; j < n; ++j)
        {
          s = 0.0;
          for (int k = i; k < m; ++k)
          {
            s += a[k][i] * a[k][j];
          }
          f = s / h;
          for (int k = i; k < m; ++k)
          {
            a[k][j] += f * a[k][i];
          }
        }
        for (int k = i; k < m; ++k)
        {
          a[k][i] *= scale;
        }
      }
    }
    w[i] = scale * g;
    g = 0.0;
    scale = 0.0;
    s = 0.0;
    if (i < m && i != n - 1)
    {
      for (int k = l; k < n; ++k)
      {
        scale += std::fabs(a[i][k]);
      }
      if (scale != 0.0)
      {
        for (int k = l; k < n; ++k)
        {
          a[i][k] /= scale;
          s += a[i][k] * a[i][k];
        }
        double const f = a[i][l];
        g = -WithSignOf(std::sqrt(s), f);
        double const h = f * g - s;
        a[i][l] = f - g;
        for (int k = l; k < n; ++k)
        {
          rv1[k] = a[i][k] / h;
        }
        for (int j = l; j < m; ++j)
        {
          s = 0.0;
          for (int k = l; k < n; ++k)
          {
            s += a[j][k] * a[i][k];
          }
          for (int k = l; k < n; ++k)
          {
            a[j][k] += s * rv1[k];
          }
        }
        for (int k = l; k < n; ++k)
        {
          a[i][k] *= scale;
        }
      }
    }
    double const size = std::fabs(w[i]) + std::fabs(rv1[i]);
    if (size > anorm)
    {
      anorm = size;
    }
  }

  // Accumulation of the right-hand transformations into v.
  for (int i = n - 1; i >= 0; --i)
  {
    if (i < n - 1)
    {
      if (g != 0.0)
      {
        // Double division avoids a possible underflow.
        for (int j = l; j < n; ++j)
        {
          v[j][i] = (a[i][j] / a[i][l]) / g;
        }
        for (int j = l; j < n; ++j)
        {
          double s = 0.0;
          for (int k = l; k < n; ++k)
          {
            s += a[i][k] * v[k][j];
          }
          for (int k = l; k < n; ++k)
          {
            v[k][j] += s * v[k][i];
          }
        }
      }
      for (int j = l; j < n; ++j)
      {
        v[i][j] = 0.0;
        v[j][i] = 0.0;
      }
    }
    v[i][i] = 1.0;
    g = rv1[i];
    l = i;
  }

  // Accumulation of the left-hand transformations: a becomes U.
  for (int i = (m < n ? m : n) - 1; i >= 0; --i)
  {
    l = i + 1;
    g = w[i];
    for (int j = l; j < n; ++j)
    {
      a[i][j] = 0.0;
    }
    if (g != 0.0)
    {
      g = 1.0 / g;
      for (int j = l; j < n; ++j)
      {
        double s = 0.0;
        for (int k = l; k < m; ++k)
        {
          s += a[k][i] * a[k][j];
        }
        double const f = (s / a[i][i]) * g;
        for (int k = i; k < m; ++k)
        {
          a[k][j] += f * a[k][i];
        }
      }
      for (int j = i; j < m; ++j)
      {
        a[j][i] *= g;
      }
    }
    else
    {
      for (int j = i; j < m; ++j)
      {
        a[j][i] = 0.0;
      }
    }
    a[i][i] += 1.0;
  }

  // Diagonalisation of the bidiagonal form by implicitly shifted QR sweeps,
  // at most 30 for each value.
  bool converged = true;
  for (int k = n - 1; k >= 0; --k)
  {
    for (int its = 1; its <= 30; ++its)
    {
      // Look for a split: a negligible superdiagonal rv1[l] (rv1[0] is 0)
      // or a negligible diagonal w[l - 1].
      bool cancel = true;
      int nm = 0;
      for (l = k; l >= 0; --l)
      {
        if (l == 0 || std::fabs(rv1[l]) + anorm == anorm)
        {
          cancel = false;
          break;
        }
        nm = l - 1;
        if (std::fabs(w[nm]) + anorm == anorm)
        {
          break;
        }
      }
      if (cancel)
      {
        // w[nm] is negligible: cancel rv1[l] with rotations from the left.
        double c = 0.0;
        double s = 1.0;
        for (int i = l; i <= k; ++i)
        {
          double const f = s * rv1[i];
          rv1[i] = c * rv1[i];
          if (std::fabs(f) + anorm == anorm)
          {
            break;
          }
          g = w[i];
          double h = Hypotenuse(f, g);
          w[i] = h;
          h = 1.0 / h;
          c = g * h;
          s = -f * h;
          for (int j = 0; j < m; ++j)
          {
            double const y = a[j][nm];
            double const z = a[j][i];
            a[j][nm] = y * c + z * s;
            a[j][i] = z * c - y * s;
          }
        }
      }
      double z = w[k];
      if (l == k)
      {
        // Converged; the value is made non-negative.
        if (z < 0.0)
        {
          w[k] = -z;
          for (int j = 0; j < n; ++j)
          {
            v[j][k] = -v[j][k];
          }
        }
        break;
      }
      if (its == 30)
      {
        converged = false;
        break;
      }
      // Shift from the bottom 2 x 2 minor.
      double x = w[l];
      nm = k - 1;
      double y = w[nm];
      g = rv1[nm];
      double h = rv1[k];
      double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
      g = Hypotenuse(f, 1.0);
      f = ((x - z) * (x + z) + h * ((y / (f + WithSignOf(g, f))) - h)) / x;
      // Next QR transformation: chase the bulge from l to k.
      double c = 1.0;
      double s = 1.0;
      for (int j = l; j <= nm; ++j)
      {
        int const i = j + 1;
        g = rv1[i];
        y = w[i];
        h = s * g;
        g = c * g;
        z = Hypotenuse(f, h);
        rv1[j] = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y *= c;
        for (int jj = 0; jj < n; ++jj)
        {
          x = v[jj][j];
          z = v[jj][i];
          v[jj][j] = x * c + z * s;
          v[jj][i] = z * c - x * s;
        }
        z = Hypotenuse(f, h);
        w[j] = z;
        // The rotation may be arbitrary when z is 0.
        if (z != 0.0)
        {
          z = 1.0 / z;
          c = f * z;
          s = h * z;
        }
        f = c * g + s * y;
        x = c * y - s * g;
        for (int jj = 0; jj < m; ++jj)
        {
          y = a[jj][j];
          z = a[jj][i];
          a[jj][j] = y * c + z * s;
          a[jj][i] = z * c - y * s;
        }
      }
      rv1[l] = 0.0;
      rv1[k] = f;
      w[k] = x;
    }
  }
  if (!converged)
  {
    return ReportNumericalFailure("no convergence in 30 svdcmp iterations");
  }
  return 0;
}
} // namespace

int svdcmp(NRMat<double> *a, NRVec<double> *w, NRMat<double> *v, NRVec<double> *scratch)
{
  if (!a || !w || !v || !scratch)
  {
    return ReportNumericalFailure("svdcmp: missing matrix or vector");
  }
  int const n = a->ncols();
  if (w->size() < n || v->nrows() < n || v->ncols() < n || scratch->size() < n)
  {
    return ReportNumericalFailure("svdcmp: mismatched matrix and vector sizes");
  }
  if (a->nrows() == 0 || n == 0)
  {
    return 0;
  }
  return Decompose(*a, *w, *v, scratch->data());
}

int svdcmp(NRMat<double> *a, NRVec<double> *w, NRMat<double> *v)
{
  NRVec<double> scratch(a ? a->ncols() : 0);
  return svdcmp(a, w, v, &scratch);
}

void SolveWithSvd(NRMat<double> const *u, NRVec<double> const *w, NRMat<double> const *v,
                  NRVec<double> const *b, NRVec<double> *x, NRVec<double> *scratch)
{
  int const m = u->nrows();
  int const n = u->ncols();
  double *tmp = scratch->data();
  // tmp = diag(1/w) U^T b, skipping the dropped values.
  for (int j = 0; j < n; ++j)
  {
    double s = 0.0;
    if ((*w)[j] != 0.0)
    {
      for (int i = 0; i < m; ++i)
      {
        s += (*u)[i][j] * (*b)[i];
      }
      s /= (*w)[j];
    }
    tmp[j] = s;
  }
  for (int j = 0; j < n; ++j)
  {
    double s = 0.0;
    for (int jj = 0; jj < n; ++jj)
    {
      s += (*v)[j][jj] * tmp[jj];
    }
    (*x)[j] = s;
  }
}

void SolveWithSvd(NRMat<double> const *u, NRVec<double> const *w, NRMat<double> const *v,
                  NRVec<double> const *b, NRVec<double> *x)
{
  NRVec<double> scratch(u->ncols());
  SolveWithSvd(u, w, v, b, x, &scratch);
}

double Hypotenuse(double a, double b)
{
  double const absa = std::fabs(a);
  double const absb = std::fabs(b);
  if (absa > absb)
  {
    double const r = absb / absa;
    return absa * std::sqrt(1.0 + r * r);
  }
  if (absb != 0.0)
  {
    double const r = absa / absb;
    return absb * std::sqrt(1.0 + r * r);
  }
  return 0.0;
}
} // namespace kvx
