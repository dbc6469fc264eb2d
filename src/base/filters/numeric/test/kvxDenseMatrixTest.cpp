// The dense kernels: storage, views, comma initialiser, products and the
// 3 x 3 helpers.
#include "kvxDenseMatrix.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace kvx::dense;

TEST(DenseMatrix, StorageIsColumnMajorAndAligned)
{
  DenseMatrix a(3, 4);
  a(2, 1) = 7.0;
  EXPECT_EQ(a.Data()[1 * 3 + 2], 7.0);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.Data()) % 16, 0u);
  Mat34 fixed;
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(fixed.Data()) % 16, 0u);
  EXPECT_EQ(sizeof(Mat3), 9 * sizeof(double) + 8); // in place, padded to 16
}

TEST(DenseMatrix, ResizeKeepsStorageOnlyForTheSameCount)
{
  DenseMatrix a(4, 6);
  double const *block = a.Data();
  a.Resize(6, 4);
  EXPECT_EQ(a.Data(), block);
  EXPECT_EQ(a.Rows(), 6);
  a.Resize(5, 5);
  EXPECT_EQ(a.Rows(), 5);
  EXPECT_EQ(a.Cols(), 5);
}

TEST(DenseMatrix, FailedAllocationThrowsBadAlloc)
{
  EXPECT_THROW(DenseMatrix(1 << 30, 1 << 30), std::bad_alloc);
}

TEST(CommaInitializer, FillsRowByRow)
{
  Mat34 m;
  m << 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11;
  for (int r = 0; r < 3; ++r)
  {
    for (int c = 0; c < 4; ++c)
    {
      EXPECT_EQ(m(r, c), 4 * r + c);
    }
  }
}

TEST(CommaInitializer, BlocksTransposesIdentitiesAndNegatedVectors)
{
  Vec3 t;
  t << 1, 2, 3;
  Mat4 d;
  // A 4 x 4 translation: [I | -t; 0 0 0 1].
  d << Mat3::Identity(), -t, Matrix<1, 3>::Zero(), 1.0;
  EXPECT_EQ(d(0, 0), 1.0);
  EXPECT_EQ(d(1, 1), 1.0);
  EXPECT_EQ(d(0, 3), -1.0);
  EXPECT_EQ(d(2, 3), -3.0);
  EXPECT_EQ(d(3, 0), 0.0);
  EXPECT_EQ(d(3, 3), 1.0);

  Matrix<2, 3> row;
  row << t.Transposed(), Matrix<1, 3>::Constant(5.0);
  EXPECT_EQ(row(0, 2), 3.0);
  EXPECT_EQ(row(1, 0), 5.0);
}

TEST(DenseMatrix, BlocksAreViewsIntoTheMatrix)
{
  DenseMatrix a(4, 4);
  a.Block(1, 1, 2, 2).SetConstant(3.0);
  a.Row(0).AddScalar(1.0);
  a.Col(3) *= 2.0;
  EXPECT_EQ(a(1, 1), 3.0);
  EXPECT_EQ(a(2, 2), 3.0);
  EXPECT_EQ(a(0, 0), 1.0);
  EXPECT_EQ(a(0, 3), 2.0);
  EXPECT_EQ(a(3, 3), 0.0);
  MatrixView v = a.Block(0, 0, 2, 2);
  v = a.Block(1, 1, 2, 2); // copies elements, v still points at the corner
  EXPECT_EQ(a(0, 0), 3.0);
  EXPECT_EQ(a(1, 1), 3.0);
  EXPECT_EQ(DenseSum(a.Block(1, 1, 2, 2)), 12.0);
}

TEST(DenseMatrix, ProductsOfFixedAndDynamicOperands)
{
  Mat3 a;
  a << 1, 2, 3, 4, 5, 6, 7, 8, 10;
  Vec3 x;
  x << 1, -1, 2;
  Vec3 y = a * x;
  EXPECT_EQ(y[0], 5.0);
  EXPECT_EQ(y[1], 11.0);
  EXPECT_EQ(y[2], 19.0);

  Matrix<Dynamic, 3> tall(5, 3);
  for (int r = 0; r < 5; ++r)
  {
    tall.Row(r) << r, 1.0, r * r;
  }
  Mat3 ata = TransposeTimes(tall, tall);
  DenseMatrix reference = Transpose(DenseMatrix(tall)) * DenseMatrix(tall);
  for (int r = 0; r < 3; ++r)
  {
    for (int c = 0; c < 3; ++c)
    {
      EXPECT_EQ(ata(r, c), reference(r, c));
    }
  }
  DenseMatrix outer = Outer(x, y);
  EXPECT_EQ(outer(2, 1), x[2] * y[1]);
  DenseMatrix abt = TimesTranspose(a, a);
  EXPECT_EQ(abt(0, 1), 1 * 4 + 2 * 5 + 3 * 6);
  Mat3 combined = a * 2.0 - a + (-a);
  EXPECT_EQ(DenseSquaredNorm(combined), 0.0);
}

