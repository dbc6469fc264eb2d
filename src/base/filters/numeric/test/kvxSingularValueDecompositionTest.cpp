// The sorted dense decomposition under both conventions, and LDL^T.
#include "kvxSingularValueDecomposition.h"
#include "kvxLdltDecomposition.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace kvx::dense;

namespace
{
DenseMatrix RandomMatrix(int m, int n, unsigned seed)
{
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  DenseMatrix a(m, n);
  for (int c = 0; c < n; ++c)
  {
    for (int r = 0; r < m; ++r)
    {
      a(r, c) = dist(gen);
    }
  }
  return a;
}

double MaxAbs(ConstMatrixView const &a)
{
  double big = 0.0;
  for (int c = 0; c < a.Cols(); ++c)
  {
    for (int r = 0; r < a.Rows(); ++r)
    {
      big = std::max(big, std::fabs(a(r, c)));
    }
  }
  return big;
}

// U diag(values) V^T over the columns U has.
DenseMatrix Reconstruct(ConstMatrixView const &u, ConstMatrixView const &values,
                        ConstMatrixView const &v)
{
  DenseMatrix us(u);
  for (int k = 0; k < u.Cols(); ++k)
  {
    us.Col(k) *= values[k];
  }
  return TimesTranspose(us, v.Block(0, 0, v.Rows(), u.Cols()));
}

Mat3 Diagonal(double a, double b, double c)
{
  Mat3 m;
  m << a, 0, 0, 0, b, 0, 0, 0, c;
  return m;
}
} // namespace

TEST(SingularValueDecomposition, DiagonalValuesComeOutSorted)
{
  SingularValueDecomposition<3, 3> svd(Diagonal(1, 3, 2));
  ASSERT_TRUE(svd.Succeeded());
  EXPECT_DOUBLE_EQ(svd.Values()[0], 3.0);
  EXPECT_DOUBLE_EQ(svd.Values()[1], 2.0);
  EXPECT_DOUBLE_EQ(svd.Values()[2], 1.0);
  // U and V are the same signed permutation.
  for (int r = 0; r < 3; ++r)
  {
    for (int c = 0; c < 3; ++c)
    {
      EXPECT_EQ(svd.U()(r, c), svd.V()(r, c));
      EXPECT_TRUE(std::fabs(svd.U()(r, c)) == 0.0 || std::fabs(svd.U()(r, c)) == 1.0);
    }
  }
  EXPECT_EQ(std::fabs(svd.V()(1, 0)), 1.0);
  EXPECT_EQ(std::fabs(svd.V()(2, 1)), 1.0);
  EXPECT_EQ(std::fabs(svd.V()(0, 2)), 1.0);
}

TEST(SingularValueDecomposition, ZeroValueFlipsItsColumnUnderTheDefaultConvention)
{
  SingularValueDecomposition<3, 3> svd(Diagonal(2, 5, 0));
  EXPECT_EQ(svd.Values()[0], 5.0);
  EXPECT_EQ(svd.Values()[1], 2.0);
  EXPECT_EQ(svd.Values()[2], 0.0);
  EXPECT_EQ(svd.V()(2, 2), -1.0);
  EXPECT_EQ(svd.U()(2, 2), 1.0);

  SingularValueDecomposition<3, 3, SvdConvention::FlipNegative> other(Diagonal(2, 5, 0));
  EXPECT_EQ(other.Values()[2], 0.0);
  EXPECT_EQ(other.V()(2, 2), 1.0);
  EXPECT_EQ(other.U()(2, 2), 1.0);
  // Both still reproduce the matrix.
  EXPECT_LE(MaxAbs(Reconstruct(svd.U(), svd.Values(), svd.V()) - Diagonal(2, 5, 0)), 1e-15);
  EXPECT_LE(MaxAbs(Reconstruct(other.U(), other.Values(), other.V()) - Diagonal(2, 5, 0)), 1e-15);
}

