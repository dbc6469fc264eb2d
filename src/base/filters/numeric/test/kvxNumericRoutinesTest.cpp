// NRVec/NRMat, the numerical error routine, svdcmp and the LU routines.
#include "kvxLuDecomposition.h"
#include "kvxNRMat.h"
#include "kvxNRVec.h"
#include "kvxReportNumericalError.h"
#include "kvxSvdcmp.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
kvx::NRMat<double> RandomMatrix(int m, int n, unsigned seed)
{
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  kvx::NRMat<double> a(m, n);
  for (int i = 0; i < m; ++i)
  {
    for (int j = 0; j < n; ++j)
    {
      a[i][j] = dist(gen);
    }
  }
  return a;
}

double MaxAbs(kvx::NRMat<double> const &a)
{
  double big = 0.0;
  for (int i = 0; i < a.nrows(); ++i)
  {
    for (int j = 0; j < a.ncols(); ++j)
    {
      big = std::max(big, std::fabs(a[i][j]));
    }
  }
  return big;
}
} // namespace

TEST(NRVec, ConstructionFillCopyAndResize)
{
  kvx::NRVec<int> v(7, 4);
  ASSERT_EQ(v.size(), 4);
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(v[i], 7);
  }
  kvx::NRVec<int> copy(v);
  copy[0] = 1;
  EXPECT_EQ(v[0], 7);
  v = copy;
  EXPECT_EQ(v[0], 1);
  v.Resize(2);
  EXPECT_EQ(v.size(), 2);
  kvx::NRVec<double> empty(-3);
  EXPECT_EQ(empty.size(), 0);
}

TEST(NRMat, RowPointersIntoOneBlock)
{
  kvx::NRMat<double> a(1.5, 3, 2);
  ASSERT_EQ(a.nrows(), 3);
  ASSERT_EQ(a.ncols(), 2);
  a[2][1] = 4.0;
  EXPECT_EQ(&a[1][0], &a[0][0] + 2);
  EXPECT_EQ(a[0][0], 1.5);
  EXPECT_EQ(a[2][1], 4.0);
  kvx::NRMat<double> b(a);
  b[2][1] = 0.0;
  EXPECT_EQ(a[2][1], 4.0);
  b = a;
  EXPECT_EQ(b[2][1], 4.0);
  kvx::NRMat<double> none(0, 5);
  EXPECT_EQ(none.nrows(), 0);
}

TEST(ReportNumericalError, WritesStandardErrorAndLogAndRecordsWithoutExiting)
{
  kvx::testing::LogCapture log;
  kvx::NumericalErrorWatch watch;
  EXPECT_FALSE(watch.Failed());
  ::testing::internal::CaptureStderr();
  kvx::ReportNumericalError("Singular matrix in routine ludcmp");
  std::string const err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Numerical Recipes run-time error...\nSingular matrix in routine ludcmp\n"
                 "...now exiting to system...\n");
  EXPECT_TRUE(watch.Failed());
  EXPECT_EQ(watch.GetMessage(), "Singular matrix in routine ludcmp");
  EXPECT_EQ(log.CountContaining("Singular matrix in routine ludcmp"), 1);
  EXPECT_TRUE(log.Contains("ERROR:.\\kvxReportNumericalError, "));
}

TEST(Hypotenuse, ClassicAndDegenerateValues)
{
  EXPECT_DOUBLE_EQ(kvx::Hypotenuse(3.0, 4.0), 5.0);
  EXPECT_DOUBLE_EQ(kvx::Hypotenuse(-4.0, 3.0), 5.0);
  EXPECT_EQ(kvx::Hypotenuse(0.0, 0.0), 0.0);
  EXPECT_DOUBLE_EQ(kvx::Hypotenuse(3e200, 4e200), 5e200);
}

