// The analysis of one 12-megapixel camera picture (the simulated cameras'
// 4272 x 2848) against the machine's own bound: reading the colour picture
// once over every core the process may use. The bright-region selection of
// the projector showing white and the spot-grid analysis of FindGrid (its
// candidates, their selection, the grid and its edge passes; its diagnostic
// picture is bench_grid_finding's) are timed in wall time, what the
// operator waits for, as the read is. Run it pinned to the cores to be
// measured (taskset -c 0-7). The ratios and their targets are printed at
// the end; with repetitions, the medians.
#include "kvxBrightRegionSelector.h"
#include "kvxDetectGridRPTV.h"
#include "kvxDetermineCandidateSpots.h"
#include "kvxDisplayOrientation.h"
#include "kvxFillInHolesInPlace.h"
#include "kvxFilledRegionPainter.h"
#include "kvxFindGridFromImage.h"
#include "kvxGetRoughWidthHeight.h"
#include "kvxParallelFor.h"
#include "kvxRegionSelector.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxSmartPointer.h"
#include "kvxVector2.h"

#include <benchmark/benchmark.h>

#include <emmintrin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
using Picture = kvx::Data2D<unsigned char, 3>;
using Regions = kvx::Stack<kvx::ConnectedRegion>;
using Compressed = kvx::RunLengthEncodedImage<unsigned char>;

constexpr int Width = 4272;
constexpr int Height = 2848;
constexpr int GridX = 40;
constexpr int GridY = 25;
// The spot benches' 24 MP scene, scaled to this picture.
constexpr double Scale = Width / 6000.0;
constexpr int Spot = 19; // expected spot side, in pixels

uint32_t Lcg(uint32_t &state)
{
  state = state * 214013u + 2531011u;
  return (state >> 16) & 0x7FFF;
}

bool InProjector(double x, double y)
{
  x /= Scale;
  y /= Scale;
  double const u = (x - 400.0) / 5200.0;
  double const v = (y - 300.0 - 0.02 * (x - 400.0)) / 3300.0;
  return u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0;
}

void Place(double u, double v, double &x, double &y)
{
  double const a = 2.0 * u - 1.0;
  double const b = 2.0 * v - 1.0;
  double const s = 1.0 - 0.04 * (a * a + b * b);
  double const w = 1.0 + 0.08 * a * s;
  x = Scale * (3000.0 + 2500.0 * a * s / w);
  y = Scale * (2000.0 + 1600.0 * b * s / w + 60.0 * a);
}

// Noisy black, the projector's quadrilateral at `level` (+ 0..6), and with
// `spots` the grid's spots on it.
kvx::SmartPointer<Picture> Scene(int level, bool spots, uint32_t seed)
{
  auto p = kvx::MakeNew<Picture>();
  p->SetWidth(Width);
  p->SetHeight(Height);
  p->Allocate();
  for (int y = 0; y < Height; ++y)
  {
    for (int x = 0; x < Width; ++x)
    {
      unsigned char *px = p->GetPixel(x, y);
      int const v = InProjector(x, y) ? level + int(Lcg(seed) % 7) : 10 + int(Lcg(seed) % 9);
      px[0] = px[1] = px[2] = (unsigned char)v;
    }
  }
  if (!spots)
  {
    return p;
  }
  double const r = 15.0 * Scale;
  for (int j = 0; j < GridY; ++j)
  {
    for (int i = 0; i < GridX; ++i)
    {
      double cx = 0.0, cy = 0.0;
      Place(i / double(GridX - 1), j / double(GridY - 1), cx, cy);
      for (int y = int(cy - r); y <= int(cy + r); ++y)
      {
        for (int x = int(cx - r); x <= int(cx + r); ++x)
        {
          double const d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
          if (d2 <= r * r)
          {
            unsigned char *px = p->GetPixel(x, y);
            px[0] = px[1] = px[2] =
                (unsigned char)(180 + int(60.0 * (1.0 - d2 / (r * r))) + int(Lcg(seed) % 5));
          }
        }
      }
    }
  }
  return p;
}

