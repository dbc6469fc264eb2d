// The camera-to-camera transform from point correspondences.
#include "kvxFindCameraToCameraTransformFromCorrespondences.h"
#include "kvxErrorHelper.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
typedef kvx::FindCameraToCameraTransformFromCorrespondences Finder;

kvx::SmartPointer<kvx::DataArray<kvx::Vector2>> MakePoints(std::vector<kvx::Vector2> const &v)
{
  auto a = kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
  a->SetNumElements(static_cast<unsigned>(v.size()));
  a->Allocate();
  for (size_t i = 0; i < v.size(); ++i)
  {
    (*a)[i] = v[i];
  }
  return a;
}

kvx::SmartPointer<kvx::Matrix3x3> Intrinsics(double f, double cx, double cy)
{
  auto k = kvx::MakeNew<kvx::Matrix3x3>();
  k->Identity();
  k->SetElement(0, 0, f);
  k->SetElement(1, 1, f);
  k->SetElement(0, 2, cx);
  k->SetElement(1, 2, cy);
  return k;
}

struct Scene
{
  kvx::SmartPointer<kvx::Matrix3x3> r0 = kvx::MakeNew<kvx::Matrix3x3>();
  kvx::Vector3 t0{0.8, -0.1, 0.2};
  std::vector<kvx::Vector2> p1, p2;

  // n points in front of both cameras, X2 = R0 X1 + t0, seen through k1, k2.
  Scene(int n, kvx::Matrix3x3 const &k1, kvx::Matrix3x3 const &k2, double noise, unsigned seed)
  {
    kvx::Vector3 axis(0.2, 1.0, 0.1);
    axis.Normalize();
    r0->FillRotationAboutAxis(axis, 0.3);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::normal_distribution<double> gauss(0.0, noise > 0 ? noise : 1.0);
    auto project = [&](kvx::Matrix3x3 const &k, kvx::Vector3 const &x)
    {
      double px = k.GetElement(0, 0) * x.Getx() / x.Getz() + k.GetElement(0, 2);
      double py = k.GetElement(1, 1) * x.Gety() / x.Getz() + k.GetElement(1, 2);
      if (noise > 0)
      {
        px += gauss(rng);
        py += gauss(rng);
      }
      return kvx::Vector2(static_cast<float>(px), static_cast<float>(py));
    };
    for (int i = 0; i < n; ++i)
    {
      kvx::Vector3 const x1(2.0 * u(rng), 1.5 * u(rng), 6.0 + 2.0 * u(rng));
      kvx::Vector3 x2;
      r0->MultiplyVector3(x1, x2);
      x2 += t0;
      p1.push_back(project(k1, x1));
      p2.push_back(project(k2, x2));
    }
  }
};

void ExpectPose(Finder const &f, Scene const &s, double tolerance)
{
  ASSERT_NE(f.GetRelativeRotation(), nullptr);
  for (int r = 0; r < 3; ++r)
  {
    for (int c = 0; c < 3; ++c)
    {
      EXPECT_NEAR(f.GetRelativeRotation()->GetElement(r, c), s.r0->GetElement(r, c), tolerance);
    }
  }
  kvx::Vector3 expected = s.t0 * (-1.0 / std::sqrt(s.t0.MagnitudeSquared()));
  kvx::Vector3 const t = f.GetRelativeTranslation();
  EXPECT_NEAR(t.Getx(), expected.Getx(), tolerance);
  EXPECT_NEAR(t.Gety(), expected.Gety(), tolerance);
  EXPECT_NEAR(t.Getz(), expected.Getz(), tolerance);
}

int Estimate(Finder *f, Scene const &s, kvx::Matrix3x3 *k1, kvx::Matrix3x3 *k2)
{
  f->SetCameraPoints1(MakePoints(s.p1));
  f->SetCameraPoints2(MakePoints(s.p2));
  f->SetCameraIntrinsic1(k1);
  f->SetCameraIntrinsic2(k2);
  return f->Update();
}
} // namespace

TEST(FindCameraToCameraTransformFromCorrespondences, RecoversPoseWithEqualIntrinsics)
{
  auto k = Intrinsics(800, 320, 240);
  Scene const s(20, *k, *k, 0.0, 1);
  auto f = kvx::MakeNew<Finder>();
  ASSERT_EQ(Estimate(f, s, k, k), 0);
  ExpectPose(*f, s, 1e-6);
  // F is the epipolar relation of the pixels.
  kvx::Matrix3x3 const &fm = *f->GetFundamentalMatrix();
  double const scale = fm.FrobeniusNorm();
  for (size_t i = 0; i < s.p1.size(); ++i)
  {
    double const a[3] = {s.p1[i].Getx(), s.p1[i].Gety(), 1.0};
    double const b[3] = {s.p2[i].Getx(), s.p2[i].Gety(), 1.0};
    double sum = 0.0;
    for (int r = 0; r < 3; ++r)
    {
      for (int c = 0; c < 3; ++c)
      {
        sum += b[r] * fm.GetElement(r, c) * a[c];
      }
    }
    // Pixels are floats: their rounding alone leaves about 1e-6.
    EXPECT_NEAR(sum / scale, 0.0, 1e-5);
  }
  ASSERT_NE(f->GetEssentialMatrix(), nullptr);
}

