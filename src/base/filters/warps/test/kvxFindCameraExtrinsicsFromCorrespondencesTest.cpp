// Camera poses from shared correspondences and per-camera fiducials.
#include "kvxFindCameraExtrinsicsFromCorrespondences.h"
#include "kvxErrorHelper.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
typedef kvx::FindCameraExtrinsicsFromCorrespondences Fit;

// Gives the tests the objectives.
class OpenFit : public Fit
{
public:
  static OpenFit *New() { return new OpenFit; }
  using Fit::VectorCorrespondenceObjective;
  using Fit::VectorFiducialObjective;
  using Fit::VectorFullObjective;
};

struct Camera
{
  double r[3];
  double t[3];
  int cx, cy, f;

  kvx::Vector3 ToCamera(kvx::Vector3 const &x) const
  {
    auto m = kvx::MakeNew<kvx::Matrix3x3>();
    double const angle = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    if (angle > 0)
    {
      m->FillRotationAboutAxis(kvx::Vector3(r[0] / angle, r[1] / angle, r[2] / angle), angle);
    }
    kvx::Vector3 q;
    m->MultiplyVector3(x, q);
    return q + kvx::Vector3(t[0], t[1], t[2]);
  }
  kvx::Vector2 Pixel(kvx::Vector3 const &x, double noiseX = 0, double noiseY = 0) const
  {
    kvx::Vector3 const q = ToCamera(x);
    return kvx::Vector2(static_cast<float>(f * q.Getx() / q.Getz() + cx + noiseX),
                        static_cast<float>(f * q.Gety() / q.Getz() + cy + noiseY));
  }
};

// Three cameras in a row looking at the screen region around z = 5.
std::vector<Camera> Truth()
{
  return {{{0.02, 0.25, 0.01}, {1.2, 0.1, 0.3}, 640, 480, 1100},
          {{-0.03, 0.0, 0.02}, {0.0, -0.1, 0.0}, 639, 479, 1000},
          {{0.01, -0.22, -0.02}, {-1.1, 0.05, 0.2}, 650, 470, 1200}};
}

template <class T> kvx::SmartPointer<kvx::DataArray<T>> MakeArray(std::vector<T> const &v)
{
  auto a = kvx::MakeNew<kvx::DataArray<T>>();
  a->SetNumElements(static_cast<unsigned>(v.size()));
  a->Allocate();
  for (size_t i = 0; i < v.size(); ++i)
  {
    (*a)[i] = v[i];
  }
  return a;
}

kvx::SmartPointer<kvx::DataArray<double>> Guess(std::vector<Camera> const &cameras,
                                                double rotationError, double translationError)
{
  std::vector<double> g;
  int k = 0;
  for (Camera const &c : cameras)
  {
    for (double v : c.r)
    {
      g.push_back(v + ((k++ % 2) ? rotationError : -rotationError));
    }
    for (double v : c.t)
    {
      g.push_back(v + ((k++ % 3) ? translationError : -translationError));
    }
  }
  return MakeArray(g);
}

struct Scene
{
  std::vector<Camera> cameras = Truth();
  kvx::SmartPointer<Fit> fit;

