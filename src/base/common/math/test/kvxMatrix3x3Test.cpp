#include "kvxMatrix3x3.h"
#include "kvxQuaternion.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <sstream>

namespace
{
using Rows = std::array<double, 9>;
constexpr double Pi = std::numbers::pi;

kvx::SmartPointer<kvx::Matrix3x3> NewMatrix()
{
  return kvx::SmartPointer<kvx::Matrix3x3>::Take(kvx::Matrix3x3::New());
}

kvx::SmartPointer<kvx::Matrix3x3> FromRows(Rows const &r)
{
  auto m = NewMatrix();
  m->Fill(r.data());
  return m;
}

void ExpectRows(kvx::Matrix3x3 const &m, Rows const &r, double tol, char const *what)
{
  for (int i = 0; i < 9; ++i)
  {
    EXPECT_NEAR(m.GetElement(i / 3, i % 3), r[i], tol) << what << " element " << i;
  }
}

kvx::Vector3 Apply(kvx::Matrix3x3 const &m, kvx::Vector3 const &v)
{
  kvx::Vector3 out;
  m.MultiplyVector3(v, out);
  return out;
}
} // namespace

TEST(Matrix3x3, NewIsIdentityAndZeroKeepsCorner)
{
  auto m = NewMatrix();
  ExpectRows(*m, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0, "new");
  m->Zero();
  ExpectRows(*m, {0, 0, 0, 0, 0, 0, 0, 0, 1}, 0, "zero");
  EXPECT_STREQ(m->GetClassName(), "Matrix3x3");
}

// The axis conventions that cameras, frustums and keystones rely on.
TEST(Matrix3x3, RotationConventions)
{
  struct Case
  {
    char const *what;
    void (kvx::Matrix3x3::*fill)(double const *);
    std::array<double, 3> angles;
    Rows rows;
  };
  Case const cases[] = {
      {"Euler z",
       &kvx::Matrix3x3::FillRotationFromEuler,
       {0, 0, Pi / 2},
       {0, 1, 0, -1, 0, 0, 0, 0, 1}},
      {"Euler x",
       &kvx::Matrix3x3::FillRotationFromEuler,
       {Pi / 2, 0, 0},
       {1, 0, 0, 0, 0, 1, 0, -1, 0}},
      {"Euler y",
       &kvx::Matrix3x3::FillRotationFromEuler,
       {0, Pi / 2, 0},
       {0, 0, -1, 0, 1, 0, 1, 0, 0}},
      {"Euler xyz order",
       &kvx::Matrix3x3::FillRotationFromEuler,
       {Pi / 2, Pi / 2, 0},
       {0, 0, -1, 1, 0, 0, 0, -1, 0}},
      {"inverse Euler",
       &kvx::Matrix3x3::FillInverseRotationFromEuler,
       {0, 0, Pi / 2},
       {0, -1, 0, 1, 0, 0, 0, 0, 1}},
      // Right-handed rotations: about z by a[0] first, then y, then -x.
      {"axis-aligned z",
       &kvx::Matrix3x3::FillRotationFromAxisAlignedRotations,
       {Pi / 2, 0, 0},
       {0, -1, 0, 1, 0, 0, 0, 0, 1}},
      {"axis-aligned y",
       &kvx::Matrix3x3::FillRotationFromAxisAlignedRotations,
       {0, Pi / 2, 0},
       {0, 0, 1, 0, 1, 0, -1, 0, 0}},
      {"axis-aligned -x",
       &kvx::Matrix3x3::FillRotationFromAxisAlignedRotations,
       {0, 0, Pi / 2},
       {1, 0, 0, 0, 0, 1, 0, -1, 0}},
      {"frustum z",
       &kvx::Matrix3x3::FillRotationFromEuler_Frustum,
       {Pi / 2, 0, 0},
       {0, -1, 0, 1, 0, 0, 0, 0, 1}},
      {"frustum -x",
       &kvx::Matrix3x3::FillRotationFromEuler_Frustum,
       {0, 0, Pi / 2},
       {1, 0, 0, 0, 0, 1, 0, -1, 0}},
      // Moving axes: Rot(Z, a0) Rot(Y, a1).
      {"frustum zy",
       &kvx::Matrix3x3::FillRotationFromEuler_Frustum,
       {Pi / 2, Pi / 2, 0},
       {0, -1, 0, 0, 0, 1, -1, 0, 0}},
      // Fixed axes: Rot(Y, a1) Rot(Z, a0).
      {"axis-aligned zy",
       &kvx::Matrix3x3::FillRotationFromAxisAlignedRotations,
       {Pi / 2, Pi / 2, 0},
       {0, 0, 1, 1, 0, 0, 0, 1, 0}},
  };
  for (Case const &c : cases)
  {
    auto m = NewMatrix();
    (m.Get()->*c.fill)(c.angles.data());
    ExpectRows(*m, c.rows, 1e-12, c.what);
    EXPECT_NEAR(m->Determinant(), 1.0, 1e-12) << c.what;
  }
}