struct Pictures
{
  kvx::SmartPointer<Picture> lit = Scene(210, false, 7);
  kvx::SmartPointer<Picture> spots = Scene(30, true, 11);
  kvx::SmartPointer<Compressed> bright;
  unsigned intensity = 0;
};

int SelectBright(Picture *lit, kvx::SmartPointer<Compressed> *mask, unsigned *intensity)
{
  auto selector = kvx::MakeNew<kvx::BrightRegionSelector>();
  selector->GetBrightFilter()->SetInput(lit);
  selector->GetBrightFilter()->SetOutputImageSizeToInputImageSize();
  selector->GetBrightFilter()->SetColorChannelShown(-1);
  // As the calibration sets it up (no leakage stop, no edge check).
  selector->GetBrightFilter()->SetMaxSizeImperfectionTofix(10);
  selector->SetInitialHighThreshold(0.5f);
  selector->SetHighThresholdStepMultiplier(0.7f);
  selector->SetMaxSkew(3.0f);
  selector->SetMinRegionSizeX(100);
  selector->SetMinRegionSizeY(100);
  selector->SetCheckForRegionTouchesEdgeOfImage(0);
  selector->SetStopLightLeakage(0);
  if (int const err = selector->Update())
  {
    return err;
  }
  if (mask)
  {
    *mask = kvx::MakeNew<Compressed>();
    (*mask)->Compress(*selector->GetBrightFilter()->GetOutput(), 1000);
    *intensity = selector->GetBrightFilter()->GetAverageIntensity();
  }
  return 0;
}

Pictures const &Get()
{
  static Pictures const pictures = []
  {
    Pictures p;
    SelectBright(p.lit.Get(), &p.bright, &p.intensity);
    return p;
  }();
  return pictures;
}

// FindGrid's steps without its diagnostic picture.
class Steps : public kvx::FindGridFromImage
{
public:
  static Steps *New() { return new Steps; }
  using kvx::FindGridFromImage::WorkExtraHardOnEdgeSpots;
  using kvx::FindGridFromImage::WorkExtraHardOnEdgeSpotsB;
};

kvx::SmartPointer<kvx::RegionSelector> MakeSelector(Pictures const &s)
{
  auto selector = kvx::MakeNew<kvx::RegionSelector>();
  selector->SetExpectedNumber(GridX * GridY);
  selector->SetExpectedSize(Spot * Spot);
  selector->SetExpectedBrightness(int(s.intensity));
  selector->SetBrightnessLowThresh(0.6f);
  selector->SetSizeLowThresh(0.6f);
  selector->SetSizeHighThresh(3.0f);
  return selector;
}

kvx::SmartPointer<kvx::DetectGridRPTV> MakeGrid(Regions *spots)
{
  auto grid = kvx::MakeNew<kvx::DetectGridRPTV>();
  grid->SetGridSize(GridX, GridY);
  grid->GetGridContainer()->SetDetectEntireGrid();
  grid->SetRegions(spots);
  grid->SetProjectionThreshold(float(Spot) * 4.9f / 3.0f);
  grid->SetFailureThreshold(0.25f);
  grid->SetLowSizeFractionalThreshold(0.5f);
  grid->SetHighSizeFractionalThreshold(2.0f);
  grid->SetMaxAngleThreshold(0.5f);
  return grid;
}