  // Two projectors' spots (camera 2 does not see projector 1) and four
  // fiducials per camera; pixel noise of the given deviation.
  explicit Scene(double noise, unsigned seed = 1)
      : fit(kvx::SmartPointer<Fit>::Take(OpenFit::New()))
  {
    std::mt19937 rng(seed);
    std::normal_distribution<double> gauss(0.0, noise > 0 ? noise : 1.0);
    auto n = [&]() { return noise > 0 ? gauss(rng) : 0.0; };
    int const nc = static_cast<int>(cameras.size());
    fit->Initialize(nc, 2);
    for (int c = 0; c < nc; ++c)
    {
      fit->SetIntrinsics(c, cameras[c].cx, cameras[c].cy, cameras[c].f);
    }
    for (int p = 0; p < 2; ++p)
    {
      std::vector<std::vector<kvx::Vector2>> seen(nc);
      for (int j = 0; j < 6; ++j)
      {
        for (int i = 0; i < 8; ++i)
        {
          kvx::Vector3 const x(-1.5 + 3.0 * i / 7 + 0.1 * p, -1.0 + 2.0 * j / 5,
                               5.0 + 0.3 * std::sin(i + j + p));
          for (int c = 0; c < nc; ++c)
          {
            seen[c].push_back(cameras[c].Pixel(x, n(), n()));
          }
        }
      }
      // Camera 0 misses a few spots.
      seen[0][3] = kvx::Vector2();
      seen[0][17] = kvx::Vector2();
      for (int c = 0; c < nc; ++c)
      {
        if (!(c == 2 && p == 1))
        {
          fit->SetCorrespondences(c, p, MakeArray(seen[c]));
        }
      }
    }
    for (int c = 0; c < nc; ++c)
    {
      std::vector<kvx::Vector3> world;
      std::vector<kvx::Vector2> image;
      for (kvx::Vector3 const x : {kvx::Vector3(-2.0, -1.5, 5.0), kvx::Vector3(2.0, -1.5, 5.2),
                                   kvx::Vector3(-2.0, 1.5, 4.9), kvx::Vector3(2.0, 1.5, 5.1)})
      {
        world.push_back(x);
        image.push_back(cameras[c].Pixel(x, n(), n()));
      }
      fit->SetFiducials(c, MakeArray(image), MakeArray(world));
    }
    fit->SetInputInitialGuess(Guess(cameras, 0.03, 0.1));
  }
  OpenFit *Open() const { return static_cast<OpenFit *>(fit.Get()); }
};

void ExpectPoses(Fit const &fit, std::vector<Camera> const &cameras, double rotation,
                 double translation)
{
  kvx::DataArray<double> const *s = fit.GetSolution();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->GetNumElements(), 6 * cameras.size());
  for (size_t c = 0; c < cameras.size(); ++c)
  {
    for (int k = 0; k < 3; ++k)
    {
      EXPECT_NEAR((*s)[6 * c + k], cameras[c].r[k], rotation) << c << " r" << k;
      EXPECT_NEAR((*s)[6 * c + 3 + k], cameras[c].t[k], translation) << c << " t" << k;
    }
  }
}
} // namespace

TEST(FindCameraExtrinsicsFromCorrespondences, RecoversPosesWithoutNoise)
{
  Scene scene(0.0);
  kvx::testing::LogCapture log;
  ASSERT_EQ(scene.fit->Update(), 0);
  EXPECT_EQ(scene.fit->GetNumProjectors(), 1);
  ExpectPoses(*scene.fit, scene.cameras, 1e-4, 1e-3);
  EXPECT_EQ(log.CountContaining("Message:.\\kvxFindCameraExtrinsicsFromCorrespondences"), 2);
  EXPECT_TRUE(log.Contains(": Start SSEF/SSEC: "));
  EXPECT_TRUE(log.Contains(": Final SSEF/SSEC: "));
}

TEST(FindCameraExtrinsicsFromCorrespondences, RecoversPosesFromNoisyPixels)
{
  Scene scene(0.5, 7);
  kvx::testing::LogCapture log;
  ASSERT_EQ(scene.fit->Update(), 0);
  ExpectPoses(*scene.fit, scene.cameras, 5e-3, 2e-2);
  double start = 0, fin = 0;
  scene.Open()->VectorFullObjective(Guess(scene.cameras, 0.03, 0.1)->GetDataPointer(), nullptr,
                                    &start);
  scene.Open()->VectorFullObjective(scene.fit->GetSolution()->GetDataPointer(), nullptr, &fin);
  EXPECT_LT(fin, start);
}