TEST(svdcmp, DiagonalMatrixKeepsItsOrder)
{
  double const d[3] = {2.0, 7.0, 4.0};
  kvx::NRMat<double> a(0.0, 3, 3);
  for (int i = 0; i < 3; ++i)
  {
    a[i][i] = d[i];
  }
  kvx::NRVec<double> w(3);
  kvx::NRMat<double> v(3, 3);
  ASSERT_EQ(kvx::svdcmp(&a, &w, &v), 0);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_NEAR(w[i], d[i], 1e-14);
    for (int j = 0; j < 3; ++j)
    {
      double const expected = i == j ? 1.0 : 0.0;
      EXPECT_NEAR(std::fabs(a[i][j]), expected, 1e-14);
      EXPECT_NEAR(std::fabs(v[i][j]), expected, 1e-14);
      // Matching columns share their sign.
      EXPECT_NEAR(a[i][j], v[i][j], 1e-14);
    }
  }
}

TEST(svdcmp, NegativeDirectionLandsInV)
{
  kvx::NRMat<double> a(0.0, 2, 2);
  a[0][0] = 3.0;
  a[1][1] = -2.0;
  kvx::NRVec<double> w(2);
  kvx::NRMat<double> v(2, 2);
  ASSERT_EQ(kvx::svdcmp(&a, &w, &v), 0);
  EXPECT_NEAR(w[0], 3.0, 1e-14);
  EXPECT_NEAR(w[1], 2.0, 1e-14);
  // U column 1 keeps the direction of the row, V carries the sign.
  EXPECT_NEAR(a[1][1] * v[1][1], -1.0, 1e-14);
}

TEST(svdcmp, ReconstructsRandomMatrices)
{
  struct Case
  {
    int m, n;
  };
  for (Case c :
       {Case{1, 1}, Case{3, 3}, Case{12, 12}, Case{200, 9}, Case{9, 200}, Case{8, 9}, Case{5, 2}})
  {
    kvx::NRMat<double> const original = RandomMatrix(c.m, c.n, 11u + c.m * 7u + c.n);
    kvx::NRMat<double> u(original);
    kvx::NRVec<double> w(c.n);
    kvx::NRMat<double> v(c.n, c.n);
    ASSERT_EQ(kvx::svdcmp(&u, &w, &v), 0) << c.m << "x" << c.n;
    kvx::NRMat<double> diff(c.m, c.n);
    for (int i = 0; i < c.m; ++i)
    {
      for (int j = 0; j < c.n; ++j)
      {
        double sum = 0.0;
        for (int k = 0; k < c.n; ++k)
        {
          sum += u[i][k] * w[k] * v[j][k];
        }
        diff[i][j] = sum - original[i][j];
      }
    }
    EXPECT_LE(MaxAbs(diff), 1e-12 * MaxAbs(original)) << c.m << "x" << c.n;
    for (int k = 0; k < c.n; ++k)
    {
      EXPECT_GE(w[k], 0.0);
    }
  }
}

TEST(svdcmp, NotANumberEndsWithReportInsteadOfHanging)
{
  kvx::testing::LogCapture log;
  kvx::NRMat<double> a = RandomMatrix(4, 3, 5u);
  a[1][1] = std::numeric_limits<double>::quiet_NaN();
  kvx::NRVec<double> w(3);
  kvx::NRMat<double> v(3, 3);
  kvx::NumericalErrorWatch watch;
  ::testing::internal::CaptureStderr();
  EXPECT_NE(kvx::svdcmp(&a, &w, &v), 0);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(watch.GetMessage(), "no convergence in 30 svdcmp iterations");
}

TEST(svdcmp, WrongSizesChangeNothing)
{
  kvx::NRMat<double> a = RandomMatrix(4, 3, 6u);
  kvx::NRMat<double> const before(a);
  kvx::NRVec<double> w(2);
  kvx::NRMat<double> v(3, 3);
  ::testing::internal::CaptureStderr();
  EXPECT_NE(kvx::svdcmp(&a, &w, &v), 0);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(a[2][2], before[2][2]);
}

