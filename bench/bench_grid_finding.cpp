// Spot-grid finding of one camera picture: FindGrid on a 24 MP picture of a
// 40 x 25 spot grid inside the projector's bright region, against the plain
// pass over the same picture (lit pixels labelled by a fixed threshold,
// regions selected, grid detected) that the spot benchmarks time.
// BM_WholePass adds the bright-region selection to that pass, as
// bench_spots' whole pass does, with its lit pixels found pixel by pixel;
// BM_FastWholePass finds them 16 at a time, as bench_spots' pass does. The
// ratios of FindGrid to both are printed at the end:
// in wall time, what the operator waits for (its target; FindGrid writes its
// picture's strips on several threads), and in process CPU time, which
// counts the work of every thread. With repetitions, the medians.
#include "kvxBenchSpotScene.h"
#include "kvxBrightRegionSelector.h"
#include "kvxDetectGridRPTV.h"
#include "kvxDetermineCandidateSpots.h"
#include "kvxDisplayOrientation.h"
#include "kvxFindGridFromImage.h"
#include "kvxImageConnectivity.h"
#include "kvxRegionSelector.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxSmartPointer.h"
#include "kvxVector2.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Picture = kvx::Data2D<unsigned char, 3>;
using Mask = kvx::Data2D<unsigned char, 1>;
using Regions = kvx::Stack<kvx::ConnectedRegion>;
using Labelling = kvx::ImageConnectivity<Mask, kvx::PixelCompare<unsigned char, 1>>;

using kvx::bench::Dark;
using kvx::bench::GridX;
using kvx::bench::GridY;
using kvx::bench::Height;
using kvx::bench::Lcg;
using kvx::bench::Width;

bool InProjector(int x, int y)
{
  double u = 0.0, v = 0.0;
  return kvx::bench::InProjector(x, y, u, v);
}

// The projector showing white: its lit quadrilateral.
kvx::SmartPointer<Picture> LitProjector()
{
  auto p = Dark(1);
  uint32_t seed = 7;
  for (int y = 0; y < Height; ++y)
  {
    for (int x = 0; x < Width; ++x)
    {
      if (InProjector(x, y))
      {
        unsigned char *px = p->GetPixel(x, y);
        px[0] = px[1] = px[2] = (unsigned char)(210 + Lcg(seed) % 7);
      }
    }
  }
  return p;
}

// The spot grid on the projector's black level; spots of about 700 pixels.
kvx::SmartPointer<Picture> SpotGrid()
{
  auto p = Dark(3);
  uint32_t seed = 11;
  for (int y = 0; y < Height; ++y)
  {
    for (int x = 0; x < Width; ++x)
    {
      if (InProjector(x, y))
      {
        unsigned char *px = p->GetPixel(x, y);
        px[0] = px[1] = px[2] = (unsigned char)(30 + Lcg(seed) % 5);
      }
    }
  }
  kvx::bench::DrawSpots(*p, seed);
  return p;
}

struct Scene
{
  kvx::SmartPointer<Picture> spots = SpotGrid();
  kvx::SmartPointer<kvx::RunLengthEncodedImage<unsigned char>> bright;
  unsigned intensity = 0;

  Scene() { SelectBright(lit.Get(), false, bright, intensity); }

  kvx::SmartPointer<Picture> lit = LitProjector();

  // `asSpotBench`: set up as bench_spots' whole pass does (edge check on,
  // no leakage stop).
  static void SelectBright(Picture *lit, bool asSpotBench,
                           kvx::SmartPointer<kvx::RunLengthEncodedImage<unsigned char>> &bright,
                           unsigned &intensity)
  {
    auto selector = kvx::MakeNew<kvx::BrightRegionSelector>();
    selector->GetBrightFilter()->SetInput(lit);
    selector->GetBrightFilter()->SetOutputImageSizeToInputImageSize();
    selector->GetBrightFilter()->SetColorChannelShown(-1);
    selector->SetInitialHighThreshold(0.5f);
    selector->SetMaxSkew(3.0f);
    selector->SetMinRegionSizeX(100);
    selector->SetMinRegionSizeY(100);
    if (asSpotBench)
    {
      selector->SetCheckForRegionTouchesEdgeOfImage(1);
      selector->SetStopLightLeakage(0);
    }
    if (selector->Update() == 0)
    {
      bright = kvx::MakeNew<kvx::RunLengthEncodedImage<unsigned char>>();
      bright->Compress(*selector->GetBrightFilter()->GetOutput(), 1000);
      intensity = selector->GetBrightFilter()->GetAverageIntensity();
    }
  }
};

