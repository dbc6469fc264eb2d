// The counting pass of the bright-region analysis on a 12-megapixel camera
// picture (4272 x 2848): every value counted (ColorValueCounts, what the
// analysis binned before) against the maxima and the four binned histograms
// in one pass (BinnedColorCounts), over the whole picture and over the rows
// of a lit region (the runs of a mask). Wall time; run it pinned to the
// cores to be measured (taskset -c 0-7).
#include "kvxBinnedColorCounts.h"
#include "kvxColorValueCounts.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace
{
constexpr int Width = 4272;
constexpr int Height = 2848;
using Ranges = std::vector<std::pair<int64_t, int64_t>>;

struct Scene
{
  std::vector<unsigned char> Pixels;
  Ranges Whole, Lit;

  Scene() : Pixels(size_t(3) * Width * Height)
  {
    // Noisy black, a lit block at 210 (+ 0..6).
    uint32_t state = 7;
    for (int y = 0; y < Height; ++y)
    {
      for (int x = 0; x < Width; ++x)
      {
        state = state * 214013u + 2531011u;
        int const noise = int((state >> 16) & 0x7FFF);
        bool const lit = x > 600 && x < 3800 && y > 400 && y < 2500;
        unsigned char *p = &Pixels[3 * (size_t(y) * Width + size_t(x))];
        p[0] = p[1] = p[2] = (unsigned char)(lit ? 210 + noise % 7 : 10 + noise % 9);
      }
    }
    Whole = {{0, int64_t(Width) * Height}};
    for (int y = 401; y < 2500; ++y)
    {
      Lit.push_back({int64_t(y) * Width + 601, int64_t(y) * Width + 3800});
    }
  }
};

Scene const &Get()
{
  static Scene const s;
  return s;
}

void BM_ColorValueCounts(benchmark::State &state)
{
  Scene const &s = Get();
  Ranges const &ranges = state.range(0) ? s.Lit : s.Whole;
  std::vector<uint32_t> sums(766), channels(3 * 256);
  for (auto _ : state)
  {
    kvx::detail::ColorValueCounts counts;
    counts.Clear();
    counts.AddRanges(s.Pixels.data(), ranges, nullptr);
    counts.Totals(sums.data(), channels.data());
    benchmark::DoNotOptimize(sums.data());
  }
}
BENCHMARK(BM_ColorValueCounts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BinnedColorCounts(benchmark::State &state)
{
  Scene const &s = Get();
  Ranges const &ranges = state.range(0) ? s.Lit : s.Whole;
  for (auto _ : state)
  {
    kvx::detail::BinnedColorCounts counts;
    counts.Count(s.Pixels.data(), ranges);
    benchmark::DoNotOptimize(counts.SumBins());
  }
}
BENCHMARK(BM_BinnedColorCounts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