TEST(FindCameraToCameraTransformFromCorrespondences, ExactlyEightCorrespondences)
{
  auto k = Intrinsics(1000, 500, 400);
  Scene const s(8, *k, *k, 0.0, 7);
  auto f = kvx::MakeNew<Finder>();
  ASSERT_EQ(Estimate(f, s, k, k), 0);
  ExpectPose(*f, s, 1e-4);
}

// Each camera's points go through its own intrinsics.
TEST(FindCameraToCameraTransformFromCorrespondences, UsesEachCamerasOwnIntrinsics)
{
  auto k1 = Intrinsics(800, 320, 240);
  auto k2 = Intrinsics(1400, 700, 500);
  Scene const s(30, *k1, *k2, 0.0, 3);
  auto f = kvx::MakeNew<Finder>();
  ASSERT_EQ(Estimate(f, s, k1, k2), 0);
  ExpectPose(*f, s, 1e-6);
}

TEST(FindCameraToCameraTransformFromCorrespondences, NoisyPointsStillSucceed)
{
  auto k = Intrinsics(800, 320, 240);
  Scene const s(60, *k, *k, 0.5, 11);
  auto f = kvx::MakeNew<Finder>();
  kvx::testing::LogCapture log;
  ASSERT_EQ(Estimate(f, s, k, k), 0);
  ExpectPose(*f, s, 0.05);
}

TEST(FindCameraToCameraTransformFromCorrespondences, InputChecksGiveTheirTexts)
{
  kvx::testing::LogCapture log;
  auto k = Intrinsics(800, 320, 240);
  struct Case
  {
    int n1, n2;
    bool intrinsics;
    char const *text;
  };
  Case const cases[] = {
      {-1, 9, true, "Input parameters not set."},
      {7, 9, true, "Minimum of 8 correspondences required."},
      {10, 9, true, "Camera point arrays must have same size."},
      {9, 9, false, "Input parameters not set."},
  };
  for (Case const &c : cases)
  {
    auto f = kvx::MakeNew<Finder>();
    if (c.n1 >= 0)
    {
      f->SetCameraPoints1(MakePoints(std::vector<kvx::Vector2>(c.n1, kvx::Vector2(1, 2))));
    }
    f->SetCameraPoints2(MakePoints(std::vector<kvx::Vector2>(c.n2, kvx::Vector2(1, 2))));
    if (c.intrinsics)
    {
      f->SetCameraIntrinsic1(k);
      f->SetCameraIntrinsic2(k);
    }
    int const err = f->Update();
    EXPECT_EQ(err, kvx::KVX_INVALID_PARAMETERS | 0x8000) << c.text;
    EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(err), c.text);
    EXPECT_EQ(f->GetFundamentalMatrix(), nullptr);
    // A failed run drops the inputs as well.
    EXPECT_EQ(f->Update(), kvx::KVX_INVALID_PARAMETERS | 0x8000);
    EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(kvx::KVX_INVALID_PARAMETERS | 0x8000),
                 "Input parameters not set.");
  }
}

TEST(FindCameraToCameraTransformFromCorrespondences, PrintSelfListsTheFields)
{
  auto f = kvx::MakeNew<Finder>();
  std::ostringstream os;
  f->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find("CameraPoints1 NULL"), std::string::npos);
  EXPECT_NE(os.str().find("RelativeRotation NULL"), std::string::npos);
  EXPECT_NE(os.str().find("RelativeTranslation: -7.777 -7.777 -7.777"), std::string::npos);
}

TEST(FindCameraToCameraTransformFromCorrespondences, UnstableSolutionWarnsAndGoesOn)
{
  // Unrelated points: no fundamental matrix fits them.
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(0.0f, 640.0f);
  std::vector<kvx::Vector2> a, b;
  for (int i = 0; i < 30; ++i)
  {
    a.emplace_back(u(rng), u(rng));
    b.emplace_back(u(rng), u(rng));
  }
  auto k = Intrinsics(800, 320, 240);
  auto f = kvx::MakeNew<Finder>();
  f->SetCameraPoints1(MakePoints(a));
  f->SetCameraPoints2(MakePoints(b));
  f->SetCameraIntrinsic1(k);
  f->SetCameraIntrinsic2(k);
  kvx::testing::LogCapture log;
  EXPECT_EQ(f->Update(), 0);
  EXPECT_EQ(log.CountContaining("indicates unstable F-matrix solution."), 1);
  EXPECT_TRUE(log.Contains("WARNING:.\\kvxFindCameraToCameraTransformFromCorrespondences"));
  EXPECT_TRUE(log.Contains(" - Singular value ratio "));
}
