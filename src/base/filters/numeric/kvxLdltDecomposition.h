// The square-root-free Cholesky decomposition A = L D L^T of a symmetric
// matrix and the solve of A x = b with it, for the small normal equations of
// the plane and homography fits. L (unit lower triangular, below the
// diagonal) and D (on the diagonal) share one square matrix.
//
//   kvx::dense::LdltDecomposition<8> ldlt(ata);
//   kvx::dense::Vec8 h;
//   if (!ldlt.Solve(atb, h)) { ... not positive definite ... }
#ifndef kvxLdltDecomposition_h
#define kvxLdltDecomposition_h

#include "kvxDenseMatrix.h"

namespace kvx
{
namespace dense
{
namespace detail
{
// Factors the symmetric a (only its diagonal and upper triangle are read)
// into f; false when a pivot is below sqrt(1e-11) (or not a number), which
// stops the decomposition.
bool LdltFactor(MatrixView const &f, ConstMatrixView const &a);
// x = A^-1 b from the factors; x may be b itself.
void LdltSolve(ConstMatrixView const &f, ConstMatrixView const &b, MatrixView const &x);
} // namespace detail

template <int N> class LdltDecomposition
{
public:
  LdltDecomposition() = default;
  explicit LdltDecomposition(ConstMatrixView const &a) { this->Compute(a); }

  bool Compute(ConstMatrixView const &a)
  {
    m_Factors.Resize(a.Rows(), a.Rows());
    m_PositiveDefinite = detail::LdltFactor(m_Factors.View(), a);
    return m_PositiveDefinite;
  }

  bool IsPositiveDefinite() const { return m_PositiveDefinite; }
  // L below the diagonal, D on it.
  Matrix<N, N> const &GetFactors() const { return m_Factors; }
  double D(int j) const { return m_Factors(j, j); }
  double L(int i, int j) const { return i == j ? 1.0 : (i > j ? m_Factors(i, j) : 0.0); }

  // Solves A x = b; false, and x untouched, when A was not positive definite.
  bool Solve(ConstMatrixView const &b, MatrixView const &x) const
  {
    if (!m_PositiveDefinite)
    {
      return false;
    }
    detail::LdltSolve(m_Factors.View(), b, x);
    return true;
  }

private:
  Matrix<N, N> m_Factors;
  bool m_PositiveDefinite = false;
};
} // namespace dense
} // namespace kvx

#endif