TEST(SingularValueDecomposition, RankDeficientMatrixSortsZeroLast)
{
  // Two equal columns: rank 2.
  Matrix<Dynamic, 3> a(4, 3);
  a << 1, 2, 1, 0, 1, 0, 3, -1, 3, 2, 2, 2;
  for (auto convention : {0, 1})
  {
    DenseMatrix values;
    DenseMatrix v;
    if (convention == 0)
    {
      SingularValueDecomposition<Dynamic, 3> svd(a);
      values = svd.Values();
      v = svd.V();
    }
    else
    {
      SingularValueDecomposition<Dynamic, 3, SvdConvention::FlipNegative> svd(a);
      values = svd.Values();
      v = svd.V();
    }
    EXPECT_GT(values[0], values[1]);
    EXPECT_GT(values[1], 1e-3);
    EXPECT_NEAR(values[2], 0.0, 1e-14);
    // The null vector is +-(1, 0, -1)/sqrt 2.
    EXPECT_NEAR(std::fabs(v(0, 2)), std::sqrt(0.5), 1e-14);
    EXPECT_NEAR(v(0, 2) + v(2, 2), 0.0, 1e-14);
    EXPECT_NEAR(v(1, 2), 0.0, 1e-14);
  }
}

TEST(SingularValueDecomposition, SortingTheOutputChangesNothing)
{
  DenseMatrix a = RandomMatrix(7, 4, 3u);
  SingularValueDecomposition<Dynamic, Dynamic> svd(a);
  SingularValueDecomposition<Dynamic, Dynamic> sorted(svd);
  SortSingularValues(sorted);
  EXPECT_EQ(MaxAbs(sorted.U() - svd.U()), 0.0);
  EXPECT_EQ(MaxAbs(sorted.V() - svd.V()), 0.0);
  EXPECT_EQ(MaxAbs(sorted.Values() - svd.Values()), 0.0);
}

TEST(SortSingularValues, OrdersAndKeepsEqualValuesInPlace)
{
  SingularValueDecomposition<3, 3> svd(Diagonal(1, 2, 3));
  svd.Values() << 1, 2, 2;
  svd.U() = Mat3::Identity();
  svd.V() = Mat3::Identity();
  SortSingularValues(svd);
  EXPECT_EQ(svd.Values()[0], 2.0);
  EXPECT_EQ(svd.Values()[1], 2.0);
  EXPECT_EQ(svd.Values()[2], 1.0);
  // The first of the equal values moved to the front, the second behind it.
  EXPECT_EQ(svd.V()(1, 0), 1.0);
  EXPECT_EQ(svd.V()(2, 1), 1.0);
  EXPECT_EQ(svd.V()(0, 2), 1.0);
}

TEST(SingularValueDecomposition, ReconstructsRandomMatricesOfManyShapes)
{
  struct Case
  {
    int m, n;
  };
  for (Case c : {Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 3}, Case{12, 9}, Case{50, 3},
                 Case{200, 9}, Case{8, 9}, Case{3, 7}, Case{9, 200}})
  {
    DenseMatrix const a = RandomMatrix(c.m, c.n, 7u + 13u * c.m + c.n);
    double const scale = MaxAbs(a);
    SingularValueDecomposition<Dynamic, Dynamic> svd(a);
    ASSERT_TRUE(svd.Succeeded()) << c.m << "x" << c.n;
    EXPECT_EQ(svd.U().Cols(), c.n);
    EXPECT_LE(MaxAbs(Reconstruct(svd.U(), svd.Values(), svd.V()) - a), 1e-12 * scale)
        << c.m << "x" << c.n;
    SingularValueDecomposition<Dynamic, Dynamic, SvdConvention::FlipNegative> other(a);
    ASSERT_TRUE(other.Succeeded());
    EXPECT_EQ(other.U().Cols(), std::min(c.m, c.n));
    EXPECT_LE(MaxAbs(Reconstruct(other.U(), other.Values(), other.V()) - a), 1e-12 * scale)
        << c.m << "x" << c.n;
    for (int k = 0; k + 1 < c.n; ++k)
    {
      EXPECT_GE(svd.Values()[k], svd.Values()[k + 1]);
      EXPECT_GE(other.Values()[k], other.Values()[k + 1]);
    }
    // V is orthogonal.
    DenseMatrix vtv = TransposeTimes(svd.V(), svd.V());
    EXPECT_LE(MaxAbs(vtv - DenseMatrix::Identity(c.n)), 1e-12) << c.m << "x" << c.n;
    // U has orthonormal columns where they exist.
    int const k = std::min(c.m, c.n);
    DenseMatrix utu = TransposeTimes(other.U(), other.U());
    EXPECT_LE(MaxAbs(utu - DenseMatrix::Identity(k)), 1e-12) << c.m << "x" << c.n;
  }
}

