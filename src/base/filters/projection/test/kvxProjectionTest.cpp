// The camera models and the rotation description fit.
#include "kvxFindRotationDescription.h"
#include "kvxPinHoleProjection.h"
#include "kvxProjection4x3.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace
{
kvx::SmartPointer<kvx::Matrix3x3> Euler(double a, double b, double c)
{
  auto m = kvx::MakeNew<kvx::Matrix3x3>();
  double const angles[3] = {a, b, c};
  m->FillRotationFromEuler(angles);
  return m;
}

void ExpectVector(kvx::Vector3 const &v, double x, double y, double z, double tol = 1e-12)
{
  EXPECT_NEAR(v.Getx(), x, tol);
  EXPECT_NEAR(v.Gety(), y, tol);
  EXPECT_NEAR(v.Getz(), z, tol);
}
} // namespace

TEST(PinHoleProjection, WorkedExample)
{
  auto cam = kvx::MakeNew<kvx::PinHoleProjection>();
  double const p[7] = {0, 0, 0, 0, 0, 10, 500};
  cam->SetParameters(p, true);
  EXPECT_FALSE(cam->IsInitialized()); // no centre yet
  cam->SetCameraCenterFromCameraSize(640, 480);
  EXPECT_TRUE(cam->IsInitialized());
  double u = 0.0, v = 0.0;
  EXPECT_EQ(cam->GetPixel(kvx::Vector3(1.0, 2.0, 0.0), u, v), 1);
  EXPECT_DOUBLE_EQ(u, 369.5);
  EXPECT_DOUBLE_EQ(v, 339.5);
  EXPECT_EQ(cam->GetPixel(kvx::Vector3(0.0, 0.0, -20.0), u, v), 0);
  ExpectVector(cam->GetPinHole(), 0, 0, -10);
  EXPECT_EQ(cam->GetFocalLengthInPixels(), 500.0);
  double back[7];
  bool euler = false;
  cam->GetParameters(back, euler);
  EXPECT_TRUE(euler);
  EXPECT_EQ(back[5], 10.0);
}

TEST(PinHoleProjection, DepthZeroGivesOriginAndNotInFront)
{
  auto cam = kvx::MakeNew<kvx::PinHoleProjection>();
  double const p[7] = {0, 0, 0, 0, 0, 10, 500};
  cam->SetParameters(p, true);
  cam->SetCameraCenterFromCameraSize(640, 480);
  double u = 7.0, v = 7.0;
  EXPECT_EQ(cam->GetPixel(kvx::Vector3(3.0, 4.0, -10.0), u, v), 0);
  EXPECT_EQ(u, 0.0);
  EXPECT_EQ(v, 0.0);
}

TEST(PinHoleProjection, RaysAndEyeOfARotatedCamera)
{
  auto cam = kvx::MakeNew<kvx::PinHoleProjection>();
  float const p[7] = {0.2f, -0.1f, 0.3f, 1.0f, -2.0f, 15.0f, 800.0f};
  cam->SetParameters(p, true);
  cam->SetCenterX(320.0);
  cam->SetCenterY(240.0);
  // The eye maps to camera coordinates 0; a point along a pixel's ray from
  // the eye projects back to that pixel.
  kvx::Vector3 const eye = cam->GetPinHole();
  kvx::Vector3 q;
  cam->GetRotationMatrix()->MultiplyVector3(eye, q);
  q += cam->GetTranslation();
  ExpectVector(q, 0, 0, 0, 1e-12);
  kvx::Vector3 ray;
  cam->GetOutgoingRay(100.0, 50.0, ray);
  double u, v;
  EXPECT_EQ(cam->GetPixel(eye + ray * 3.0, u, v), 1);
  EXPECT_NEAR(u, 100.0, 1e-9);
  EXPECT_NEAR(v, 50.0, 1e-9);
  // The inverse is the transpose, and both getters agree with the base.
  kvx::Matrix3x3 *inverse = cam->GetInverseRotationMatrix();
  EXPECT_EQ(inverse, cam->GetGeneralizedInverseRotationMatrix());
  EXPECT_NEAR(inverse->GetElement(0, 1), cam->GetRotationMatrix()->GetElement(1, 0), 0.0);
  float narrow[7];
  bool euler;
  cam->GetParameters(narrow, euler);
  EXPECT_EQ(narrow[6], 800.0f);
}