TEST(FindCameraExtrinsicsFromCorrespondences, CountsAndWeightsTheResiduals)
{
  Scene scene(0.0);
  kvx::testing::LogCapture log;
  ASSERT_EQ(scene.fit->Update(), 0);
  auto const truthArray = Guess(scene.cameras, 0.0, 0.0);
  double const *truth = truthArray->GetDataPointer();
  // Four fiducials a camera; 96 flattened spots, of which camera 0 misses
  // 4 and camera 2 the 48 of projector 1.
  unsigned const nF = scene.Open()->VectorFiducialObjective(truth, nullptr, nullptr);
  unsigned const nC = scene.Open()->VectorCorrespondenceObjective(truth, nullptr, nullptr);
  EXPECT_EQ(nF, 3u * 4u * 2u);
  EXPECT_EQ(nC, 3u * ((96 - 4) + (48 - 2) + 48));
  std::vector<double> residuals(nF + nC, 1.0);
  double sum = -1;
  EXPECT_EQ(scene.Open()->VectorFullObjective(truth, residuals.data(), &sum), nF + nC);
  EXPECT_NEAR(sum, 0.0, 1e-9);

  // Moving camera 1 by 0.01 along x moves its normalised fiducials by
  // 0.01 / z: each residual is that times 100 / sqrt(nF).
  std::vector<double> moved(truth, truth + 18);
  moved[6 + 3] += 0.01;
  scene.Open()->VectorFiducialObjective(moved.data(), residuals.data(), nullptr);
  kvx::Vector3 const q = scene.cameras[1].ToCamera(kvx::Vector3(-2.0, -1.5, 5.0));
  EXPECT_NEAR(residuals[8], 0.01 / q.Getz() * 100.0 / std::sqrt(24.0), 2e-5);
}

TEST(FindCameraExtrinsicsFromCorrespondences, StrideThinsTheCorrespondences)
{
  auto fit = kvx::SmartPointer<OpenFit>::Take(OpenFit::New());
  std::vector<Camera> cameras = Truth();
  cameras.pop_back();
  fit->Initialize(2, 1);
  for (int c = 0; c < 2; ++c)
  {
    fit->SetIntrinsics(c, cameras[c].cx, cameras[c].cy, cameras[c].f);
    std::vector<kvx::Vector2> spots;
    for (int i = 0; i < 10; ++i)
    {
      spots.push_back(cameras[c].Pixel(kvx::Vector3(0.3 * i - 1.5, 0.1 * i, 5.0)));
    }
    fit->SetCorrespondences(c, 0, MakeArray(spots));
    std::vector<kvx::Vector3> world = {{-2.0, -1.5, 5.0}, {2.0, -1.5, 5.2}, {0, 0, 5}};
    std::vector<kvx::Vector2> image;
    for (auto const &x : world)
    {
      image.push_back(cameras[c].Pixel(x));
    }
    // A fiducial without a world point and one not seen take no part.
    world.push_back(kvx::Vector3());
    image.push_back(cameras[c].Pixel(kvx::Vector3(1, 1, 5)));
    world.push_back(kvx::Vector3(1, 1, 5));
    image.push_back(kvx::Vector2());
    fit->SetFiducials(c, MakeArray(image), MakeArray(world));
  }
  fit->SetInputInitialGuess(Guess(cameras, 0.0, 0.0));
  fit->SetSubsetStride(3);
  kvx::testing::LogCapture log;
  ASSERT_EQ(fit->Update(), 0);
  double const *s = fit->GetSolution()->GetDataPointer();
  EXPECT_EQ(fit->VectorCorrespondenceObjective(s, nullptr, nullptr), 3u * 4u);
  EXPECT_EQ(fit->VectorFiducialObjective(s, nullptr, nullptr), 2u * 2u * 3u);
}

