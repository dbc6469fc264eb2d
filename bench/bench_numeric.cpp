// The numeric core under the load of a calibration: the sorted singular value
// decomposition of a tall homography-sized system (2000 x 9), the unsorted
// one of the numeric routines on the same matrix, and one Levenberg-Marquardt
// solve of a synthetic 7-parameter pin-hole camera fit (Euler angles,
// translation, focal length) from 200 points.
#include "kvxLevenbergMarquardtMinimizer.h"
#include "kvxMatrix3x3.h"
#include "kvxSingularValueDecomposition.h"
#include "kvxSmartPointer.h"
#include "kvxSvdcmp.h"
#include "kvxVector3.h"

#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace
{
kvx::dense::Matrix<kvx::dense::Dynamic, 9> RandomTall(int rows)
{
  std::mt19937 gen(1u);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  kvx::dense::Matrix<kvx::dense::Dynamic, 9> a(rows, 9);
  for (int c = 0; c < 9; ++c)
  {
    for (int r = 0; r < rows; ++r)
    {
      a(r, c) = dist(gen);
    }
  }
  return a;
}

void BM_SortedSvd2000x9(benchmark::State &state)
{
  auto const a = RandomTall(2000);
  kvx::dense::SingularValueDecomposition<kvx::dense::Dynamic, 9> svd;
  for (auto _ : state)
  {
    svd.Compute(a);
    benchmark::DoNotOptimize(svd.V().Data());
  }
}
BENCHMARK(BM_SortedSvd2000x9);

void BM_Svdcmp2000x9(benchmark::State &state)
{
  auto const a = RandomTall(2000);
  kvx::NRMat<double> original(2000, 9);
  for (int r = 0; r < 2000; ++r)
  {
    for (int c = 0; c < 9; ++c)
    {
      original[r][c] = a(r, c);
    }
  }
  kvx::NRMat<double> u(2000, 9);
  kvx::NRVec<double> w(9);
  kvx::NRMat<double> v(9, 9);
  kvx::NRVec<double> scratch(9);
  for (auto _ : state)
  {
    u = original;
    kvx::svdcmp(&u, &w, &v, &scratch);
    benchmark::DoNotOptimize(w.data());
  }
}
BENCHMARK(BM_Svdcmp2000x9);

// World points and their pixels under a known camera.
struct CameraFit
{
  std::vector<kvx::Vector3> world;
  std::vector<double> pixels;
  kvx::SmartPointer<kvx::Matrix3x3> rotation = kvx::MakeNew<kvx::Matrix3x3>();

  void Project(double const *p, kvx::Vector3 const &x, double &u, double &v)
  {
    rotation->FillRotationFromEuler(p);
    kvx::Vector3 q;
    rotation->MultiplyVector3(x, q);
    q += kvx::Vector3(p[3], p[4], p[5]);
    u = p[6] * q.Getx() / q.Getz() + 320.0;
    v = p[6] * q.Gety() / q.Getz() + 240.0;
  }
  static int Guess(void *, kvx::DataArray<double> &p)
  {
    double const start[7] = {0.05, -0.1, 0.0, 0.0, 0.0, 10.0, 700.0};
    for (int i = 0; i < 7; ++i)
    {
      p[i] = start[i];
    }
    return 0;
  }
  static int Error(void *data, kvx::DataArray<double> const &p, kvx::DataArray<double> &e)
  {
    auto *self = static_cast<CameraFit *>(data);
    for (size_t i = 0; i < self->world.size(); ++i)
    {
      double u, v;
      self->Project(p.GetDataPointer(), self->world[i], u, v);
      e[2 * i] = u - self->pixels[2 * i];
      e[2 * i + 1] = v - self->pixels[2 * i + 1];
    }
    return 0;
  }
  static int Gradient(void *data, kvx::DataArray<double> const &p, kvx::Data2D<double, 1> &g)
  {
    auto *self = static_cast<CameraFit *>(data);
    return kvx::Solver::EstimateSymmetricGradient(p, g, *self->steps, &Error, data);
  }
  kvx::SmartPointer<kvx::DataArray<double>> steps = kvx::MakeNew<kvx::DataArray<double>>();
};

void BM_LevenbergMarquardtCameraFit(benchmark::State &state)
{
  CameraFit fit;
  double const truth[7] = {0.1, -0.2, 0.05, 0.3, -0.1, 12.0, 800.0};
  std::mt19937 gen(9u);
  std::uniform_real_distribution<double> coord(-3.0, 3.0);
  std::normal_distribution<double> noise(0.0, 0.05);
  for (int i = 0; i < 200; ++i)
  {
    fit.world.emplace_back(coord(gen), coord(gen), coord(gen));
    double u, v;
    fit.Project(truth, fit.world.back(), u, v);
    fit.pixels.push_back(u + noise(gen));
    fit.pixels.push_back(v + noise(gen));
  }
  fit.steps->SetNumElements(7);
  fit.steps->Allocate();
  fit.steps->Fill(1e-6);
  for (auto _ : state)
  {
    auto lm = kvx::MakeNew<kvx::LevenbergMarquardtMinimizer>();
    lm->SetNumParameters(7);
    lm->SetNumEquations(static_cast<int>(fit.pixels.size()));
    lm->SetInitializeGuessCommandAndData(&CameraFit::Guess, &fit);
    lm->SetCalculateErrorCommandAndData(&CameraFit::Error, &fit);
    lm->SetCalculateGradientCommandAndData(&CameraFit::Gradient, &fit);
    int const err = lm->Update();
    benchmark::DoNotOptimize(err);
  }
}
BENCHMARK(BM_LevenbergMarquardtCameraFit)->Unit(benchmark::kMillisecond);
} // namespace