int FindGridSteps(Pictures const &s, Steps *steps, std::vector<kvx::Vector2> &out)
{
  using Candidates = kvx::DetermineCandidateSpots<Picture>;
  int const n = GridX * GridY;
  auto c = kvx::SmartPointer<Candidates>::Take(new Candidates);
  c->SetInput(s.spots.Get());
  c->SetBrightImage(s.bright.Get());
  c->SetColorChannelUsed(-1);
  c->SetWriteLabelImage(false); // as FindGrid: only the regions are read
  if (int const err = c->Update())
  {
    return err;
  }
  std::unique_ptr<Regions> spots(MakeSelector(s)->Select(c->GetRegions()));
  if (kvx::FindGridFromImage::CheckForGettingGoodNumberOfSpots(unsigned(spots->GetNumElements()), n,
                                                               n, n) != 0)
  {
    return -1;
  }
  auto grid = MakeGrid(spots.get());
  if (int const err = grid->Update())
  {
    grid->SetRegions(nullptr);
    return err;
  }
  steps->WorkExtraHardOnEdgeSpots(grid.Get(), *spots);
  steps->WorkExtraHardOnEdgeSpotsB(grid.Get(), *spots);
  kvx::DisplayOrientation::SetRectGridData(0, grid.Get(), *spots, out.data());
  grid->SetRegions(nullptr);
  return 0;
}

double WallSeconds()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Milliseconds per run, one entry per repetition.
std::vector<double> g_Read, g_Bright, g_FindGrid;

// The framework first calls a benchmark with a few iterations to find how
// many fill its time; those short, cold calls are left out of the ratios.
void Add(std::vector<double> &to, benchmark::State &state, double start)
{
  double const seconds = WallSeconds() - start;
  double const ms = 1000.0 * seconds / double(std::max<int64_t>(state.iterations(), 1));
  if (seconds >= 0.2)
  {
    to.push_back(ms);
  }
  state.counters["wall_ms"] = ms;
}

double Median(std::vector<double> v)
{
  if (v.empty())
  {
    return -1.0;
  }
  std::sort(v.begin(), v.end());
  size_t const n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// The read bound: every byte of the colour picture read once, in as many
// pieces as there are workers, summed so that nothing is left out.
void BM_ReadPicture(benchmark::State &state)
{
  Picture const *p = Get().spots.Get();
  unsigned char const *bytes = p->GetDataPointer();
  size_t const size = size_t(Width) * Height * 3;
  size_t const pieces = kvx::ParallelWorkers();
  std::vector<uint64_t> sums(pieces * 8);
  double const start = WallSeconds();
  for (auto _ : state)
  {
    kvx::ParallelFor(pieces,
                     [&](size_t k)
                     {
                       size_t const first = (size * k / pieces) & ~size_t(15);
                       size_t const last =
                           k + 1 == pieces ? size : (size * (k + 1) / pieces) & ~size_t(15);
                       __m128i acc = _mm_setzero_si128();
                       size_t i = first;
                       for (; i + 16 <= last; i += 16)
                       {
                         __m128i const v =
                             _mm_load_si128(reinterpret_cast<__m128i const *>(bytes + i));
                         acc = _mm_add_epi64(acc, _mm_sad_epu8(v, _mm_setzero_si128()));
                       }
                       uint64_t sum = uint64_t(_mm_cvtsi128_si64(acc)) +
                                      uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(acc, acc)));
                       for (; i < last; ++i)
                       {
                         sum += bytes[i];
                       }
                       sums[k * 8] = sum;
                     });
    benchmark::DoNotOptimize(sums.data());
  }
  Add(g_Read, state, start);
  state.SetBytesProcessed(state.iterations() * int64_t(size));
}
BENCHMARK(BM_ReadPicture)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_BrightRegionSelection(benchmark::State &state)
{
  Pictures const &s = Get();
  double const start = WallSeconds();
  for (auto _ : state)
  {
    if (SelectBright(s.lit.Get(), nullptr, nullptr) != 0)
    {
      state.SkipWithError("bright region not found");
      return;
    }
  }
  Add(g_Bright, state, start);
}
BENCHMARK(BM_BrightRegionSelection)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The mask steps after the labelling has chosen the region, on the lit
// picture: Arg 0..2 paints the mask, then also measures its rough size on
// it, then also closes its gaps, each a pass over the whole mask; Arg 3 is
// the one painting that does all three (BrightRegionSelector's way). The
// mask stays in the cache from one run to the next here, unlike in the
// whole selection.
void BM_BrightMaskSteps(benchmark::State &state)
{
  using Filter = kvx::BrightRegionSelector::Filter;
  using Mask = kvx::Data2D<unsigned char, 1>;
  auto filter = kvx::SmartPointer<Filter>::Take(Filter::New());
  filter->SetInput(Get().lit.Get());
  filter->SetOutputImageSizeToInputImageSize();
  filter->SetColorChannelShown(-1);
  filter->SetMaxSizeImperfectionTofix(10);
  filter->SetInitialHighThreshold(0.5f);
  filter->SetPaintOutput(false);
  if (filter->Update() != 0 || !filter->HasChosenRegion())
  {
    state.SkipWithError("bright region not found");
    return;
  }
  Mask *mask = filter->GetOutput();
  int const steps = int(state.range(0));
  int w = 0;
  int h = 0;
  std::vector<int> rows;
  for (auto _ : state)
  {
    if (steps == 3)
    {
      kvx::FilledRegionPainter::Paint(
          [&](int y, std::vector<int> &runs) { filter->ChosenRowRuns(y, runs); },
          mask->GetDataPointer(), Width, Height, Filter::RegionValue, 0, 10, rows, nullptr);
      kvx::GetRoughWidthHeight::GetWidthHeightFromRuns(rows, {}, w, h, false);
      continue;
    }
    filter->PaintOutput();
    if (steps >= 1)
    {
      kvx::GetRoughWidthHeight::GetWidthHeight(mask, w, h, false);
    }
    if (steps >= 2)
    {
      auto fill = kvx::MakeNew<kvx::FillInHolesInPlace<Mask>>();
      fill->SetImage(mask);
      fill->SetMaxImperfectionSize(10);
      fill->Update();
    }
  }
  benchmark::DoNotOptimize(w + h);
}
BENCHMARK(BM_BrightMaskSteps)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(0.3);