TEST(Matrix3x3, AxisAlignedAndFrustumAgreeOnSingleAngles)
{
  double const single[][3] = {{0.3, 0, 0}, {0, 0, -0.7}};
  for (auto const &a : single)
  {
    auto m1 = NewMatrix();
    auto m2 = NewMatrix();
    m1->FillRotationFromAxisAlignedRotations(a);
    m2->FillRotationFromEuler_Frustum(a);
    for (int i = 0; i < 9; ++i)
    {
      EXPECT_NEAR(m1->GetElements()[i], m2->GetElements()[i], 1e-12);
    }
  }
  double const both[3] = {0.3, 0.4, 0};
  auto m1 = NewMatrix();
  auto m2 = NewMatrix();
  m1->FillRotationFromAxisAlignedRotations(both);
  m2->FillRotationFromEuler_Frustum(both);
  double diff = 0;
  for (int i = 0; i < 9; ++i)
  {
    diff += std::fabs(m1->GetElements()[i] - m2->GetElements()[i]);
  }
  EXPECT_GT(diff, 0.01);
}

TEST(Matrix3x3, RotationAboutAxisIsCounterClockwise)
{
  auto m = NewMatrix();
  m->FillRotationAboutAxis(kvx::Vector3(0, 0, 1), Pi / 2);
  EXPECT_TRUE(
      Apply(*m, kvx::Vector3(1, 0, 0)).ApproximateEqualsLINF(kvx::Vector3(0, 1, 0), 1e-12f));
  kvx::Vector3 k(1, 2, 2);
  k.Normalize();
  m->FillRotationAboutAxis(k, 0.8);
  EXPECT_TRUE(Apply(*m, k).ApproximateEqualsLINF(k, 1e-12f));
  EXPECT_NEAR(m->Determinant(), 1.0, 1e-12);
}

TEST(Matrix3x3, MatrixToQuaternion)
{
  double out[3] = {9, 9, 9};
  auto m = NewMatrix();
  m->MatrixToQuaternion(out);
  EXPECT_EQ(out[0], 0.0);
  EXPECT_EQ(out[1], 0.0);
  EXPECT_EQ(out[2], 0.0);
  // Rz(pi): trace -1, d = 0, the last branch.
  double const half[3] = {0, 0, Pi};
  m->FillRotationFromEuler(half);
  m->MatrixToQuaternion(out);
  EXPECT_NEAR(out[0], 0, 1e-12);
  EXPECT_NEAR(out[1], 0, 1e-12);
  EXPECT_NEAR(out[2], 1, 1e-12);
  // 180 degrees about x: the first diagonal branch.
  double const rx[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
  m->Fill(rx);
  m->MatrixToQuaternion(out);
  EXPECT_NEAR(out[0], 1, 1e-12);
  EXPECT_NEAR(out[1], 0, 1e-12);
  EXPECT_NEAR(out[2], 0, 1e-12);
}

TEST(Matrix3x3, QuaternionRoundTrip)
{
  kvx::testing::LogCapture log;
  auto m = NewMatrix();
  auto back = NewMatrix();
  double const angles[][3] = {{0.1, 0.2, 0.3}, {-1.0, 0.5, 2.0}, {0.0, 0.0, 0.0}};
  for (auto const &a : angles)
  {
    m->FillRotationFromEuler(a);
    double q[3];
    m->MatrixToQuaternion(q);
    back->FillRotationFromQuaternion(q);
    // The scalar part is rebuilt non-negative, so the rotation comes back
    // only when the matrix's own scalar part was non-negative (d > 0 here).
    for (int i = 0; i < 9; ++i)
    {
      EXPECT_NEAR(back->GetElements()[i], m->GetElements()[i], 1e-9);
    }
  }
  EXPECT_TRUE(log.Lines().empty());
}

namespace
{
// Exposes the protected scalar-part helper.
class MatrixProbe : public kvx::Matrix3x3
{
public:
  static double Real(double const *q) { return QuaternionReal(q); }
};
} // namespace

TEST(Matrix3x3, QuaternionRealOfTooLongVector)
{
  kvx::testing::LogCapture log;
  double const unit[3] = {0.6, 0.8, 0};
  EXPECT_EQ(MatrixProbe::Real(unit), 0.0);
  EXPECT_TRUE(log.Lines().empty());
  double const longer[3] = {1, 1, 0};
  EXPECT_EQ(MatrixProbe::Real(longer), 0.0);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("ERROR:.\\kvxMatrix3x3, "));
  EXPECT_TRUE(log.Contains("This should not happen, sum is bigger than 1:"));
}

