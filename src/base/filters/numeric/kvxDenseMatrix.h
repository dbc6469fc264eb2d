// Dense matrices of doubles for calculations that go beyond kvx::Matrix3x3:
// the plane and homography fits, the hinge fits of articulated screens and
// the camera-to-camera estimation. Values live inside one calculation and
// never cross a library boundary.
//
// Matrix<R, C> stores its elements column by column (element (r, c) at
// c * rows + r). Sizes known to the code are template arguments and live in
// place (Mat3, Mat34, Vec3, ...); Dynamic sizes are allocated on the heap,
// aligned to 16 bytes, and a failed allocation throws std::bad_alloc. Blocks,
// rows, columns, segments and transposes are views (MatrixView,
// ConstMatrixView) into a matrix and stand wherever a matrix of their size
// can. Products of fixed-size matrices are fixed-size; anything involving a
// view or a dynamic size gives a DenseMatrix (or the dynamic form).
//
//   kvx::dense::Mat34 p;
//   p << 1, 0, 0, 0,
//        0, 1, 0, 0,
//        0, 0, 1, 5;                        // row by row
//   kvx::dense::Matrix<kvx::dense::Dynamic, 8> a(2 * n, 8);
//   kvx::dense::Mat8 ata = kvx::dense::TransposeTimes(a, a);   // no heap
//   kvx::dense::Vec3 c = kvx::dense::Cross(u, v);
//
// The decompositions are in kvxSingularValueDecomposition.h and
// kvxLdltDecomposition.h.
#ifndef kvxDenseMatrix_h
#define kvxDenseMatrix_h

#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <utility>

namespace kvx
{
namespace dense
{
inline constexpr int Dynamic = -1;

// sqrt(a^2 + b^2) as m * sqrt(1 + (n/m)^2), m the larger and n the smaller
// magnitude, so that no square overflows; 0 for (0, 0).
double SafeHypot(double a, double b);

class MatrixView;
class CommaInitializer;

// A read-only rectangular window into matrix storage: element (r, c) is
// data[r * rowStride + c * colStride].
class ConstMatrixView
{
public:
  ConstMatrixView() = default;
  ConstMatrixView(double const *data, int rows, int cols, long rowStride, long colStride)
      : m_Data(data), m_Rows(rows), m_Cols(cols), m_RowStride(rowStride), m_ColStride(colStride)
  {
  }

  int Rows() const { return m_Rows; }
  int Cols() const { return m_Cols; }
  long Size() const { return static_cast<long>(m_Rows) * m_Cols; }
  double const *Data() const { return m_Data; }
  long RowStride() const { return m_RowStride; }
  long ColStride() const { return m_ColStride; }

  double operator()(int r, int c) const { return m_Data[r * m_RowStride + c * m_ColStride]; }
  // Element i in column order (the i-th element of a row or column vector).
  double operator[](long i) const { return m_Data[this->Offset(i)]; }

  ConstMatrixView Block(int r, int c, int rows, int cols) const
  {
    assert(r >= 0 && c >= 0 && r + rows <= m_Rows && c + cols <= m_Cols);
    return ConstMatrixView(m_Data + r * m_RowStride + c * m_ColStride, rows, cols, m_RowStride,
                           m_ColStride);
  }
  ConstMatrixView Col(int c) const { return this->Block(0, c, m_Rows, 1); }
  ConstMatrixView Row(int r) const { return this->Block(r, 0, 1, m_Cols); }
  // n consecutive elements of a row or column vector from `start`.
  ConstMatrixView Segment(int start, int n) const
  {
    return m_Cols == 1 ? this->Block(start, 0, n, 1) : this->Block(0, start, 1, n);
  }
  // The transpose, sharing the elements.
  ConstMatrixView Transposed() const
  {
    return ConstMatrixView(m_Data, m_Cols, m_Rows, m_ColStride, m_RowStride);
  }

protected:
  long Offset(long i) const
  {
    if (m_Cols == 1)
    {
      return i * m_RowStride;
    }
    if (m_Rows == 1)
    {
      return i * m_ColStride;
    }
    return (i % m_Rows) * m_RowStride + (i / m_Rows) * m_ColStride;
  }