TEST(PinHoleProjection, QuaternionParameters)
{
  auto cam = kvx::MakeNew<kvx::PinHoleProjection>();
  // A quarter turn about z: vector part (0, 0, sin 45 deg).
  double const s = std::sqrt(0.5);
  double const p[7] = {0, 0, s, 0, 0, 5, 100};
  cam->SetParameters(p, false);
  kvx::Vector3 out;
  cam->GetRotationMatrix()->MultiplyVector3(kvx::Vector3(1.0, 0.0, 0.0), out);
  ExpectVector(out, 0, 1, 0, 1e-12);
}

TEST(Projection, EyeIsCachedAndRecomputedAfterChanges)
{
  auto cam = kvx::MakeNew<kvx::PinHoleProjection>();
  double const p[7] = {0, 0, 0, 0, 0, 10, 500};
  cam->SetParameters(p, true);
  ExpectVector(cam->GetPinHole(), 0, 0, -10);
  cam->SetTranslation(kvx::Vector3(1.0, 2.0, 3.0));
  ExpectVector(cam->GetPinHole(), -1, -2, -3);
  ExpectVector(cam->GetPinHole(), -1, -2, -3);
  cam->SetRotation(Euler(0, 0, M_PI / 2));
  kvx::Vector3 const eye = cam->GetPinHole();
  EXPECT_NEAR(eye.Getz(), -3.0, 1e-12);
  EXPECT_GT(std::fabs(eye.Getx() + 1.0), 0.5);
}

TEST(Projection, ShallowCopySharesUntilReplaced)
{
  auto first = kvx::MakeNew<kvx::PinHoleProjection>();
  double const p[7] = {0.1, 0.2, 0.3, 1, 2, 3, 400};
  first->SetParameters(p, true);
  first->SetCameraCenterFromCameraSize(100, 50);
  auto copy = kvx::MakeNew<kvx::PinHoleProjection>();
  copy->ShallowCopy(*first);
  EXPECT_EQ(copy->GetRotationMatrix(), first->GetRotationMatrix());
  EXPECT_EQ(copy->GetCenterX(), 49.5);
  EXPECT_EQ(copy->GetFocalScale(), 400.0);
  kvx::Matrix3x3 *original = first->GetRotationMatrix();
  copy->SetRotation(Euler(0, 0, 0));
  EXPECT_NE(copy->GetRotationMatrix(), original);
  EXPECT_EQ(first->GetRotationMatrix(), original);
  copy->SetRotation(nullptr);
  EXPECT_EQ(copy->GetRotationMatrix(), nullptr);
  EXPECT_EQ(copy->GetGeneralizedInverseRotationMatrix(), nullptr);
  EXPECT_FALSE(copy->IsInitialized());
}

TEST(Projection, UninitializedModelReportsInsteadOfCrashing)
{
  kvx::testing::LogCapture log;
  auto p = kvx::MakeNew<kvx::Projection>();
  EXPECT_FALSE(p->IsInitialized());
  double u = 1.0, v = 1.0;
  EXPECT_EQ(p->GetPixel(kvx::Vector3(0.0, 0.0, 1.0), u, v), 0);
  kvx::Vector3 ray;
  p->GetOutgoingRay(0.0, 0.0, ray);
  EXPECT_TRUE(log.Contains("ERROR:"));
  EXPECT_EQ(p->GetCenterX(), -1444.4444580078125);
}

TEST(Projection, PrintSelfLines)
{
  auto cam = kvx::MakeNew<kvx::PinHoleProjection>();
  std::ostringstream empty;
  cam->PrintSelf(empty, kvx::Indent());
  EXPECT_NE(empty.str().find("Camera Eye: -7.777 -7.777 -7.777\n"), std::string::npos);
  EXPECT_NE(empty.str().find("GeneralizedRotationMatrix NULL\n"), std::string::npos);
  double const p[7] = {0, 0, 0, 0, 0, 10, 500};
  cam->SetParameters(p, true);
  cam->SetCameraCenterFromCameraSize(640, 480);
  std::ostringstream full;
  cam->PrintSelf(full, kvx::Indent());
  EXPECT_NE(full.str().find("Translation: 0 0 10\n"), std::string::npos);
  EXPECT_NE(full.str().find("GeneralizedInverseRotationMatrix Not Null\n"), std::string::npos);
  EXPECT_NE(full.str().find("Focal_Length: 500\n"), std::string::npos);
  EXPECT_NE(full.str().find("Center: 319.5 239.5\n"), std::string::npos);
}