TEST(Matrix3x3, AffineProductIgnoresRowTwo)
{
  auto a = FromRows({1, 2, 3, 4, 5, 6, 7, 8, 9});
  auto b = FromRows({2, 0, 1, 0, 3, -1, 5, 5, 5});
  auto c = NewMatrix();
  kvx::Matrix3x3::Multiply3x3(a, b, c);
  ExpectRows(*c, {2, 6, 1 * 1 + 2 * -1 + 3, 8, 15, 4 * 1 + 5 * -1 + 6, 0, 0, 1}, 0, "affine");
  kvx::Matrix3x3::Multiply3x3Slow(a, b, a);
  ExpectRows(*a, {17, 21, 14, 38, 45, 29, 59, 69, 44}, 0, "full in place");
}

TEST(Matrix3x3, CopyTakesAffineRowsOnly)
{
  auto a = FromRows({1, 2, 3, 4, 5, 6, 7, 8, 9});
  auto b = NewMatrix();
  b->Copy(a);
  ExpectRows(*b, {1, 2, 3, 4, 5, 6, 0, 0, 1}, 0, "copy");
  b->CopyFull(a);
  ExpectRows(*b, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, "copy full");
  EXPECT_DOUBLE_EQ(a->FrobeniusNorm(), 285.0);
  b->Transpose();
  ExpectRows(*b, {1, 4, 7, 2, 5, 8, 3, 6, 9}, 0, "transpose");
  b->ScaleEntireMatrix(2);
  EXPECT_DOUBLE_EQ(b->GetElement(2, 0), 6.0);
}

TEST(Matrix3x3, Inverses)
{
  auto a = FromRows({2, 1, 0, 1, 3, 1, 0, 1, 4});
  auto inv = NewMatrix();
  inv->CopyFull(a);
  inv->GeneralInvert();
  auto p = NewMatrix();
  kvx::Matrix3x3::Multiply3x3Slow(a, inv, p);
  ExpectRows(*p, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-12, "general");

  auto u = FromRows({2, 3, 4, 99, 5, 6, 98, 97, 7});
  u->InplaceUpperDiagonalInvert();
  ExpectRows(*u, {0.5, -0.3, (3.0 * 6 - 4.0 * 5) / 70, 99, 0.2, -6.0 / 35, 98, 97, 1.0 / 7}, 1e-15,
             "upper");

  kvx::testing::LogCapture log;
  auto t = FromRows({2, 0, 4, 0, 4, 8, 0, 0, 1});
  t->Invert2x2Portion();
  double u0 = 0;
  double v0 = 0;
  t->MultiplyPoint(4 + 2 * 1, 8 + 4 * 1, u0, v0);
  EXPECT_DOUBLE_EQ(u0, 1.0);
  EXPECT_DOUBLE_EQ(v0, 1.0);
  EXPECT_TRUE(log.Lines().empty());
  auto s = FromRows({1e-3, 0, 0, 0, 1e-3, 0, 0, 0, 1});
  s->Invert2x2Portion();
  EXPECT_TRUE(log.Contains("WARNING:.\\kvxMatrix3x3, "));
  EXPECT_TRUE(log.Contains("det is very small:"));
  EXPECT_NEAR(s->GetElement(0, 0), 1000.0, 1e-9);
}

TEST(Matrix3x3, Solve2x2)
{
  double x = 0;
  double y = 0;
  double det = 0;
  kvx::Matrix3x3::Solve2x2(1, 2, 3, 4, 5, 6, x, y, det);
  EXPECT_DOUBLE_EQ(det, -2.0);
  EXPECT_DOUBLE_EQ(x, -4.0);
  EXPECT_DOUBLE_EQ(y, 4.5);
  x = 7;
  y = 8;
  kvx::Matrix3x3::Solve2x2(1, 2, 2, 4, 1, 1, x, y, det);
  EXPECT_EQ(det, 0.0);
  EXPECT_EQ(x, 7.0);
  EXPECT_EQ(y, 8.0);
}