TEST(DenseMatrix, ReductionsAndElementBasics)
{
  Vec3 a;
  a << 1, 2, 3;
  Vec3 b;
  b << 4, -5, 6;
  EXPECT_EQ(DenseDot(a, b), 12.0);
  EXPECT_EQ(DenseSquaredNorm(a), 14.0);
  EXPECT_EQ(DenseSum(b), 5.0);
  Vec3 c;
  DenseAssignScaledSum(c, a, 2.0, b);
  EXPECT_EQ(c[1], -1.0);
  DenseSwap(a, b);
  EXPECT_EQ(a[0], 4.0);
  EXPECT_EQ(b[0], 1.0);
  Vec3 k = Cross(Vec3(Mat3::Identity().Col(0)), Vec3(Mat3::Identity().Col(1)));
  EXPECT_EQ(k[2], 1.0);
  Vec2 p;
  p << 3, 4;
  EXPECT_EQ(DenseDot(p, p), 25.0);
}

TEST(SafeHypot, NoOverflowAndSigns)
{
  EXPECT_DOUBLE_EQ(SafeHypot(3e200, 4e200), 5e200);
  EXPECT_DOUBLE_EQ(SafeHypot(-3.0, 4.0), 5.0);
  EXPECT_EQ(SafeHypot(0.0, 0.0), 0.0);
  EXPECT_DOUBLE_EQ(SafeHypot(3e-200, 4e-200), 5e-200);
}

TEST(Invert3x3, CofactorInverseAndDeterminant)
{
  Mat3 m;
  m << 2, 0, 1, 1, 3, 0, 0, 1, 4;
  EXPECT_DOUBLE_EQ(Determinant3x3(m), 2 * 12 - 0 + 1 * 1);
  Mat3 product = m * Invert3x3(m);
  for (int r = 0; r < 3; ++r)
  {
    for (int c = 0; c < 3; ++c)
    {
      EXPECT_NEAR(product(r, c), r == c ? 1.0 : 0.0, 1e-15);
    }
  }
  Mat3 singular;
  singular << 1, 2, 3, 2, 4, 6, 0, 0, 1;
  EXPECT_FALSE(std::isfinite(Invert3x3(singular)(0, 0)));
}

TEST(ComputeNormalizingTransform, UnitSquareCorners)
{
  Matrix<3, Dynamic> points(3, 4);
  points << 0, 2, 0, 2, 0, 0, 2, 2, 1, 1, 1, 1;
  Mat3 t = ComputeNormalizingTransform(points);
  Mat3 expected;
  expected << 1, 0, -1, 0, 1, -1, 0, 0, 1;
  for (int r = 0; r < 3; ++r)
  {
    for (int c = 0; c < 3; ++c)
    {
      EXPECT_DOUBLE_EQ(t(r, c), expected(r, c));
    }
  }
  EXPECT_EQ(points(0, 0), -1.0);
  EXPECT_EQ(points(1, 3), 1.0);
  EXPECT_EQ(points(2, 2), 1.0);
}

TEST(ComputeNormalizingTransform, ScaledPointsHaveMeanSquaredDistanceTwo)
{
  DenseMatrix points(3, 5);
  points << 10, 40, 25, 70, 5, 300, 320, 390, 310, 305, 1, 1, 1, 1, 1;
  DenseMatrix const original(points);
  Mat3 t = ComputeNormalizingTransform(points);
  double d = 0.0;
  for (int i = 0; i < 5; ++i)
  {
    d += points(0, i) * points(0, i) + points(1, i) * points(1, i);
    DenseMatrix mapped = t * original.Col(i);
    EXPECT_NEAR(mapped(0, 0), points(0, i), 1e-12);
    EXPECT_NEAR(mapped(1, 0), points(1, i), 1e-12);
  }
  EXPECT_NEAR(d / 5.0, 2.0, 1e-12);
}

TEST(ComputeNormalizingTransform, CoincidentPointsAreOnlyCentred)
{
  kvx::testing::LogCapture log;
  DenseMatrix points(3, 3);
  points << 4, 4, 4, 5, 5, 5, 1, 1, 1;
  Mat3 t = ComputeNormalizingTransform(points);
  EXPECT_EQ(t(0, 0), 1.0);
  EXPECT_EQ(t(0, 2), -4.0);
  EXPECT_EQ(points(0, 1), 0.0);
  EXPECT_TRUE(log.Contains("WARNING:"));
}
