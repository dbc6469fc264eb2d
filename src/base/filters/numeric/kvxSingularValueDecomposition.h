// The singular value decomposition of the dense matrices, with its values in
// decreasing order: A (m x n) = U diag(values) V^T, column i of U and of V the
// left and right singular vectors of value i (Golub-Kahan-Reinsch, in the
// form of LINPACK's dsvdc). Fixed sizes keep everything in place, the 3 x 3
// decomposition included, and allocate nothing.
//
//   kvx::dense::SingularValueDecomposition<kvx::dense::Dynamic, 9> svd(a);
//   if (svd.Succeeded())
//     nullVector = svd.V().Col(8);           // right vector of the smallest value
//
// Two conventions serve two families of callers:
// - FlipNonPositive (the default): a converged value <= 0 becomes its
//   magnitude and negates its column of V, 0 included; U always has n
//   columns (those past the row count are 0 when m < n).
// - FlipNegative: only a negative value negates its column of V; U has
//   min(m, n) columns. The camera-pair estimation uses this one.
// A value that has not converged after 30 QR sweeps (not-a-number input)
// ends the decomposition with a non-zero status and an error line.
#ifndef kvxSingularValueDecomposition_h
#define kvxSingularValueDecomposition_h

#include "kvxDenseMatrix.h"

namespace kvx
{
namespace dense
{
enum class SvdConvention
{
  FlipNonPositive,
  FlipNegative
};

namespace detail
{
// The decomposition proper. a: the m x n input, overwritten; u: m x (n or
// min(m, n)); values: n; v: n x n; e: n and work: m scratch elements. All
// views are column-major with unit row stride. Returns 0 or KVX_FAILURE.
int ComputeSvd(MatrixView const &a, MatrixView const &u, MatrixView const &values,
               MatrixView const &v, double *e, double *work, SvdConvention convention);
// Selection sort of the values into decreasing order, columns of U (while
// both exist) and of V moving with them; equal values keep their order.
void SortSvd(MatrixView const &u, MatrixView const &values, MatrixView const &v);

constexpr int UColumns(int r, int c, SvdConvention convention)
{
  if (convention == SvdConvention::FlipNonPositive)
  {
    return c;
  }
  if (r == Dynamic || c == Dynamic)
  {
    return Dynamic;
  }
  return r < c ? r : c;
}
} // namespace detail

template <int R, int C, SvdConvention Convention = SvdConvention::FlipNonPositive>
class SingularValueDecomposition
{
public:
  using UMatrix = Matrix<R, detail::UColumns(R, C, Convention)>;
  using ValuesVector = Matrix<C, 1>;
  using VMatrix = Matrix<C, C>;

  SingularValueDecomposition() = default;
  explicit SingularValueDecomposition(ConstMatrixView const &a) { this->Compute(a); }

  // Decomposes a (storage is kept when the sizes repeat); 0 or KVX_FAILURE.
  int Compute(ConstMatrixView const &a)
  {
    int const m = a.Rows();
    int const n = a.Cols();
    int const uCols = Convention == SvdConvention::FlipNonPositive ? n : (m < n ? m : n);
    m_Work.Resize(m, n);
    m_Work.View().Assign(a);
    m_U.Resize(m, uCols);
    m_Values.Resize(n, 1);
    m_V.Resize(n, n);
    m_E.Resize(n, 1);
    m_Scratch.Resize(m, 1);
    m_Status = detail::ComputeSvd(m_Work.View(), m_U.View(), m_Values.View(), m_V.View(),
                                  m_E.Data(), m_Scratch.Data(), Convention);
    return m_Status;
  }

  UMatrix const &U() const { return m_U; }
  UMatrix &U() { return m_U; }
  ValuesVector const &Values() const { return m_Values; }
  ValuesVector &Values() { return m_Values; }
  VMatrix const &V() const { return m_V; }
  VMatrix &V() { return m_V; }

  int GetStatus() const { return m_Status; }
  bool Succeeded() const { return m_Status == 0; }

private:
  UMatrix m_U;
  ValuesVector m_Values;
  VMatrix m_V;
  Matrix<R, C> m_Work;
  Matrix<C, 1> m_E;
  Matrix<R, 1> m_Scratch;
  int m_Status = 0;
};

using DenseSvd = SingularValueDecomposition<Dynamic, Dynamic>;

// Orders a decomposition's values decreasingly with their columns of U and V;
// on a decomposition's own output it changes nothing.
template <int R, int C, SvdConvention Convention>
void SortSingularValues(SingularValueDecomposition<R, C, Convention> &svd)
{
  detail::SortSvd(svd.U().View(), svd.Values().View(), svd.V().View());
}
} // namespace dense
} // namespace kvx

#endif