TEST(SolveWithSvd, DroppedValueGivesSolutionInRemainingSpan)
{
  // Rank-deficient least squares: columns 0 and 1 equal.
  kvx::NRMat<double> a(4, 3);
  double const rows[4][3] = {{1, 1, 0}, {2, 2, 1}, {0, 0, 1}, {1, 1, 3}};
  for (int i = 0; i < 4; ++i)
  {
    for (int j = 0; j < 3; ++j)
    {
      a[i][j] = rows[i][j];
    }
  }
  kvx::NRVec<double> w(3);
  kvx::NRMat<double> v(3, 3);
  ASSERT_EQ(kvx::svdcmp(&a, &w, &v), 0);
  int smallest = 0;
  for (int i = 1; i < 3; ++i)
  {
    if (w[i] < w[smallest])
    {
      smallest = i;
    }
  }
  EXPECT_LT(w[smallest], 1e-12);
  w[smallest] = 0.0;
  double const bvalues[4] = {2.0, 5.0, 1.0, 5.0};
  kvx::NRVec<double> b(bvalues, 4);
  kvx::NRVec<double> x(3);
  kvx::SolveWithSvd(&a, &w, &v, &b, &x);
  // Minimum-norm solution: the two equal columns share the weight.
  EXPECT_NEAR(x[0], x[1], 1e-12);
  EXPECT_NEAR(2.0 * x[0], 2.0, 1e-12);
  EXPECT_NEAR(x[2], 1.0, 1e-12);
}

TEST(ludcmp, SolvesWithPivotingAndRecordsTheSwap)
{
  kvx::NRMat<double> a(0.0, 2, 2);
  a[0][1] = 1.0;
  a[1][0] = 1.0;
  kvx::NRVec<int> index(2);
  double parity = 0.0;
  ASSERT_EQ(kvx::ludcmp(a, index, parity), 0);
  EXPECT_EQ(parity, -1.0);
  EXPECT_EQ(index[0], 1);
  kvx::NRVec<double> b(2);
  b[0] = 2.0;
  b[1] = 3.0;
  kvx::SolveWithLu(a, index, b);
  EXPECT_DOUBLE_EQ(b[0], 3.0);
  EXPECT_DOUBLE_EQ(b[1], 2.0);
}

TEST(ludcmp, RandomSystemsAreSolved)
{
  for (int n : {1, 3, 10, 25})
  {
    kvx::NRMat<double> const original = RandomMatrix(n, n, 100u + n);
    kvx::NRMat<double> lu(original);
    kvx::NRVec<int> index(n);
    double parity;
    ASSERT_EQ(kvx::ludcmp(lu, index, parity), 0);
    kvx::NRVec<double> x(n);
    for (int i = 0; i < n; ++i)
    {
      x[i] = i - 0.5 * n;
    }
    kvx::NRVec<double> b(0.0, n);
    for (int i = 0; i < n; ++i)
    {
      for (int j = 0; j < n; ++j)
      {
        b[i] += original[i][j] * x[j];
      }
    }
    kvx::lubksb(lu, index, b);
    for (int i = 0; i < n; ++i)
    {
      EXPECT_NEAR(b[i], x[i], 1e-9) << n;
    }
  }
}

TEST(ludcmp, ZeroRowIsReportedAndStops)
{
  kvx::testing::LogCapture log;
  kvx::NRMat<double> a(1.0, 3, 3);
  for (int j = 0; j < 3; ++j)
  {
    a[1][j] = 0.0;
  }
  kvx::NRVec<int> index(3);
  double parity;
  kvx::NumericalErrorWatch watch;
  ::testing::internal::CaptureStderr();
  EXPECT_NE(kvx::ludcmp(a, index, parity), 0);
  std::string const err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Singular matrix in routine ludcmp"), std::string::npos);
  EXPECT_TRUE(watch.Failed());
}
