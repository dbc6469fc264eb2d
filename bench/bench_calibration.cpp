// The picture plumbing of geometric calibration on whole camera pictures
// (24 megapixels, 6000 x 4000):
// - resampling through a 40 x 25 point mesh with bilinear sampling, against
//   a plain bilinear loop that samples the same positions for the same
//   output pixels without a mesh (the counter over_plain_loop of the mesh
//   run is the ratio of the two);
// - intersection and union of two bright-region masks kept as runs, against
//   expanding both masks into pictures (counter over_expanding).
#include "kvxInterpolateTriLinear.h"
#include "kvxMeshInterpolateImage.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRectilinearGrid.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxSmartPointer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace
{
constexpr int Width = 6000;
constexpr int Height = 4000;

using Gray = kvx::Data2D<unsigned char, 1>;
using Colour = kvx::Data2D<unsigned char, 3>;
using Mask = kvx::RunLengthEncodedImage<unsigned char>;

// A camera's view of a projector: a mild keystone and a lens-like bulge, so
// that input positions vary smoothly and stay inside the picture.
kvx::Vector2 Distort(float x, float y)
{
  float const u = x / Width - 0.5f;
  float const v = y / Height - 0.5f;
  float const bulge = 1.0f - 0.04f * (u * u + v * v);
  return kvx::Vector2((0.5f + 0.9f * u * bulge * (1.0f + 0.05f * v)) * (Width - 1),
                      (0.5f + 0.9f * v * bulge) * (Height - 1));
}

template <class TImage> kvx::SmartPointer<TImage> Pattern()
{
  auto p = kvx::MakeNew<TImage>();
  p->SetWidth(Width);
  p->SetHeight(Height);
  p->Allocate();
  auto *d = p->GetDataPointer();
  for (size_t i = 0; i < p->GetNumElements(); ++i)
  {
    d[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);
  }
  return p;
}

struct MeshSetup
{
  kvx::SmartPointer<kvx::RectilinearConnectivityTriangleMesh> mesh;
  kvx::SmartPointer<kvx::DataArray<kvx::Vector2>> correspondences;
};

// 40 x 25 points over the whole output picture, each with its distorted
// input position.
MeshSetup const &Mesh()
{
  static MeshSetup setup = []
  {
    MeshSetup s;
    auto grid = kvx::MakeNew<kvx::RectilinearGrid>();
    grid->SetOffsetx(0);
    grid->SetOffsety(0);
    grid->SetNumx(40);
    grid->SetNumy(25);
    grid->SetSpacex((Width - 1) / 39.0f);
    grid->SetSpacey((Height - 1) / 24.0f);
    s.mesh = kvx::SmartPointer<kvx::RectilinearConnectivityTriangleMesh>::Take(
        kvx::RectilinearConnectivityTriangleMesh::New());
    s.mesh->CreateTriangleMesh(grid.Get());
    s.correspondences = kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
    s.correspondences->SetNumElements(static_cast<unsigned>(s.mesh->GetNumPoints()));
    s.correspondences->Allocate();
    for (int i = 0; i < s.mesh->GetNumPoints(); ++i)
    {
      kvx::Vector2 const &p = s.mesh->GetPoint(i);
      (*s.correspondences)[i] = Distort(p.Getx(), p.Gety());
    }
    return s;
  }();
  return setup;
}

template <class TImage> double TimePlainLoop(TImage *input, TImage *output)
{
  // The same positions as the mesh gives, computed per pixel from the cell's
  // bilinear blend of its corners.
  constexpr int Channels = kvx::ImageTraits<TImage>::Components;
  kvx::InterpolateTriLinear<TImage> sampler(input);
  float const sx = (Width - 1) / 39.0f;
  float const sy = (Height - 1) / 24.0f;
  auto start = std::chrono::steady_clock::now();
  auto *out = output->GetDataPointer();
  kvx::Vector2 const *c = Mesh().correspondences->GetDataPointer();
  for (int y = 0; y < Height; ++y)
  {
    int const j = std::min(int(y / sy), 23);
    float const fy = y / sy - j;
    for (int x = 0; x < Width; ++x)
    {
      int const i = std::min(int(x / sx), 38);
      float const fx = x / sx - i;
      kvx::Vector2 const &a = c[j * 40 + i];
      kvx::Vector2 const &b = c[j * 40 + i + 1];
      kvx::Vector2 const &d = c[(j + 1) * 40 + i];
      kvx::Vector2 const &e = c[(j + 1) * 40 + i + 1];
      kvx::Vector2 const at = (a * (1 - fx) + b * fx) * (1 - fy) + (d * (1 - fx) + e * fx) * fy;
      float sample[Channels];
      sampler.Interpolate(at, 0.0f, sample);
      for (int k = 0; k < Channels; ++k)
      {
        *out++ = static_cast<unsigned char>(std::floor(sample[k] + 0.5f));
      }
    }
  }
  benchmark::DoNotOptimize(output->GetDataPointer());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class TImage> void BM_MeshInterpolateBilinear(benchmark::State &state)
{
  using Filter = kvx::MeshInterpolateImage<TImage, TImage, kvx::InterpolateTriLinear<TImage>>;
  auto input = Pattern<TImage>();
  auto filter = kvx::SmartPointer<Filter>::Take(Filter::New());
  filter->SetInput(input);
  filter->SetTriMesh(Mesh().mesh);
  filter->SetCorrespondences(Mesh().correspondences);
  filter->SetOutputImageSize(Width, Height);
  filter->SetClearOutput(0);
  double mesh = 0.0;
  for (auto _ : state)
  {
    auto start = std::chrono::steady_clock::now();
    filter->Update();
    benchmark::DoNotOptimize(filter->GetOutput()->GetDataPointer());
    mesh += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  auto plain = kvx::MakeNew<TImage>();
  plain->SetWidth(Width);
  plain->SetHeight(Height);
  plain->Allocate();
  double loop = 0.0;
  for (int64_t i = 0; i < state.iterations(); ++i)
  {
    loop += TimePlainLoop(input.Get(), plain.Get());
  }
  state.counters["over_plain_loop"] = mesh / loop;
}
BENCHMARK(BM_MeshInterpolateBilinear<Gray>)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MeshInterpolateBilinear<Colour>)->Unit(benchmark::kMillisecond)->Iterations(3);

// A projector's lit area in a camera picture: a quadrilateral, as run-length
// masks of two overlapping projectors.
kvx::SmartPointer<Mask> BrightRegion(int shift)
{
  auto gray = kvx::MakeNew<Gray>();
  gray->SetWidth(Width);
  gray->SetHeight(Height);
  gray->Allocate();
  gray->Zero();
  for (int y = 300; y < Height - 300; ++y)
  {
    int const x0 = shift + 400 + y / 20;
    int const x1 = shift + 3600 - y / 30;
    std::fill(gray->GetPixel(x0, y), gray->GetPixel(x1, y), 200);
  }
  auto mask = kvx::SmartPointer<Mask>::Take(new Mask);
  mask->Compress(*gray);
  return mask;
}

void BM_RunLengthSetOperations(benchmark::State &state)
{
  bool const intersect = state.range(0) != 0;
  auto a = BrightRegion(0);
  auto b = BrightRegion(2000);
  double runs = 0.0;
  for (auto _ : state)
  {
    // The operation works in place: a fresh copy of the first mask each time.
    auto m = kvx::SmartPointer<Mask>::Take(new Mask);
    m->DeepCopy(*a);
    auto start = std::chrono::steady_clock::now();
    if (intersect)
    {
      m->Intersect(*b);
    }
    else
    {
      m->Union(*b);
    }
    benchmark::DoNotOptimize(m->GetNumRuns());
    runs += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  double expanding = 0.0;
  for (int64_t i = 0; i < state.iterations(); ++i)
  {
    auto start = std::chrono::steady_clock::now();
    kvx::UncompressedImage ea(a);
    kvx::UncompressedImage eb(b);
    benchmark::DoNotOptimize(ea.GetImage()->GetDataPointer());
    benchmark::DoNotOptimize(eb.GetImage()->GetDataPointer());
    expanding += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["over_expanding"] = runs / expanding;
}
BENCHMARK(BM_RunLengthSetOperations)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
} // namespace
