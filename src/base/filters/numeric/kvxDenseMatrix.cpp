#include "kvxDenseMatrix.h"

#include "kvxSetGet.h"

#include <cmath>
#include <cstdint>
#include <new>

namespace kvx
{
namespace dense
{
double SafeHypot(double a, double b)
{
  double big = std::fabs(a);
  double small = std::fabs(b);
  if (small > big)
  {
    std::swap(big, small);
  }
  if (big == 0.0)
  {
    return 0.0;
  }
  double const r = small / big;
  return big * std::sqrt(1.0 + r * r);
}

namespace
{
bool SameSize(ConstMatrixView const &a, ConstMatrixView const &b)
{
  return a.Rows() == b.Rows() && a.Cols() == b.Cols();
}

// Applies op(element) to every element of a view, column by column.
template <class Op> void ForEach(MatrixView const &m, Op op)
{
  for (int c = 0; c < m.Cols(); ++c)
  {
    for (int r = 0; r < m.Rows(); ++r)
    {
      op(m(r, c));
    }
  }
}

// Applies op(destination element, source element) over two views of one size.
template <class Op> void ForEachPair(MatrixView const &m, ConstMatrixView const &o, Op op)
{
  assert(SameSize(m, o));
  if (!SameSize(m, o))
  {
    return;
  }
  for (int c = 0; c < m.Cols(); ++c)
  {
    for (int r = 0; r < m.Rows(); ++r)
    {
      op(m(r, c), o(r, c));
    }
  }
}
} // namespace

MatrixView const &MatrixView::Assign(ConstMatrixView const &other) const
{
  ForEachPair(*this, other, [](double &d, double s) { d = s; });
  return *this;
}

MatrixView const &MatrixView::SetConstant(double value) const
{
  ForEach(*this, [value](double &d) { d = value; });
  return *this;
}

MatrixView const &MatrixView::SetIdentity() const
{
  for (int c = 0; c < m_Cols; ++c)
  {
    for (int r = 0; r < m_Rows; ++r)
    {
      (*this)(r, c) = r == c ? 1.0 : 0.0;
    }
  }
  return *this;
}

MatrixView const &MatrixView::AddScalar(double value) const
{
  ForEach(*this, [value](double &d) { d += value; });
  return *this;
}

MatrixView const &MatrixView::Negate() const
{
  ForEach(*this, [](double &d) { d = -d; });
  return *this;
}

MatrixView const &MatrixView::operator*=(double s) const
{
  ForEach(*this, [s](double &d) { d *= s; });
  return *this;
}

MatrixView const &MatrixView::operator+=(ConstMatrixView const &other) const
{
  ForEachPair(*this, other, [](double &d, double s) { d += s; });
  return *this;
}

MatrixView const &MatrixView::operator-=(ConstMatrixView const &other) const
{
  ForEachPair(*this, other, [](double &d, double s) { d -= s; });
  return *this;
}

CommaInitializer MatrixView::operator<<(double value) const
{
  CommaInitializer init(*this);
  init.operator,(value);
  return init;
}

CommaInitializer MatrixView::operator<<(ConstMatrixView const &block) const
{
  CommaInitializer init(*this);
  init.operator,(block);
  return init;
}

CommaInitializer &CommaInitializer::operator,(double value)
{
  double const one[1] = {value};
  return this->operator,(ConstMatrixView(one, 1, 1, 1, 1));
}

CommaInitializer &CommaInitializer::operator,(ConstMatrixView const &block)
{
  if (m_Col == m_Target.Cols())
  {
    // The row of blocks is full: go on below it.
    m_Row += m_BlockRows;
    m_Col = 0;
    m_BlockRows = 0;
  }
  bool const fits = m_Row + block.Rows() <= m_Target.Rows() &&
                    m_Col + block.Cols() <= m_Target.Cols() &&
                    (m_BlockRows == 0 || m_BlockRows == block.Rows());
  assert(fits);
  if (!fits)
  {
    return *this;
  }
  m_Target.Block(m_Row, m_Col, block.Rows(), block.Cols()).Assign(block);
  m_Col += block.Cols();
  m_BlockRows = block.Rows();
  return *this;
}

namespace detail
{
double *AllocateAligned(long count)
{
  if (count < 0 || static_cast<unsigned long>(count) > PTRDIFF_MAX / sizeof(double))
  {
    throw std::bad_alloc();
  }
  return static_cast<double *>(
      ::operator new[](static_cast<std::size_t>(count) * sizeof(double), std::align_val_t(16)));
}

void FreeAligned(double *block)
{
  if (block)
  {
    ::operator delete[](block, std::align_val_t(16));
  }
}
} // namespace detail

double DenseSum(ConstMatrixView const &a)
{
  double sum = 0.0;
  for (int c = 0; c < a.Cols(); ++c)
  {
    for (int r = 0; r < a.Rows(); ++r)
    {
      sum += a(r, c);
    }
  }
  return sum;
}

double DenseDot(ConstMatrixView const &a, ConstMatrixView const &b)
{
  assert(a.Size() == b.Size());
  double sum = 0.0;
  long const n = a.Size() < b.Size() ? a.Size() : b.Size();
  for (long i = 0; i < n; ++i)
  {
    sum += a[i] * b[i];
  }
  return sum;
}

double DenseSquaredNorm(ConstMatrixView const &a)
{
  double sum = 0.0;
  for (int c = 0; c < a.Cols(); ++c)
  {
    for (int r = 0; r < a.Rows(); ++r)
    {
      sum += a(r, c) * a(r, c);
    }
  }
  return sum;
}

void DenseCopy(MatrixView const &destination, ConstMatrixView const &source)
{
  destination.Assign(source);
}

void DenseAssignScaledSum(MatrixView const &destination, ConstMatrixView const &a, double s,
                          ConstMatrixView const &b)
{
  assert(SameSize(destination, a) && SameSize(a, b));
  if (!SameSize(destination, a) || !SameSize(a, b))
  {
    return;
  }
  for (int c = 0; c < a.Cols(); ++c)
  {
    for (int r = 0; r < a.Rows(); ++r)
    {
      destination(r, c) = a(r, c) * s + b(r, c);
    }
  }
}

void DenseSwap(MatrixView const &a, MatrixView const &b)
{
  assert(SameSize(a, b));
  if (!SameSize(a, b))
  {
    return;
  }
  for (int c = 0; c < a.Cols(); ++c)
  {
    for (int r = 0; r < a.Rows(); ++r)
    {
      std::swap(a(r, c), b(r, c));
    }
  }
}

void MultiplyInto(MatrixView const &destination, ConstMatrixView const &a, ConstMatrixView const &b)
{
  assert(a.Cols() == b.Rows() && destination.Rows() == a.Rows() && destination.Cols() == b.Cols());
  if (a.Cols() != b.Rows() || destination.Rows() != a.Rows() || destination.Cols() != b.Cols())
  {
    return;
  }
  // Column by column of the result: destination(:, j) = sum_k a(:, k) b(k, j).
  for (int j = 0; j < b.Cols(); ++j)
  {
    for (int i = 0; i < a.Rows(); ++i)
    {
      destination(i, j) = 0.0;
    }
    for (int k = 0; k < a.Cols(); ++k)
    {
      double const bkj = b(k, j);
      for (int i = 0; i < a.Rows(); ++i)
      {
        destination(i, j) += a(i, k) * bkj;
      }
    }
  }
}

void TransposeTimesInto(MatrixView const &destination, ConstMatrixView const &a,
                        ConstMatrixView const &b)
{
  assert(a.Rows() == b.Rows() && destination.Rows() == a.Cols() && destination.Cols() == b.Cols());
  if (a.Rows() != b.Rows() || destination.Rows() != a.Cols() || destination.Cols() != b.Cols())
  {
    return;
  }
  // destination(i, j) = column i of a . column j of b.
  for (int j = 0; j < b.Cols(); ++j)
  {
    for (int i = 0; i < a.Cols(); ++i)
    {
      double sum = 0.0;
      for (int k = 0; k < a.Rows(); ++k)
      {
        sum += a(k, i) * b(k, j);
      }
      destination(i, j) = sum;
    }
  }
}

void TimesTransposeInto(MatrixView const &destination, ConstMatrixView const &a,
                        ConstMatrixView const &b)
{
  MultiplyInto(destination, a, b.Transposed());
}

void OuterInto(MatrixView const &destination, ConstMatrixView const &v, ConstMatrixView const &w)
{
  assert(destination.Rows() == v.Size() && destination.Cols() == w.Size());
  if (destination.Rows() != v.Size() || destination.Cols() != w.Size())
  {
    return;
  }
  for (int j = 0; j < destination.Cols(); ++j)
  {
    for (int i = 0; i < destination.Rows(); ++i)
    {
      destination(i, j) = v[i] * w[j];
    }
  }
}

DenseMatrix operator*(ConstMatrixView const &a, ConstMatrixView const &b)
{
  DenseMatrix result(a.Rows(), b.Cols());
  MultiplyInto(result, a, b);
  return result;
}

DenseMatrix TransposeTimes(ConstMatrixView const &a, ConstMatrixView const &b)
{
  DenseMatrix result(a.Cols(), b.Cols());
  TransposeTimesInto(result, a, b);
  return result;
}

DenseMatrix TimesTranspose(ConstMatrixView const &a, ConstMatrixView const &b)
{
  DenseMatrix result(a.Rows(), b.Rows());
  TimesTransposeInto(result, a, b);
  return result;
}

DenseMatrix Outer(ConstMatrixView const &v, ConstMatrixView const &w)
{
  DenseMatrix result(static_cast<int>(v.Size()), static_cast<int>(w.Size()));
  OuterInto(result, v, w);
  return result;
}

DenseMatrix Transpose(ConstMatrixView const &a)
{
  return DenseMatrix(a.Transposed());
}

Vec3 Cross(ConstMatrixView const &a, ConstMatrixView const &b)
{
  assert(a.Size() == 3 && b.Size() == 3);
  Vec3 c;
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
  return c;
}

DenseMatrix operator+(ConstMatrixView const &a, ConstMatrixView const &b)
{
  DenseMatrix result(a);
  result += b;
  return result;
}

DenseMatrix operator-(ConstMatrixView const &a, ConstMatrixView const &b)
{
  DenseMatrix result(a);
  result -= b;
  return result;
}

DenseMatrix operator-(ConstMatrixView const &a)
{
  DenseMatrix result(a);
  result.Negate();
  return result;
}

DenseMatrix operator*(ConstMatrixView const &a, double s)
{
  DenseMatrix result(a);
  result *= s;
  return result;
}

DenseMatrix operator*(double s, ConstMatrixView const &a)
{
  return a * s;
}

double Determinant3x3(ConstMatrixView const &m)
{
  return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
         m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
         m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

Mat3 Invert3x3(ConstMatrixView const &m)
{
  double const inverse = 1.0 / Determinant3x3(m);
  Mat3 r;
  // Transposed cofactors: r(i, j) = cofactor(j, i) / det.
  r(0, 0) = (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) * inverse;
  r(0, 1) = (m(0, 2) * m(2, 1) - m(0, 1) * m(2, 2)) * inverse;
  r(0, 2) = (m(0, 1) * m(1, 2) - m(0, 2) * m(1, 1)) * inverse;
  r(1, 0) = (m(1, 2) * m(2, 0) - m(1, 0) * m(2, 2)) * inverse;
  r(1, 1) = (m(0, 0) * m(2, 2) - m(0, 2) * m(2, 0)) * inverse;
  r(1, 2) = (m(0, 2) * m(1, 0) - m(0, 0) * m(1, 2)) * inverse;
  r(2, 0) = (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0)) * inverse;
  r(2, 1) = (m(0, 1) * m(2, 0) - m(0, 0) * m(2, 1)) * inverse;
  r(2, 2) = (m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0)) * inverse;
  return r;
}

Mat3 ComputeNormalizingTransform(MatrixView const &points)
{
  int const n = points.Cols();
  double mx = 0.0;
  double my = 0.0;
  for (int i = 0; i < n; ++i)
  {
    mx += points(0, i);
    my += points(1, i);
  }
  if (n > 0)
  {
    mx /= n;
    my /= n;
  }
  double d = 0.0;
  for (int i = 0; i < n; ++i)
  {
    points(0, i) -= mx;
    points(1, i) -= my;
    d += points(0, i) * points(0, i) + points(1, i) * points(1, i);
  }
  double s = 1.0;
  if (n > 0 && d > 0.0)
  {
    d /= n;
    s = std::sqrt(2.0 / d);
    for (int i = 0; i < n; ++i)
    {
      points(0, i) *= s;
      points(1, i) *= s;
    }
  }
  else
  {
    kvxWarningMacro(<< "Cannot normalise " << n << " coincident points; they are only centred.");
  }
  Mat3 t;
  t << s, 0.0, -s * mx, 0.0, s, -s * my, 0.0, 0.0, 1.0;
  return t;
}
} // namespace dense
} // namespace kvx