TEST(Projection4x3, UnitFocalAndComposedFromIntrinsicsAndRotation)
{
  auto p = kvx::MakeNew<kvx::Projection4x3>();
  EXPECT_EQ(p->GetFocalScale(), 1.0);
  EXPECT_EQ(p->GetCenterX(), 0.0);
  EXPECT_EQ(p->GetCenterY(), 0.0);
  EXPECT_STREQ(p->GetClassName(), "Projection4x3");
  auto k = kvx::MakeNew<kvx::Matrix3x3>();
  double const kv[9] = {1000, 2, 640, 0, 990, 360, 0, 0, 1};
  k->Fill(kv);
  auto r = Euler(0.1, -0.3, 0.2);
  p->SetGeneralizedRotationFromIntrinsicAndRotation(k, r);
  p->SetTranslation(kvx::Vector3(0.5, -0.2, 8.0));
  // M M^-1 is the identity.
  auto product = kvx::MakeNew<kvx::Matrix3x3>();
  kvx::Matrix3x3::Multiply3x3Slow(p->GetGeneralizedRotationMatrix(),
                                  p->GetGeneralizedInverseRotationMatrix(), product);
  for (int i = 0; i < 3; ++i)
  {
    for (int j = 0; j < 3; ++j)
    {
      EXPECT_NEAR(product->GetElement(i, j), i == j ? 1.0 : 0.0, 1e-12);
    }
  }
  EXPECT_EQ(k->GetElement(0, 1), 2.0);
  // The pixel is K (R X + t') projected.
  kvx::Vector3 x(0.3, 0.4, 1.0);
  double u, v;
  EXPECT_EQ(p->GetPixel(x, u, v), 1);
  kvx::Vector3 q;
  p->GetGeneralizedRotationMatrix()->MultiplyVector3(x, q);
  q += p->GetTranslation();
  EXPECT_NEAR(u, q.Getx() / q.Getz(), 1e-12);
  EXPECT_NEAR(v, q.Gety() / q.Getz(), 1e-12);
}

TEST(FindRotationDescription, RecoversEulerAngles)
{
  kvx::testing::LogCapture log;
  auto find = kvx::MakeNew<kvx::FindRotationDescription>();
  double out[3];
  find->GetOutputParameters(out);
  EXPECT_EQ(out[0], -1.0);
  auto m = Euler(0.3, -0.2, 0.1);
  find->SetInputRotationMatrix(m);
  find->SetDescriptionType(kvx::FindRotationDescription::EulerAngles);
  ASSERT_EQ(find->Update(), 0);
  find->GetOutputParameters(out);
  EXPECT_NEAR(out[0], 0.3, 1e-9);
  EXPECT_NEAR(out[1], -0.2, 1e-9);
  EXPECT_NEAR(out[2], 0.1, 1e-9);
  EXPECT_TRUE(log.Contains("Message:.\\kvxFindRotationDescription, "));
}

TEST(FindRotationDescription, RecoversAQuaternionAndLeavesTheInputAlone)
{
  // A rotation by 0.8 about the unit axis (1, 2, 2) / 3.
  double const half = 0.4;
  double const q[3] = {std::sin(half) / 3.0, 2.0 * std::sin(half) / 3.0,
                       2.0 * std::sin(half) / 3.0};
  auto m = kvx::MakeNew<kvx::Matrix3x3>();
  m->FillRotationFromQuaternion(q);
  double before[9];
  std::copy_n(m->GetElements(), 9, before);
  auto find = kvx::MakeNew<kvx::FindRotationDescription>();
  find->SetInputRotationMatrix(m);
  ASSERT_EQ(find->Update(), 0);
  double out[3];
  find->GetOutputParameters(out);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_NEAR(out[i], q[i], 1e-9);
  }
  for (int i = 0; i < 9; ++i)
  {
    EXPECT_EQ(m->GetElements()[i], before[i]);
  }
}

TEST(FindRotationDescription, ScaledRotationGivesTheNearestRotation)
{
  auto m = Euler(-0.25, 0.15, 0.4);
  m->ScaleEntireMatrix(1.1);
  auto find = kvx::MakeNew<kvx::FindRotationDescription>();
  find->SetInputRotationMatrix(m);
  find->SetDescriptionType(kvx::FindRotationDescription::EulerAngles);
  ASSERT_EQ(find->Update(), 0);
  double out[3];
  find->GetOutputParameters(out);
  EXPECT_NEAR(out[0], -0.25, 1e-6);
  EXPECT_NEAR(out[1], 0.15, 1e-6);
  EXPECT_NEAR(out[2], 0.4, 1e-6);
}

TEST(FindRotationDescription, MissingInputIsAnError)
{
  kvx::testing::LogCapture log;
  auto find = kvx::MakeNew<kvx::FindRotationDescription>();
  EXPECT_EQ(find->Update(), kvx::KVX_MINIMIZATION_PARAMETER_NOT_SET);
  double out[3];
  find->GetOutputParameters(out);
  EXPECT_EQ(out[2], -1.0);
}