  double const *m_Data = nullptr;
  int m_Rows = 0;
  int m_Cols = 0;
  long m_RowStride = 1;
  long m_ColStride = 0;
};

// A writable window. Assigning to a view copies elements into it (sizes must
// agree); the view itself is never re-pointed by assignment.
class MatrixView : public ConstMatrixView
{
public:
  MatrixView() = default;
  MatrixView(double *data, int rows, int cols, long rowStride, long colStride)
      : ConstMatrixView(data, rows, cols, rowStride, colStride)
  {
  }
  MatrixView(MatrixView const &) = default;

  MatrixView &operator=(MatrixView const &other)
  {
    this->Assign(other);
    return *this;
  }
  MatrixView &operator=(ConstMatrixView const &other)
  {
    this->Assign(other);
    return *this;
  }

  double *Data() const { return const_cast<double *>(m_Data); }
  double &operator()(int r, int c) const { return this->Data()[r * m_RowStride + c * m_ColStride]; }
  double &operator[](long i) const { return this->Data()[this->Offset(i)]; }

  MatrixView Block(int r, int c, int rows, int cols) const
  {
    assert(r >= 0 && c >= 0 && r + rows <= m_Rows && c + cols <= m_Cols);
    return MatrixView(this->Data() + r * m_RowStride + c * m_ColStride, rows, cols, m_RowStride,
                      m_ColStride);
  }
  MatrixView Col(int c) const { return this->Block(0, c, m_Rows, 1); }
  MatrixView Row(int r) const { return this->Block(r, 0, 1, m_Cols); }
  MatrixView Segment(int start, int n) const
  {
    return m_Cols == 1 ? this->Block(start, 0, n, 1) : this->Block(0, start, 1, n);
  }
  MatrixView Transposed() const
  {
    return MatrixView(this->Data(), m_Cols, m_Rows, m_ColStride, m_RowStride);
  }

  // Element operations: a view is a window, so these change the elements of
  // a const view too.
  MatrixView const &Assign(ConstMatrixView const &other) const;
  MatrixView const &SetConstant(double value) const;
  MatrixView const &SetZero() const { return this->SetConstant(0.0); }
  // Ones on the diagonal, zeros elsewhere (any shape).
  MatrixView const &SetIdentity() const;
  MatrixView const &AddScalar(double value) const;
  MatrixView const &Negate() const;
  MatrixView const &operator*=(double s) const;
  MatrixView const &operator+=(ConstMatrixView const &other) const;
  MatrixView const &operator-=(ConstMatrixView const &other) const;