// Process CPU seconds.
double CpuSeconds()
{
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

double WallSeconds()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Milliseconds per run, one entry per repetition.
struct Timings
{
  std::vector<double> Wall;
  std::vector<double> Cpu;

  void Add(benchmark::State &state, double wallStart, double cpuStart)
  {
    double const runs = double(std::max<int64_t>(state.iterations(), 1));
    Wall.push_back(1000.0 * (WallSeconds() - wallStart) / runs);
    Cpu.push_back(1000.0 * (CpuSeconds() - cpuStart) / runs);
    state.counters["cpu_ms"] = Cpu.back();
    state.counters["wall_ms"] = Wall.back();
  }
};
Timings g_FindGrid;
Timings g_FindGridWithWriter;
Timings g_WholePass;
Timings g_FastPass;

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

Scene const &Get()
{
  static Scene const scene;
  return scene;
}

// FindGrid with its diagnostic picture written on the caller's thread, or
// (background) queued for the picture writer as the calibration sequence
// does: then the caller goes on while the writer encodes, and waits only
// when the writer is two pictures behind; the time runs until the last
// picture is written.
void FindGridRuns(benchmark::State &state, bool background, Timings &timings)
{
  // The diagnostic picture goes to a scratch folder of the run.
  setenv("KVX_TEMP_DIR", "/tmp/kvx-bench-grid-%p", 0);
  Scene const &s = Get();
  if (!s.bright)
  {
    state.SkipWithError("bright region not found");
    return;
  }
  auto finder = kvx::MakeNew<kvx::FindGridFromImage>();
  std::vector<kvx::Vector2> out(size_t(GridX * GridY));
  int found = 0;
  finder->SetDiagnosticPicturesInBackground(background);
  double const wallStart = WallSeconds();
  double const cpuStart = CpuSeconds();
  for (auto _ : state)
  {
    finder->SetDetectAllSpots(GridX, GridY, 0, false);
    finder->SetBrightImage(s.bright.Get());
    finder->SetBrightAverageIntensity(int(s.intensity));
    finder->SetLowIntensityThresholdMultiplier(1.0f);
    finder->SetColorChannelUsed(-1);
    finder->SetBrightColorChannelUsed(-1);
    finder->SetIgnoreEdgeSpots(0);
    finder->SetStepX(1);
    finder->SetStepY(1);
    finder->SetExpectedPixelX(26);
    finder->SetExpectedPixelY(26);
    finder->SetDesiredSpotSpacing(3.9f);
    finder->SetLowSizeFractionalThreshold(0.5f);
    finder->SetHighSizeFractionalThreshold(2.0f);
    finder->SetGridDetectorMaxAngleThreshold(0.5f);
    int const n = GridX * GridY;
    if (int const err = finder->FindGrid(s.spots.Get(), n, n, n, out.data(), 0, 0))
    {
      state.SkipWithError(("FindGrid failed: " + std::to_string(err)).c_str());
      break;
    }
    finder->CleanUp();
    found = 0;
    for (kvx::Vector2 const &v : out)
    {
      found += v.Getx() != -5.0f ? 1 : 0;
    }
  }
  finder->WaitForDiagnosticPictures();
  timings.Add(state, wallStart, cpuStart);
  state.counters["spots"] = found;
}

void BM_FindGrid(benchmark::State &state)
{
  FindGridRuns(state, false, g_FindGrid);
}
BENCHMARK(BM_FindGrid)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_FindGridWithPictureWriter(benchmark::State &state)
{
  FindGridRuns(state, true, g_FindGridWithWriter);
}
BENCHMARK(BM_FindGridWithPictureWriter)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The steps of FindGrid without its diagnostic picture (a 24 MP TIFF,
// which takes most of FindGrid's time): candidates, selection, grid,
// edge-spot passes, output.
class Steps : public kvx::FindGridFromImage
{
public:
  static Steps *New() { return new Steps; }
  using kvx::FindGridFromImage::WorkExtraHardOnEdgeSpots;
  using kvx::FindGridFromImage::WorkExtraHardOnEdgeSpotsB;
};

void BM_FindGridWithoutDiagnosticPicture(benchmark::State &state)
{
  Scene const &s = Get();
  if (!s.bright)
  {
    state.SkipWithError("bright region not found");
    return;
  }
  using Candidates = kvx::DetermineCandidateSpots<Picture>;
  auto steps = kvx::SmartPointer<Steps>::Take(Steps::New());
  std::vector<kvx::Vector2> out(size_t(GridX * GridY));
  int const n = GridX * GridY;
  for (auto _ : state)
  {
    auto c = kvx::SmartPointer<Candidates>::Take(new Candidates);
    c->SetInput(s.spots.Get());
    c->SetBrightImage(s.bright.Get());
    c->SetColorChannelUsed(-1);
    if (c->Update() != 0)
    {
      state.SkipWithError("no candidates");
      break;
    }
    auto selector = kvx::MakeNew<kvx::RegionSelector>();
    selector->SetExpectedNumber(n);
    selector->SetExpectedSize(26 * 26);
    selector->SetExpectedBrightness(int(s.intensity));
    selector->SetBrightnessLowThresh(0.6f);
    selector->SetSizeLowThresh(0.6f);
    selector->SetSizeHighThresh(3.0f);
    std::unique_ptr<Regions> spots(selector->Select(c->GetRegions()));
    if (kvx::FindGridFromImage::CheckForGettingGoodNumberOfSpots(unsigned(spots->GetNumElements()),
                                                                 n, n, n) != 0)
    {
      state.SkipWithError("wrong count");
      break;
    }
    auto grid = kvx::MakeNew<kvx::DetectGridRPTV>();
    grid->SetGridSize(GridX, GridY);
    grid->GetGridContainer()->SetDetectEntireGrid();
    grid->SetRegions(spots.get());
    grid->SetProjectionThreshold(26.0f * 4.9f / 3.0f);
    grid->SetFailureThreshold(0.25f);
    grid->SetLowSizeFractionalThreshold(0.5f);
    grid->SetHighSizeFractionalThreshold(2.0f);
    grid->SetMaxAngleThreshold(0.5f);
    if (grid->Update() != 0)
    {
      state.SkipWithError("no grid");
      break;
    }
    steps->WorkExtraHardOnEdgeSpots(grid.Get(), *spots);
    steps->WorkExtraHardOnEdgeSpotsB(grid.Get(), *spots);
    kvx::DisplayOrientation::SetRectGridData(0, grid.Get(), *spots, out.data());
    grid->SetRegions(nullptr);
  }
}
BENCHMARK(BM_FindGridWithoutDiagnosticPicture)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The plain pass: lit pixels by a fixed threshold, labelled, selected and
// ordered into the grid.
struct PlainPass
{
  kvx::SmartPointer<Mask> gray = kvx::MakeNew<Mask>();
  kvx::SmartPointer<Labelling> labelling = kvx::MakeNew<Labelling>();

  PlainPass()
  {
    gray->SetWidth(Width);
    gray->SetHeight(Height);
    gray->Allocate();
    labelling->SetInput(gray.Get());
    labelling->SetOutputImageSizeToInputImageSize();
    labelling->SetInitialize(false);
    labelling->SetThreshold(1 << 30);
  }

  // `fast`: the lit pixels 16 at a time, as bench_spots' pass finds them.
  int Run(Scene const &s, bool fast = false)
  {
    unsigned char const *c = s.spots->GetDataPointer();
    unsigned char *g = gray->GetDataPointer();
    unsigned short *l = labelling->GetOutput()->GetDataPointer();
    if (fast)
    {
      kvx::bench::LitPixels(c, g, l, int64_t(Width) * Height);
    }
    for (int64_t i = 0; !fast && i < int64_t(Width) * Height; ++i, c += 3)
    {
      int const sum = c[0] + c[1] + c[2];
      g[i] = sum >= 300 ? (unsigned char)(sum / 3) : 0;
      l[i] = g[i] ? 0 : 65535;
    }
    labelling->Update();
    Regions const *found = labelling->GetRegions();
    Regions regions(found->GetNumElements());
    for (int i = 0; i < found->GetNumElements(); ++i)
    {
      regions.Push((*found)[i]);
    }
    auto selector = kvx::MakeNew<kvx::RegionSelector>();
    selector->SetExpectedNumber(GridX * GridY);
    selector->SetExpectedSize(700);
    selector->SetExpectedBrightness(200);
    std::unique_ptr<Regions> spots(selector->Select(&regions));
    auto grid = kvx::MakeNew<kvx::DetectGridRPTV>();
    grid->SetGridSize(GridX, GridY);
    grid->SetRegions(spots.get());
    grid->SetProjectionThreshold(4.0f);
    grid->SetFailureThreshold(0.25f);
    grid->SetLowSizeFractionalThreshold(0.5f);
    grid->SetHighSizeFractionalThreshold(2.0f);
    grid->SetMaxAngleThreshold(0.5f);
    grid->GetGridContainer()->SetDetectEntireGrid();
    return grid->Update();
  }
};

void BM_PlainSpotPass(benchmark::State &state)
{
  Scene const &s = Get();
  PlainPass pass;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(pass.Run(s));
  }
}
BENCHMARK(BM_PlainSpotPass)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Bright region of the lit picture, then the plain pass, objects made
// afresh each time.
void BM_WholePass(benchmark::State &state)
{
  Scene const &s = Get();
  double const wallStart = WallSeconds();
  double const cpuStart = CpuSeconds();
  for (auto _ : state)
  {
    kvx::SmartPointer<kvx::RunLengthEncodedImage<unsigned char>> bright;
    unsigned intensity = 0;
    Scene::SelectBright(s.lit.Get(), true, bright, intensity);
    PlainPass pass;
    benchmark::DoNotOptimize(pass.Run(s));
  }
  g_WholePass.Add(state, wallStart, cpuStart);
}
BENCHMARK(BM_WholePass)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same with the lit pixels found 16 at a time: bench_spots' fast pass.
void BM_FastWholePass(benchmark::State &state)
{
  Scene const &s = Get();
  double const wallStart = WallSeconds();
  double const cpuStart = CpuSeconds();
  for (auto _ : state)
  {
    kvx::SmartPointer<kvx::RunLengthEncodedImage<unsigned char>> bright;
    unsigned intensity = 0;
    Scene::SelectBright(s.lit.Get(), true, bright, intensity);
    PlainPass pass;
    benchmark::DoNotOptimize(pass.Run(s, true));
  }
  g_FastPass.Add(state, wallStart, cpuStart);
}
BENCHMARK(BM_FastWholePass)->Unit(benchmark::kMillisecond)->MinTime(1.0);
} // namespace

