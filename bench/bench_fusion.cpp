// The camera weight pictures of multi-camera fusion on a whole camera
// picture (24 megapixels, 6000 x 4000): the city-block distance of every
// lit pixel to the lit region's edge (items are pixels; the four passes
// run in memory order, so the rate stays flat in the picture size).
#include "kvxData2D.h"
#include "kvxManhattanDistance.h"
#include "kvxSmartPointer.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{
using Gray = kvx::Data2D<unsigned char, 1>;

kvx::SmartPointer<Gray> LitRegion(int w, int h)
{
  auto gray = kvx::MakeNew<Gray>();
  gray->SetWidth(w);
  gray->SetHeight(h);
  gray->Allocate();
  gray->Zero();
  for (int y = h / 10; y < h - h / 10; ++y)
  {
    int const x0 = w / 15 + y / 20;
    int const x1 = w - w / 10 - y / 30;
    std::fill(gray->GetPixel(x0, y), gray->GetPixel(x1, y), 1);
  }
  return gray;
}

void BM_CameraWeightDistance(benchmark::State &state)
{
  int const w = static_cast<int>(state.range(0));
  int const h = w * 2 / 3;
  auto mask = LitRegion(w, h);
  auto distance = kvx::MakeNew<kvx::ManhattanDistance<Gray>>();
  distance->SetInput(mask);
  distance->SetOutputImageSizeToInputImageSize();
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(distance->Update());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w) * h);
}
} // namespace

BENCHMARK(BM_CameraWeightDistance)->Arg(1500)->Arg(6000)->Unit(benchmark::kMillisecond);