TEST(Matrix3x3, RowsColumnsAndPrint)
{
  auto m = NewMatrix();
  m->SetRow(1, kvx::Vector3(4, 5, 6));
  m->SetColumn(2, kvx::Vector3(7, 8, 9));
  m->SetElement(0, 0) = 2;
  kvx::Vector3 r;
  m->GetRow(1, r);
  EXPECT_TRUE(r == kvx::Vector3(4, 5, 8));
  m->GetColumn(0, r);
  EXPECT_TRUE(r == kvx::Vector3(2, 4, 0));
  std::ostringstream os;
  m->PrintSelf(os, kvx::Indent(2));
  EXPECT_EQ(os.str(), "  Reference Count: 1\n  Elements:\n    2 0 7\n    4 5 8\n    0 0 9\n");
}

namespace
{
kvx::SmartPointer<kvx::Quaternion> NewQuaternion()
{
  return kvx::SmartPointer<kvx::Quaternion>::Take(kvx::Quaternion::New());
}
} // namespace

TEST(Quaternion, RotationMatrixMatchesAxisRotation)
{
  auto q = NewQuaternion();
  EXPECT_EQ(q->GetScalar(), 1.0);
  kvx::Vector3 k(1, -2, 0.5);
  k.Normalize();
  double axis[3];
  k.Get3VecInArray(axis);
  q->SetFromAngleAndVector(0.9, axis);
  EXPECT_NEAR(q->NormSquared(), 1.0, 1e-12);
  double r[3][3];
  q->FormRotationMatrix(r);
  auto m = NewMatrix();
  m->FillRotationAboutAxis(k, 0.9);
  for (int i = 0; i < 3; ++i)
  {
    for (int j = 0; j < 3; ++j)
    {
      EXPECT_NEAR(r[i][j], m->GetElement(i, j), 1e-12);
    }
  }
  double angle = 0;
  double back[3] = {0, 0, 0};
  q->GetAngleAndVector(angle, back);
  EXPECT_NEAR(angle, 0.9, 1e-12);
  EXPECT_NEAR(back[1], axis[1], 1e-12);
}

TEST(Quaternion, SlowRotationsTurnOppositeWays)
{
  auto q = NewQuaternion();
  double p[3] = {1, 0, 0};
  double a[3];
  double b[3];
  q->RotatePointSlow(p, a);
  q->RotatePointSuperSlow(p, b);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_DOUBLE_EQ(a[i], b[i]);
  }
  double const z[3] = {0, 0, 1};
  q->SetFromAngleAndVector(Pi / 2, z);
  q->RotatePointSuperSlow(p, b);
  q->RotatePointSlow(p, a);
  EXPECT_NEAR(b[1], 1.0, 1e-12);
  EXPECT_NEAR(a[1], -1.0, 1e-12);
}

TEST(Quaternion, ProductConjugateAndPureVectors)
{
  auto a = NewQuaternion();
  auto b = NewQuaternion();
  auto c = NewQuaternion();
  double const z[3] = {0, 0, 1};
  a->SetFromAngleAndVector(0.4, z);
  b->SetFromAngleAndVector(0.6, z);
  kvx::Quaternion::MultiplyQuaternion(*a, *b, *c);
  double angle = 0;
  double axis[3] = {0, 0, 0};
  c->GetAngleAndVector(angle, axis);
  EXPECT_NEAR(angle, 1.0, 1e-12);
  b->Copy(*a);
  b->InvertRotation();
  kvx::Quaternion::MultiplyQuaternion(*a, *b, *c);
  EXPECT_NEAR(c->GetScalar(), 1.0, 1e-12);
  EXPECT_NEAR(a->DotProduct(*a), 1.0, 1e-12);
  double v[3] = {1, 2, 3};
  c->SetFrom3Vector(v);
  EXPECT_EQ(c->Is3Vector(), 1);
  c->Identity();
  EXPECT_EQ(c->Is3Vector(), 0);
  double half[3] = {0.6, 0, 0};
  c->SetFromQuaternion3Vector(half);
  EXPECT_NEAR(c->GetScalar(), 0.8, 1e-12);
  std::ostringstream os;
  c->PrintSelf(os, kvx::Indent());
  EXPECT_EQ(os.str(), "Reference Count: 1\nScalar Part: 0.8\nVector Part: 0.6 0 0 \n");
}