  // Fills the view row by row from scalars and blocks: `v << 1, 2, 3;`.
  CommaInitializer operator<<(double value) const;
  CommaInitializer operator<<(ConstMatrixView const &block) const;
};

// Fills a target row by row: each item is a scalar or a block (a matrix, a
// transpose, an identity, a constant row, a negated vector, ...); a row of
// items is finished when its columns are full and filling goes on at the
// start of the next row of blocks. Items that do not fit are ignored.
class CommaInitializer
{
public:
  explicit CommaInitializer(MatrixView const &target) : m_Target(target) {}
  CommaInitializer &operator,(double value);
  CommaInitializer &operator,(ConstMatrixView const &block);

private:
  MatrixView m_Target;
  int m_Row = 0;
  int m_Col = 0;
  int m_BlockRows = 0;
};

namespace detail
{
// 16-byte aligned blocks of doubles; a failure throws std::bad_alloc.
double *AllocateAligned(long count);
void FreeAligned(double *block);

template <int R, int C, bool Fixed = (R != Dynamic && C != Dynamic)> class Storage;

template <int R, int C> class Storage<R, C, true>
{
public:
  Storage() = default;
  Storage(int rows, int cols)
  {
    assert(rows == R && cols == C);
    (void)rows;
    (void)cols;
  }
  int Rows() const { return R; }
  int Cols() const { return C; }
  double *Data() { return m_Data; }
  double const *Data() const { return m_Data; }
  void Resize(int rows, int cols)
  {
    assert(rows == R && cols == C);
    (void)rows;
    (void)cols;
  }
  void Swap(Storage &other) noexcept
  {
    for (int i = 0; i < R * C; ++i)
    {
      std::swap(m_Data[i], other.m_Data[i]);
    }
  }

private:
  alignas(16) double m_Data[R * C] = {};
};

template <int R, int C> class Storage<R, C, false>
{
public:
  Storage() = default;
  Storage(int rows, int cols) { this->Resize(rows, cols); }
  Storage(Storage const &) = delete;
  ~Storage() { FreeAligned(m_Data); }
  int Rows() const { return m_Rows; }
  int Cols() const { return m_Cols; }
  double *Data() { return m_Data; }
  double const *Data() const { return m_Data; }
  // Same element count: the block is kept; else freed and made anew.
  void Resize(int rows, int cols)
  {
    assert(R == Dynamic || rows == R);
    assert(C == Dynamic || cols == C);
    rows = rows > 0 ? rows : 0;
    cols = cols > 0 ? cols : 0;
    long const count = static_cast<long>(rows) * cols;
    if (count != static_cast<long>(m_Rows) * m_Cols || (count > 0 && !m_Data))
    {
      double *block = count > 0 ? AllocateAligned(count) : nullptr;
      FreeAligned(m_Data);
      m_Data = block;
    }
    m_Rows = rows;
    m_Cols = cols;
  }
  void Swap(Storage &other) noexcept
  {
    std::swap(m_Data, other.m_Data);
    std::swap(m_Rows, other.m_Rows);
    std::swap(m_Cols, other.m_Cols);
  }

private:
  double *m_Data = nullptr;
  int m_Rows = R == Dynamic ? 0 : R;
  int m_Cols = C == Dynamic ? 0 : C;
};
} // namespace detail

// An owning matrix. Fixed sizes start as zeros; a dynamic one made with its
// sizes starts as zeros too, a default one is empty (its fixed dimension
// kept).
template <int R, int C> class Matrix
{
public:
  static constexpr int RowsAtCompileTime = R;
  static constexpr int ColsAtCompileTime = C;
  static constexpr bool IsFixedSize = R != Dynamic && C != Dynamic;

  Matrix() = default;
  Matrix(int rows, int cols) : m_Storage(rows, cols) { this->View().SetZero(); }
  // A column vector of dynamic length.
  explicit Matrix(int n) requires(C == 1 && R == Dynamic) : Matrix(n, 1) {}
  Matrix(ConstMatrixView const &other) { this->Assign(other); }
  Matrix(Matrix const &other) : Matrix(other.View()) {}
  Matrix(Matrix &&other) noexcept { m_Storage.Swap(other.m_Storage); }
  Matrix &operator=(Matrix const &other)
  {
    if (this != &other)
    {
      this->Assign(other.View());
    }
    return *this;
  }
  Matrix &operator=(Matrix &&other) noexcept
  {
    m_Storage.Swap(other.m_Storage);
    return *this;
  }
  Matrix &operator=(ConstMatrixView const &other) { return this->Assign(other); }
  template <int R2, int C2> Matrix &operator=(Matrix<R2, C2> const &other)
  {
    return this->Assign(other.View());
  }
  // Takes a matrix of another compile-time shape whose sizes agree (a fixed
  // result into a dynamic matrix and back).
  template <int R2, int C2> Matrix(Matrix<R2, C2> const &other) { this->Assign(other.View()); }

  static Matrix Zero() requires IsFixedSize { return Matrix(); }
  static Matrix Zero(int rows, int cols) { return Matrix(rows, cols); }
  static Matrix Identity() requires IsFixedSize
  {
    Matrix m;
    m.View().SetIdentity();
    return m;
  }
  static Matrix Identity(int rows, int cols)
  {
    Matrix m(rows, cols);
    m.View().SetIdentity();
    return m;
  }
  static Matrix Identity(int n) { return Identity(n, n); }
  static Matrix Constant(double value) requires IsFixedSize
  {
    Matrix m;
    m.View().SetConstant(value);
    return m;
  }
  static Matrix Constant(int rows, int cols, double value)
  {
    Matrix m(rows, cols);
    m.View().SetConstant(value);
    return m;
  }

  int Rows() const { return m_Storage.Rows(); }
  int Cols() const { return m_Storage.Cols(); }
  long Size() const { return static_cast<long>(this->Rows()) * this->Cols(); }
  double *Data() { return m_Storage.Data(); }
  double const *Data() const { return m_Storage.Data(); }

  // New sizes; the same element count keeps the block, another count makes a
  // new one whose contents are unspecified.
  void Resize(int rows, int cols) { m_Storage.Resize(rows, cols); }
  void Resize(int n) requires(C == 1 || R == 1)
  {
    C == 1 ? m_Storage.Resize(n, 1) : m_Storage.Resize(1, n);
  }

  double &operator()(int r, int c) { return this->Data()[c * this->Rows() + r]; }
  double operator()(int r, int c) const { return this->Data()[c * this->Rows() + r]; }
  double &operator[](long i) { return this->Data()[i]; }
  double operator[](long i) const { return this->Data()[i]; }

  MatrixView View()
  {
    return MatrixView(this->Data(), this->Rows(), this->Cols(), 1, this->Rows());
  }
  ConstMatrixView View() const
  {
    return ConstMatrixView(this->Data(), this->Rows(), this->Cols(), 1, this->Rows());
  }
  operator MatrixView() { return this->View(); }
  operator ConstMatrixView() const { return this->View(); }

  MatrixView Block(int r, int c, int rows, int cols)
  {
    return this->View().Block(r, c, rows, cols);
  }
  ConstMatrixView Block(int r, int c, int rows, int cols) const
  {
    return this->View().Block(r, c, rows, cols);
  }
  MatrixView Col(int c) { return this->View().Col(c); }
  ConstMatrixView Col(int c) const { return this->View().Col(c); }
  MatrixView Row(int r) { return this->View().Row(r); }
  ConstMatrixView Row(int r) const { return this->View().Row(r); }
  MatrixView Segment(int start, int n) { return this->View().Segment(start, n); }
  ConstMatrixView Segment(int start, int n) const { return this->View().Segment(start, n); }
  ConstMatrixView Transposed() const { return this->View().Transposed(); }

  Matrix &SetZero()
  {
    this->View().SetZero();
    return *this;
  }
  Matrix &SetConstant(double value)
  {
    this->View().SetConstant(value);
    return *this;
  }
  Matrix &SetIdentity()
  {
    this->View().SetIdentity();
    return *this;
  }
  Matrix &AddScalar(double value)
  {
    this->View().AddScalar(value);
    return *this;
  }
  Matrix &Negate()
  {
    this->View().Negate();
    return *this;
  }
  Matrix &operator*=(double s)
  {
    this->View() *= s;
    return *this;
  }
  Matrix &operator+=(ConstMatrixView const &other)
  {
    this->View() += other;
    return *this;
  }
  Matrix &operator-=(ConstMatrixView const &other)
  {
    this->View() -= other;
    return *this;
  }

  CommaInitializer operator<<(double value) { return this->View() << value; }
  CommaInitializer operator<<(ConstMatrixView const &block) { return this->View() << block; }

private:
  Matrix &Assign(ConstMatrixView const &other)
  {
    m_Storage.Resize(other.Rows(), other.Cols());
    this->View().Assign(other);
    return *this;
  }

  detail::Storage<R, C> m_Storage;
};

using DenseMatrix = Matrix<Dynamic, Dynamic>;
using DenseVector = Matrix<Dynamic, 1>;
template <int N> using Vec = Matrix<N, 1>;
using Vec2 = Matrix<2, 1>;
using Vec3 = Matrix<3, 1>;
using Vec4 = Matrix<4, 1>;
using Vec8 = Matrix<8, 1>;
using Mat3 = Matrix<3, 3>;
using Mat4 = Matrix<4, 4>;
using Mat34 = Matrix<3, 4>;
using Mat8 = Matrix<8, 8>;

// Reductions.
double DenseSum(ConstMatrixView const &a);
double DenseDot(ConstMatrixView const &a, ConstMatrixView const &b);
double DenseSquaredNorm(ConstMatrixView const &a);

// Element-wise basics on views of equal size.
void DenseCopy(MatrixView const &destination, ConstMatrixView const &source);
// destination = a * s + b.
void DenseAssignScaledSum(MatrixView const &destination, ConstMatrixView const &a, double s,
                          ConstMatrixView const &b);
// Exchanges the contents of two views of equal size.
void DenseSwap(MatrixView const &a, MatrixView const &b);

// Products into a destination of the right size that shares no element with
// the operands; they allocate nothing.
void MultiplyInto(MatrixView const &destination, ConstMatrixView const &a,
                  ConstMatrixView const &b);
// destination = a^T b (a^T a and a^T v alike).
void TransposeTimesInto(MatrixView const &destination, ConstMatrixView const &a,
                        ConstMatrixView const &b);
// destination = a b^T.
void TimesTransposeInto(MatrixView const &destination, ConstMatrixView const &a,
                        ConstMatrixView const &b);
// destination = v w^T: column j is v * w_j.
void OuterInto(MatrixView const &destination, ConstMatrixView const &v, ConstMatrixView const &w);

// Products of owning matrices: fixed sizes give fixed-size results.
template <int R1, int C1, int R2, int C2>
Matrix<R1, C2> operator*(Matrix<R1, C1> const &a, Matrix<R2, C2> const &b)
{
  static_assert(C1 == Dynamic || R2 == Dynamic || C1 == R2, "inner sizes differ");
  Matrix<R1, C2> result(a.Rows(), b.Cols());
  MultiplyInto(result.View(), a.View(), b.View());
  return result;
}
template <int R1, int C1, int R2, int C2>
Matrix<C1, C2> TransposeTimes(Matrix<R1, C1> const &a, Matrix<R2, C2> const &b)
{
  static_assert(R1 == Dynamic || R2 == Dynamic || R1 == R2, "row counts differ");
  Matrix<C1, C2> result(a.Cols(), b.Cols());
  TransposeTimesInto(result.View(), a.View(), b.View());
  return result;
}
template <int R1, int C1, int R2, int C2>
Matrix<R1, R2> TimesTranspose(Matrix<R1, C1> const &a, Matrix<R2, C2> const &b)
{
  static_assert(C1 == Dynamic || C2 == Dynamic || C1 == C2, "column counts differ");
  Matrix<R1, R2> result(a.Rows(), b.Rows());
  TimesTransposeInto(result.View(), a.View(), b.View());
  return result;
}
template <int R1, int R2> Matrix<R1, R2> Outer(Matrix<R1, 1> const &v, Matrix<R2, 1> const &w)
{
  Matrix<R1, R2> result(v.Rows(), w.Rows());
  OuterInto(result.View(), v.View(), w.View());
  return result;
}
// The transposed copy.
template <int R, int C> Matrix<C, R> Transpose(Matrix<R, C> const &a)
{
  return Matrix<C, R>(a.View().Transposed());
}

// The same on views (blocks, rows, transposes): the results are dynamic.
DenseMatrix operator*(ConstMatrixView const &a, ConstMatrixView const &b);
DenseMatrix TransposeTimes(ConstMatrixView const &a, ConstMatrixView const &b);
DenseMatrix TimesTranspose(ConstMatrixView const &a, ConstMatrixView const &b);
DenseMatrix Outer(ConstMatrixView const &v, ConstMatrixView const &w);
DenseMatrix Transpose(ConstMatrixView const &a);

// The cross product of two 3-vectors.
Vec3 Cross(ConstMatrixView const &a, ConstMatrixView const &b);

// Element-wise arithmetic with a new result of the left operand's type.
template <int R, int C> Matrix<R, C> operator+(Matrix<R, C> a, ConstMatrixView const &b)
{
  a += b;
  return a;
}
template <int R, int C> Matrix<R, C> operator-(Matrix<R, C> a, ConstMatrixView const &b)
{
  a -= b;
  return a;
}
template <int R, int C> Matrix<R, C> operator-(Matrix<R, C> a)
{
  a.Negate();
  return a;
}
template <int R, int C> Matrix<R, C> operator*(Matrix<R, C> a, double s)
{
  a *= s;
  return a;
}
template <int R, int C> Matrix<R, C> operator*(double s, Matrix<R, C> a)
{
  a *= s;
  return a;
}
DenseMatrix operator+(ConstMatrixView const &a, ConstMatrixView const &b);
DenseMatrix operator-(ConstMatrixView const &a, ConstMatrixView const &b);
DenseMatrix operator-(ConstMatrixView const &a);
DenseMatrix operator*(ConstMatrixView const &a, double s);
DenseMatrix operator*(double s, ConstMatrixView const &a);

// 3 x 3 helpers of the camera-pair estimation.
// Cofactor expansion along the first row.
double Determinant3x3(ConstMatrixView const &m);
// The transposed cofactor matrix times 1 / determinant; a singular matrix
// gives infinite or not-a-number entries.
Mat3 Invert3x3(ConstMatrixView const &m);
// Normalises a 3 x N set of homogeneous 2-D points (columns (x, y, 1)) in
// place: the centroid moves to the origin and x, y are scaled by
// s = sqrt(2 / mean(x^2 + y^2)), so that the mean squared distance from the
// origin is 2. Returns T = [[s, 0, -s mx], [0, s, -s my], [0, 0, 1]], the
// transform taking the old points to the new. Points that all coincide (or
// none) cannot be scaled: they are only centred, s is 1, and a warning is
// logged.
Mat3 ComputeNormalizingTransform(MatrixView const &points);
} // namespace dense
} // namespace kvx

#endif