TEST(SingularValueDecomposition, WideMatrixGivesNullSpaceInLastColumnOfV)
{
  DenseMatrix const a = RandomMatrix(8, 9, 99u);
  SingularValueDecomposition<Dynamic, 9, SvdConvention::FlipNegative> svd(a);
  ASSERT_EQ(svd.Values().Rows(), 9);
  ASSERT_EQ(svd.V().Rows(), 9);
  EXPECT_NEAR(svd.Values()[8], 0.0, 1e-14);
  DenseMatrix residual = a * svd.V().Col(8);
  EXPECT_LE(MaxAbs(residual), 1e-14);
}

TEST(SingularValueDecomposition, FixedSizesAgreeWithDynamic)
{
  DenseMatrix const a = RandomMatrix(3, 3, 42u);
  Mat3 fixedInput(a);
  SingularValueDecomposition<3, 3> fixed(fixedInput);
  DenseSvd dynamic(a);
  EXPECT_LE(MaxAbs(fixed.Values() - dynamic.Values()), 0.0);
  EXPECT_LE(MaxAbs(fixed.V() - dynamic.V()), 0.0);
}

TEST(SingularValueDecomposition, NegativeDeterminantKeepsValuesNonNegative)
{
  Mat3 m;
  m << 0, 1, 0, 1, 0, 0, 0, 0, 2; // a reflection, determinant -2
  SingularValueDecomposition<3, 3, SvdConvention::FlipNegative> svd(m);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_GE(svd.Values()[i], 0.0);
  }
  EXPECT_NEAR(Determinant3x3(svd.U()) * Determinant3x3(svd.V()), -1.0, 1e-14);
}

TEST(SingularValueDecomposition, NotANumberEndsWithAnErrorInsteadOfHanging)
{
  kvx::testing::LogCapture log;
  DenseMatrix a = RandomMatrix(20, 9, 5u);
  a(3, 4) = std::numeric_limits<double>::quiet_NaN();
  SingularValueDecomposition<Dynamic, 9> svd(a);
  EXPECT_FALSE(svd.Succeeded());
  EXPECT_TRUE(log.Contains("ERROR:"));
  Mat3 m = Diagonal(1, std::numeric_limits<double>::infinity(), 2);
  m(0, 1) = 1.0;
  SingularValueDecomposition<3, 3> fixed(m);
  EXPECT_FALSE(fixed.Succeeded());
}

TEST(LdltDecomposition, TwoByTwoFactorsAndSolve)
{
  Matrix<2, 2> a;
  a << 4, 2, 2, 3;
  LdltDecomposition<2> ldlt(a);
  ASSERT_TRUE(ldlt.IsPositiveDefinite());
  EXPECT_EQ(ldlt.D(0), 4.0);
  EXPECT_EQ(ldlt.D(1), 2.0);
  EXPECT_EQ(ldlt.L(1, 0), 0.5);
  Vec2 b;
  b << 2, 1;
  Vec2 x;
  ASSERT_TRUE(ldlt.Solve(b, x));
  EXPECT_DOUBLE_EQ(x[0], 0.5);
  EXPECT_DOUBLE_EQ(x[1], 0.0);
}

TEST(LdltDecomposition, SmallPivotIsNotPositiveDefiniteAndSolvesNothing)
{
  Matrix<2, 2> a;
  a << 1, 1, 1, 1 + 1e-7; // second pivot 1e-7
  LdltDecomposition<2> ldlt(a);
  EXPECT_FALSE(ldlt.IsPositiveDefinite());
  Vec2 b;
  b << 1, 1;
  Vec2 x;
  x << 9, 9;
  EXPECT_FALSE(ldlt.Solve(b, x));
  EXPECT_EQ(x[0], 9.0);
  Matrix<2, 2> zeroFirst;
  zeroFirst << 0, 1, 1, 2;
  EXPECT_FALSE(LdltDecomposition<2>(zeroFirst).IsPositiveDefinite());
}

TEST(LdltDecomposition, NormalEquationsOfRandomSystem)
{
  Matrix<Dynamic, 8> a(RandomMatrix(40, 8, 17u));
  DenseVector truth(8);
  for (int i = 0; i < 8; ++i)
  {
    truth[i] = 0.25 * i - 1.0;
  }
  DenseVector b = a * truth;
  Mat8 ata = TransposeTimes(a, a);
  Vec8 atb(TransposeTimes(DenseMatrix(a), b));
  LdltDecomposition<8> ldlt(ata);
  Vec8 h;
  ASSERT_TRUE(ldlt.Solve(atb, h));
  for (int i = 0; i < 8; ++i)
  {
    EXPECT_NEAR(h[i], truth[i], 1e-12);
  }
}