int main(int argc, char **argv)
{
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
  {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  double const wall = Median(g_FindGrid.Wall) / Median(g_WholePass.Wall);
  double const cpu = Median(g_FindGrid.Cpu) / Median(g_WholePass.Cpu);
  if (wall > 0.0 && cpu > 0.0)
  {
    std::printf("bench_grid_finding: %-46s %5.2f  (target <= 1.0: %s)\n",
                "FindGrid over the whole spot pass, wall time", wall,
                wall <= 1.0 ? "met" : "NOT met");
    std::printf("bench_grid_finding: %-46s %5.2f  (all threads' work)\n",
                "FindGrid over the whole spot pass, CPU time", cpu);
  }
  double const fast = Median(g_FindGrid.Wall) / Median(g_FastPass.Wall);
  if (fast > 0.0)
  {
    std::printf("bench_grid_finding: %-46s %5.2f  (target <= 1.0: %s)\n",
                "FindGrid over the fast spot pass, wall time", fast,
                fast <= 1.0 ? "met" : "NOT met");
  }
  double const queued = Median(g_FindGridWithWriter.Wall) / Median(g_FastPass.Wall);
  if (queued > 0.0)
  {
    std::printf("bench_grid_finding: %-46s %5.2f  (as the calibration runs it)\n",
                "FindGrid, picture writer, over the fast pass", queued);
  }
  benchmark::Shutdown();
  return 0;
}
