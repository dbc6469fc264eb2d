// The multi-camera fits at calibration sizes: the extrinsics of three
// cameras from two projectors' spot grids of 20 x 20 (every spot seen by
// every camera, four fiducials each), whose minimisation evaluates the whole
// objective twelve times per camera and iteration, and the flat-screen fit
// of three cameras sharing 400 points.
#include "kvxFindCameraExtrinsicsFromCorrespondences.h"
#include "kvxFindCameraToFlatScreenWarp.h"
#include "kvxMatrix3x3.h"
#include "kvxSmartPointer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
struct Camera
{
  double r[3];
  double t[3];
};

Camera const Cameras[3] = {{{0.02, 0.25, 0.01}, {1.2, 0.1, 0.3}},
                           {{-0.03, 0.0, 0.02}, {0.0, -0.1, 0.0}},
                           {{0.01, -0.22, -0.02}, {-1.1, 0.05, 0.2}}};

kvx::Vector2 Pixel(Camera const &c, kvx::Vector3 const &x)
{
  auto m = kvx::MakeNew<kvx::Matrix3x3>();
  double const angle = std::sqrt(c.r[0] * c.r[0] + c.r[1] * c.r[1] + c.r[2] * c.r[2]);
  m->FillRotationAboutAxis(kvx::Vector3(c.r[0] / angle, c.r[1] / angle, c.r[2] / angle), angle);
  kvx::Vector3 q;
  m->MultiplyVector3(x, q);
  q += kvx::Vector3(c.t[0], c.t[1], c.t[2]);
  return kvx::Vector2(static_cast<float>(1000 * q.Getx() / q.Getz() + 640),
                      static_cast<float>(1000 * q.Gety() / q.Getz() + 480));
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

std::vector<kvx::Vector3> Spots(int projector)
{
  std::vector<kvx::Vector3> v;
  for (int j = 0; j < 20; ++j)
  {
    for (int i = 0; i < 20; ++i)
    {
      v.emplace_back(-1.5 + 3.0 * i / 19 + 0.05 * projector, -1.0 + 2.0 * j / 19,
                     5.0 + 0.3 * std::sin(i + j + projector));
    }
  }
  return v;
}

void BM_ExtrinsicsThreeCameras(benchmark::State &state)
{
  for (auto _ : state)
  {
    state.PauseTiming();
    auto fit = kvx::MakeNew<kvx::FindCameraExtrinsicsFromCorrespondences>();
    fit->Initialize(3, 2);
    std::vector<double> guess;
    for (int c = 0; c < 3; ++c)
    {
      fit->SetIntrinsics(c, 640, 480, 1000);
      for (int p = 0; p < 2; ++p)
      {
        std::vector<kvx::Vector2> seen;
        for (kvx::Vector3 const &x : Spots(p))
        {
          seen.push_back(Pixel(Cameras[c], x));
        }
        fit->SetCorrespondences(c, p, MakeArray(seen));
      }
      std::vector<kvx::Vector3> const world = {
          {-2.0, -1.5, 5.0}, {2.0, -1.5, 5.2}, {-2.0, 1.5, 4.9}, {2.0, 1.5, 5.1}};
      std::vector<kvx::Vector2> image;
      for (kvx::Vector3 const &x : world)
      {
        image.push_back(Pixel(Cameras[c], x));
      }
      fit->SetFiducials(c, MakeArray(image), MakeArray(world));
      for (double v : Cameras[c].r)
      {
        guess.push_back(v + 0.02);
      }
      for (double v : Cameras[c].t)
      {
        guess.push_back(v - 0.05);
      }
    }
    fit->SetInputInitialGuess(MakeArray(guess));
    state.ResumeTiming();
    benchmark::DoNotOptimize(fit->Update());
  }
}
BENCHMARK(BM_ExtrinsicsThreeCameras)->Unit(benchmark::kMillisecond);

void BM_FlatScreenThreeCameras(benchmark::State &state)
{
  kvx::FlatScreenParameters screen;
  screen.MinX = 0;
  screen.MaxX = 4;
  screen.MinY = 0;
  screen.MaxY = 3;
  for (auto _ : state)
  {
    state.PauseTiming();
    auto fit = kvx::MakeNew<kvx::FindCameraToFlatScreenWarp>();
    fit->SetNumCamerasAndNumSetsOfCorrespondences(3, 1);
    fit->SetParam(screen);
    for (int c = 0; c < 3; ++c)
    {
      auto world = [&](double x, double y)
      {
        double X = 0, Y = 0, Z = 0;
        screen.Forward2DTo3D(x, y, X, Y, Z);
        return kvx::Vector3(X, Y, Z + 4.0);
      };
      fit->SetCameraSpaceControlPoints(
          c, kvx::OrderedQuadrilateral(
                 Pixel(Cameras[c], world(0, 0)), Pixel(Cameras[c], world(4, 0)),
                 Pixel(Cameras[c], world(0, 3)), Pixel(Cameras[c], world(4, 3))));
      std::vector<kvx::Vector2> seen;
      for (int j = 0; j < 20; ++j)
      {
        for (int i = 0; i < 20; ++i)
        {
          seen.push_back(Pixel(Cameras[c], world(0.2 + 0.18 * i, 0.2 + 0.13 * j)));
        }
      }
      fit->SetCameraSpaceCorrespondences(c, 0, MakeArray(seen));
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(fit->Update());
  }
}
BENCHMARK(BM_FlatScreenThreeCameras)->Unit(benchmark::kMillisecond);
} // namespace