TEST(FindCameraExtrinsicsFromCorrespondences, OneCameraUsesOnlyItsFiducials)
{
  auto fit = kvx::SmartPointer<OpenFit>::Take(OpenFit::New());
  Camera const camera = Truth()[0];
  fit->Initialize(1, 1);
  fit->SetIntrinsics(0, camera.cx, camera.cy, camera.f);
  std::vector<kvx::Vector3> world;
  std::vector<kvx::Vector2> image;
  for (kvx::Vector3 const x :
       {kvx::Vector3(-2.0, -1.5, 5.0), kvx::Vector3(2.0, -1.5, 5.2), kvx::Vector3(-2.0, 1.5, 4.9),
        kvx::Vector3(2.0, 1.5, 5.1), kvx::Vector3(0.0, 0.0, 6.0)})
  {
    world.push_back(x);
    image.push_back(camera.Pixel(x));
  }
  fit->SetFiducials(0, MakeArray(image), MakeArray(world));
  // No rotation at all to start from.
  fit->SetInputInitialGuess(MakeArray(std::vector<double>{0, 0, 0, 1.0, 0.0, 0.0}));
  kvx::testing::LogCapture log;
  ASSERT_EQ(fit->Update(), 0);
  EXPECT_EQ(
      fit->VectorCorrespondenceObjective(fit->GetSolution()->GetDataPointer(), nullptr, nullptr),
      0u);
  ExpectPoses(*fit, {camera}, 1e-4, 1e-3);
}

TEST(FindCameraExtrinsicsFromCorrespondences, BadInputGivesItsText)
{
  kvx::testing::LogCapture log;
  auto fit = kvx::MakeNew<Fit>();
  int err = fit->Update();
  EXPECT_EQ(err, kvx::KVX_INVALID_PARAMETERS | 0x8000);
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(err),
               "FindCameraExtrinsicsFromCorrespondences not initialized.");
  EXPECT_EQ(fit->GetSolution(), nullptr);

  Scene noGuess(0.0);
  noGuess.fit->SetInputInitialGuess(MakeArray(std::vector<double>{0, 0, 0}));
  EXPECT_EQ(noGuess.fit->Update(), kvx::KVX_INVALID_PARAMETERS | 0x8000);
  EXPECT_EQ(noGuess.fit->GetNumProjectors(), 2);

  Scene badStride(0.0);
  badStride.fit->SetSubsetStride(0);
  EXPECT_EQ(badStride.fit->Update(), kvx::KVX_INVALID_PARAMETERS | 0x8000);
}

TEST(FindCameraExtrinsicsFromCorrespondences, SetsOfUnequalLengthsAreRejected)
{
  Scene scene(0.0);
  scene.fit->SetCorrespondences(1, 1, MakeArray(std::vector<kvx::Vector2>(7)));
  kvx::testing::LogCapture log;
  int const err = scene.fit->Update();
  EXPECT_EQ(err, kvx::KVX_INVALID_PARAMETERS | 0x8000);
  EXPECT_EQ(scene.fit->GetSolution(), nullptr);
  EXPECT_TRUE(log.Contains("ERROR:"));
}

TEST(FindCameraExtrinsicsFromCorrespondences, FailedMinimizationIsReported)
{
  // A world point that is not a number spoils every step: the minimizer
  // gives up and its code comes back.
  Camera const camera = Truth()[0];
  auto fit = kvx::MakeNew<Fit>();
  fit->Initialize(1, 0);
  fit->SetIntrinsics(0, camera.cx, camera.cy, camera.f);
  std::vector<kvx::Vector3> world = {{-2.0, -1.5, 5.0}, {2.0, -1.5, 5.2}, {-2.0, 1.5, 4.9}};
  std::vector<kvx::Vector2> image;
  for (auto const &x : world)
  {
    image.push_back(camera.Pixel(x));
  }
  world.push_back(kvx::Vector3(std::nan(""), 1.5, 5.1));
  image.push_back(kvx::Vector2(700, 300));
  fit->SetFiducials(0, MakeArray(image), MakeArray(world));
  fit->SetInputInitialGuess(Guess({camera}, 0.01, 0.01));
  kvx::testing::LogCapture log;
  int const err = fit->Update();
  EXPECT_NE(err, 0);
  EXPECT_NE(fit->GetSolution(), nullptr);
  EXPECT_TRUE(log.Contains("Minimization of the camera extrinsics failed with code"));
}