void BM_FindGridAnalysis(benchmark::State &state)
{
  Pictures const &s = Get();
  if (!s.bright)
  {
    state.SkipWithError("bright region not found");
    return;
  }
  auto steps = kvx::SmartPointer<Steps>::Take(Steps::New());
  std::vector<kvx::Vector2> out(size_t(GridX * GridY));
  double const start = WallSeconds();
  for (auto _ : state)
  {
    if (int const err = FindGridSteps(s, steps.Get(), out))
    {
      state.SkipWithError(("grid not found: " + std::to_string(err)).c_str());
      return;
    }
  }
  Add(g_FindGrid, state, start);
  int found = 0;
  for (kvx::Vector2 const &v : out)
  {
    found += v.Getx() != -5.0f ? 1 : 0;
  }
  state.counters["spots"] = found;
}
BENCHMARK(BM_FindGridAnalysis)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The candidate spots of FindGrid's analysis alone: the histogram, the
// exclusions and the labelling.
void BM_CandidateSpots(benchmark::State &state)
{
  Pictures const &s = Get();
  if (!s.bright)
  {
    state.SkipWithError("bright region not found");
    return;
  }
  using Candidates = kvx::DetermineCandidateSpots<Picture>;
  double const start = WallSeconds();
  int regions = 0;
  for (auto _ : state)
  {
    auto c = kvx::SmartPointer<Candidates>::Take(new Candidates);
    c->SetInput(s.spots.Get());
    c->SetBrightImage(s.bright.Get());
    c->SetColorChannelUsed(-1);
    c->SetWriteLabelImage(false);
    if (int const err = c->Update())
    {
      state.SkipWithError(("no candidates: " + std::to_string(err)).c_str());
      return;
    }
    regions = c->GetRegions()->GetNumElements();
  }
  std::vector<double> unused;
  Add(unused, state, start);
  state.counters["regions"] = regions;
}
BENCHMARK(BM_CandidateSpots)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The serial steps after the candidates, one at a time, each on a fresh
// copy of its input: the selection of the spots among the candidates, and
// the grid from the selected spots.
struct StepInputs
{
  std::vector<kvx::ConnectedRegion> candidates;
  std::vector<kvx::ConnectedRegion> spots;
};

StepInputs const &GetStepInputs()
{
  static StepInputs const inputs = []
  {
    StepInputs in;
    Pictures const &s = Get();
    using Candidates = kvx::DetermineCandidateSpots<Picture>;
    auto c = kvx::SmartPointer<Candidates>::Take(new Candidates);
    c->SetInput(s.spots.Get());
    c->SetBrightImage(s.bright.Get());
    c->SetColorChannelUsed(-1);
    if (!s.bright || c->Update() != 0)
    {
      return in;
    }
    Regions const *r = c->GetRegions();
    in.candidates.assign(r->GetDataPointer(), r->GetDataPointer() + r->GetNumElements());
    Regions copy(int(in.candidates.size()));
    for (kvx::ConnectedRegion const &x : in.candidates)
    {
      copy.Push(x);
    }
    std::unique_ptr<Regions> spots(MakeSelector(s)->Select(&copy));
    in.spots.assign(spots->GetDataPointer(), spots->GetDataPointer() + spots->GetNumElements());
    return in;
  }();
  return inputs;
}

void Fill(Regions &to, std::vector<kvx::ConnectedRegion> const &from)
{
  to.Clear();
  for (kvx::ConnectedRegion const &x : from)
  {
    to.Push(x);
  }
}

void BM_FindGridStepSelect(benchmark::State &state)
{
  StepInputs const &in = GetStepInputs();
  if (in.candidates.empty())
  {
    state.SkipWithError("no candidates");
    return;
  }
  auto selector = MakeSelector(Get());
  Regions regions(int(in.candidates.size()));
  for (auto _ : state)
  {
    Fill(regions, in.candidates);
    auto const start = std::chrono::steady_clock::now();
    std::unique_ptr<Regions> spots(selector->Select(&regions));
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    benchmark::DoNotOptimize(spots->GetDataPointer());
  }
}
BENCHMARK(BM_FindGridStepSelect)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(0.5);

void BM_FindGridStepDetect(benchmark::State &state)
{
  StepInputs const &in = GetStepInputs();
  if (in.spots.empty())
  {
    state.SkipWithError("no spots");
    return;
  }
  Regions spots(int(in.spots.size()));
  for (auto _ : state)
  {
    Fill(spots, in.spots);
    auto const start = std::chrono::steady_clock::now();
    auto grid = MakeGrid(&spots);
    int const err = grid->Update();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    grid->SetRegions(nullptr);
    if (err != 0)
    {
      state.SkipWithError("grid not found");
      return;
    }
  }
}
BENCHMARK(BM_FindGridStepDetect)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(0.5);
} // namespace

int main(int argc, char **argv)
{
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
  {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  double const read = Median(g_Read);
  std::printf("bench_picture_analysis: reading the 12 MP picture once on %u cores: %.2f ms\n",
              kvx::ParallelWorkers(), read);
  struct
  {
    char const *what;
    std::vector<double> const &times;
  } const ratios[] = {{"bright-region selection over the read bound", g_Bright},
                      {"FindGrid's analysis over the read bound", g_FindGrid}};
  for (auto const &r : ratios)
  {
    double const ms = Median(r.times);
    if (read > 0.0 && ms > 0.0)
    {
      double const ratio = ms / read;
      std::printf("bench_picture_analysis: %-46s %5.2f  (target <= 5.0: %s)\n", r.what, ratio,
                  ratio <= 5.0 ? "met" : "NOT met");
    }
  }
  benchmark::Shutdown();
  return 0;
}
