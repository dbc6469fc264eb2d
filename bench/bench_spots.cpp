// The picture analysis of one projector on a 24-megapixel camera picture, as
// the calibration does it: the bright-region selection of the projector
// showing white (its mask kept run-length encoded, the selector released),
// then the detection of its 40 x 25 spot grid (labelling the lit pixels,
// choosing the spots among the regions, ordering them into the grid).
//
// Each part runs cold (fresh objects every time, as a calibration run meets
// them) and warm (objects reused). With OpenCV installed, its single-thread
// connected components of the same spot picture and its square-kernel
// dilation of the bright mask are the yardsticks, timed in the same loops;
// the counters *_over_opencv are the ratios. Both sides of every ratio are
// timed in process CPU time (user and system, so page faults of fresh
// memory count), which a busy machine disturbs far less than the wall
// clock; everything runs on one thread. BM_WholePassMemory reports the
// peak memory the whole pass adds beyond its two colour pictures, in 8-bit
// channels of the picture (extra_over_channel). The ratios and their
// targets are printed again at the end.
//
// Before anything is timed, the results (bright region, regions, spot
// positions in grid order, dilations) are checked against their pinned
// digests; the program stops with an error when one moved.
#include "kvxBenchSpotScene.h"
#include "kvxBrightRegionSelector.h"
#include "kvxDetectGridRPTV.h"
#include "kvxDilateImage.h"
#include "kvxImageConnectivity.h"
#include "kvxLargePages.h"
#include "kvxRegionSelector.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxSmartPointer.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#ifdef KVX_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace
{
using Picture = kvx::Data2D<unsigned char, 3>;
using Mask = kvx::Data2D<unsigned char, 1>;
using Regions = kvx::Stack<kvx::ConnectedRegion>;
using Compressed = kvx::RunLengthEncodedImage<unsigned char>;
using Labelling = kvx::ImageConnectivity<Mask, kvx::PixelCompare<unsigned char, 1>>;
using Dilation = kvx::DilateImage<Mask, Mask>;

using kvx::bench::Dark;
using kvx::bench::GridX;
using kvx::bench::GridY;
using kvx::bench::Height;
using kvx::bench::Lcg;
using kvx::bench::LitPixels;
using kvx::bench::Width;

// Digests of today's results; any change of the analysis that moves a
// result fails the check below.
constexpr uint64_t PinnedBright = 0xa1063d1d8b7f9a72ull;
constexpr uint64_t PinnedSpots = 0xac3d9f3eee32e0f3ull;
constexpr uint64_t PinnedDilation2 = 0x5ff45e9c2d53c860ull;
constexpr uint64_t PinnedDilation10 = 0x89f48c2dfd21a670ull;

// Large blocks always come from fresh pages and go back on release, as in
// a calibration process, so that the cold runs and the memory peak are not
// flattered by blocks an earlier run left in the heap.
int const FreshLargeBlocks = []
{
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 20);
  return 0;
}();

// The projector showing white: its lit quadrilateral, vignetted.
kvx::SmartPointer<Picture> LitProjector()
{
  auto p = Dark(1);
  uint32_t seed = 7;
  for (int y = 0; y < Height; ++y)
  {
    for (int x = 0; x < Width; ++x)
    {
      double u = 0.0, v = 0.0;
      if (!kvx::bench::InProjector(x, y, u, v))
      {
        continue;
      }
      int const level = 200 + int(30.0 * (1.0 - std::fabs(2.0 * u - 1.0))) + int(Lcg(seed) % 7);
      unsigned char *px = p->GetPixel(x, y);
      px[0] = px[1] = px[2] = (unsigned char)level;
    }
  }
  return p;
}

// The projector's 40 x 25 spot grid, spots of about 700 pixels.
kvx::SmartPointer<Picture> SpotGrid()
{
  auto p = Dark(3);
  uint32_t seed = 11;
  kvx::bench::DrawSpots(*p, seed);
  return p;
}

struct Pictures
{
  kvx::SmartPointer<Picture> lit = LitProjector();
  kvx::SmartPointer<Picture> spots = SpotGrid();
};

Pictures const &Get()
{
  static Pictures const pictures;
  return pictures;
}

int64_t Pixels()
{
  return int64_t(Width) * Height;
}

uint64_t Fnv(uint64_t h, void const *data, size_t size)
{
  auto const *b = static_cast<unsigned char const *>(data);
  for (size_t i = 0; i < size; ++i)
  {
    h = (h ^ b[i]) * 0x100000001b3ull;
  }
  return h;
}

constexpr uint64_t FnvStart = 0xcbf29ce484222325ull;

// What the calibration keeps of the bright region.
struct Bright
{
  int width = 0;
  int height = 0;
  unsigned intensity = 0;
  kvx::SmartPointer<Compressed> mask;
};

int SelectBrightRegion(Picture *picture, kvx::BrightRegionSelector *selector, Bright &out)
{
  selector->GetBrightFilter()->SetInput(picture);
  if (selector->GetBrightFilter()->GetOutput()->GetWidth() != picture->GetWidth())
  {
    selector->GetBrightFilter()->SetOutputImageSizeToInputImageSize();
  }
  selector->GetBrightFilter()->SetColorChannelShown(-1);
  selector->SetInitialHighThreshold(0.5f);
  selector->SetMaxSkew(3.0f);
  selector->SetMinRegionSizeX(100);
  selector->SetMinRegionSizeY(100);
  selector->SetCheckForRegionTouchesEdgeOfImage(1);
  selector->SetStopLightLeakage(0);
  if (int const err = selector->Update())
  {
    return err;
  }
  out.width = selector->GetBrightX();
  out.height = selector->GetBrightY();
  out.intensity = selector->GetBrightFilter()->GetAverageIntensity();
  out.mask = kvx::MakeNew<Compressed>();
  return out.mask->Compress(*selector->GetBrightFilter()->GetOutput(), 1000);
}

class SpotLabels
{
public:
  SpotLabels()
  {
    m_Gray = kvx::MakeNew<Mask>();
    m_Gray->SetWidth(Width);
    m_Gray->SetHeight(Height);
    m_Gray->Allocate();
    m_Labelling = kvx::MakeNew<Labelling>();
    m_Labelling->SetInput(m_Gray.Get());
    m_Labelling->SetOutputImageSizeToInputImageSize();
    m_Labelling->SetInitialize(false);
    m_Labelling->SetThreshold(1 << 30);
    kvx::detail::AdviseLargePages(m_Gray->GetDataPointer(), size_t(Pixels()));
    kvx::detail::AdviseLargePages(m_Labelling->GetOutput()->GetDataPointer(),
                                  size_t(Pixels()) * sizeof(unsigned short));
  }

  Regions const *Label(Picture const *picture)
  {
    LitPixels(picture->GetDataPointer(), m_Gray->GetDataPointer(),
              m_Labelling->GetOutput()->GetDataPointer(), Pixels());
    if (m_Labelling->Update() != 0)
    {
      return nullptr;
    }
    return m_Labelling->GetRegions();
  }

  Mask *Gray() const { return m_Gray.Get(); }

private:
  kvx::SmartPointer<Mask> m_Gray;
  kvx::SmartPointer<Labelling> m_Labelling;
};

// The spots in grid order, row by row; a cell without a spot stays zero.
struct Grid
{
  int regions = 0;
  std::vector<kvx::ConnectedRegion> cells;
};

int DetectSpots(Regions const *found, Grid *out)
{
  if (!found)
  {
    return 1;
  }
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
  if (int const err = grid->Update())
  {
    return err;
  }
  if (out)
  {
    out->regions = found->GetNumElements();
    out->cells.assign(size_t(GridX * GridY), kvx::ConnectedRegion());
    int offset = 0, stride = 0;
    kvx::DataArray<int> const *cells = grid->GetOutputSpot(offset, stride);
    for (int y = 0; y < GridY; ++y)
    {
      for (int x = 0; x < GridX; ++x)
      {
        int const id = cells->GetDataPointer()[y * stride + offset + x];
        if (id >= 0)
        {
          out->cells[size_t(y * GridX + x)] = (*spots)[id];
        }
      }
    }
  }
  return 0;
}

// The whole pass of one projector; objects are made here when none are
// given (cold), else reused (warm).
struct Reused
{
  kvx::SmartPointer<kvx::BrightRegionSelector> selector = kvx::MakeNew<kvx::BrightRegionSelector>();
  SpotLabels labels;
};

int WholePass(Reused *reused, Bright &bright, Grid *grid)
{
  Pictures const &p = Get();
  if (reused)
  {
    if (int const err = SelectBrightRegion(p.lit.Get(), reused->selector.Get(), bright))
    {
      return err;
    }
    return DetectSpots(reused->labels.Label(p.spots.Get()), grid);
  }
  {
    auto selector = kvx::MakeNew<kvx::BrightRegionSelector>();
    if (int const err = SelectBrightRegion(p.lit.Get(), selector.Get(), bright))
    {
      return err;
    }
  }
  SpotLabels labels;
  return DetectSpots(labels.Label(p.spots.Get()), grid);
}

// The mask of the bright region, decoded, as the dilations' input.
Mask *BrightMask()
{
  static kvx::SmartPointer<Mask> const mask = []
  {
    Bright bright;
    WholePass(nullptr, bright, nullptr);
    auto m = kvx::MakeNew<Mask>();
    if (bright.mask)
    {
      bright.mask->Uncompress(*m);
    }
    return m;
  }();
  return mask.Get();
}

kvx::SmartPointer<Dilation> MakeDilation(int radius)
{
  auto d = kvx::MakeNew<Dilation>();
  d->SetInput(BrightMask());
  d->SetOutputImageSizeToInputImageSize();
  d->SetMode(1);
  d->SetDilateNumber(radius);
  return d;
}

uint64_t DigestOfDilation(int radius)
{
  auto d = MakeDilation(radius);
  d->Update();
  return Fnv(FnvStart, d->GetOutput()->GetDataPointer(), size_t(Pixels()));
}

// Today's results, or the first difference found.
bool CheckPinnedResults()
{
  Bright bright;
  Grid grid;
  if (int const err = WholePass(nullptr, bright, &grid))
  {
    std::fprintf(stderr, "bench_spots: the pass failed with %d\n", err);
    return false;
  }
  kvx::UncompressedImage mask(bright.mask.Get());
  uint64_t b = Fnv(FnvStart, &bright.width, sizeof bright.width);
  b = Fnv(b, &bright.height, sizeof bright.height);
  b = Fnv(b, &bright.intensity, sizeof bright.intensity);
  b = Fnv(b, mask.GetImage()->GetDataPointer(), size_t(Pixels()));
  uint64_t s = Fnv(FnvStart, &grid.regions, sizeof grid.regions);
  int found = 0;
  for (kvx::ConnectedRegion const &r : grid.cells)
  {
    found += r.NumPixels ? 1 : 0;
    s = Fnv(s, &r.Label, sizeof r.Label);
    s = Fnv(s, &r.NumPixels, sizeof r.NumPixels);
    s = Fnv(s, &r.AverageIntensity, sizeof r.AverageIntensity);
    s = Fnv(s, r.Center, sizeof r.Center);
  }
  uint64_t const d2 = DigestOfDilation(2);
  uint64_t const d10 = DigestOfDilation(10);
  std::printf("bench_spots: bright %d x %d, %d regions, %d of %d spots in the grid\n", bright.width,
              bright.height, grid.regions, found, GridX * GridY);
  struct
  {
    char const *what;
    uint64_t got;
    uint64_t pinned;
  } const checks[] = {{"bright region", b, PinnedBright},
                      {"spot grid", s, PinnedSpots},
                      {"dilation by 2", d2, PinnedDilation2},
                      {"dilation by 10", d10, PinnedDilation10}};
  bool same = true;
  for (auto const &c : checks)
  {
    if (c.got != c.pinned)
    {
      std::fprintf(stderr,
                   "bench_spots: the %s moved: digest 0x%016" PRIx64 ", pinned 0x%016" PRIx64 "\n",
                   c.what, c.got, c.pinned);
      same = false;
    }
  }
  return same;
}

// The ratios the benchmarks found, with their targets, printed at the end.
struct Ratio
{
  char const *what;
  double target;
  double value = -1.0;
};
Ratio g_Ratios[] = {{"whole pass, cold, over one OpenCV labelling", 1.5},
                    {"whole pass, warm, over one OpenCV labelling", 1.5},
                    {"extra memory of the pass, in 8-bit channels", 4.0},
                    {"dilation by 2 over cv::dilate (5 x 5)", 1.0},
                    {"dilation by 10 over cv::dilate (21 x 21)", 2.0}};
enum RatioIndex
{
  PassCold,
  PassWarm,
  PassMemory,
  Dilation2,
  Dilation10
};

void PrintRatios()
{
  for (Ratio const &r : g_Ratios)
  {
    if (r.value >= 0.0)
    {
      std::printf("bench_spots: %-46s %5.2f  (target <= %.1f: %s)\n", r.what, r.value, r.target,
                  r.value <= r.target ? "met" : "NOT met");
    }
  }
}

// Process CPU seconds.
double CpuSeconds()
{
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

double Seconds(double start)
{
  return CpuSeconds() - start;
}

// Resident memory of the process in bytes: now ("VmRSS") or at its peak
// ("VmHWM").
int64_t StatusBytes(char const *key)
{
  std::ifstream status("/proc/self/status");
  std::string line;
  size_t const length = std::strlen(key);
  while (std::getline(status, line))
  {
    if (line.compare(0, length, key) == 0 && line.size() > length && line[length] == ':')
    {
      return std::atoll(line.c_str() + length + 1) * 1024;
    }
  }
  return -1;
}

// Starts a new peak of resident memory at the current size.
bool ResetPeak()
{
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return bool(clear);
}

#ifdef KVX_HAVE_OPENCV
// OpenCV's labelling of the spot picture's lit pixels, with its statistics.
struct OpenCvLabelling
{
  cv::Mat binary;
  cv::Mat labels, stats, centroids;
  OpenCvLabelling()
  {
    cv::setNumThreads(1);
    SpotLabels spots;
    spots.Label(Get().spots.Get());
    cv::Mat const gray(Height, Width, CV_8UC1, spots.Gray()->GetDataPointer());
    cv::threshold(gray, binary, 0, 255, cv::THRESH_BINARY);
  }
  // The seconds of one labelling; fresh result matrices when cold.
  double Run(bool cold)
  {
    if (cold)
    {
      labels = cv::Mat();
      stats = cv::Mat();
      centroids = cv::Mat();
    }
    double const start = CpuSeconds();
    benchmark::DoNotOptimize(
        cv::connectedComponentsWithStats(binary, labels, stats, centroids, 4, CV_16U));
    return Seconds(start);
  }
};
#endif

void BM_BrightRegionSelection(benchmark::State &state)
{
  bool const cold = state.range(0) != 0;
  Pictures const &p = Get();
  auto reused = kvx::MakeNew<kvx::BrightRegionSelector>();
  Bright bright;
  for (auto _ : state)
  {
    auto selector = cold ? kvx::MakeNew<kvx::BrightRegionSelector>() : reused;
    if (SelectBrightRegion(p.lit.Get(), selector.Get(), bright) != 0)
    {
      state.SkipWithError("bright region not found");
      break;
    }
  }
  state.counters["width"] = bright.width;
}
BENCHMARK(BM_BrightRegionSelection)
    ->ArgName("cold")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

void BM_SpotLabelling(benchmark::State &state)
{
  bool const cold = state.range(0) != 0;
  Pictures const &p = Get();
  auto reused = std::make_unique<SpotLabels>();
  for (auto _ : state)
  {
    if (cold)
    {
      SpotLabels labels;
      benchmark::DoNotOptimize(labels.Label(p.spots.Get()));
    }
    else
    {
      benchmark::DoNotOptimize(reused->Label(p.spots.Get()));
    }
  }
}
BENCHMARK(BM_SpotLabelling)
    ->ArgName("cold")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

void BM_SpotGridFromRegions(benchmark::State &state)
{
  Pictures const &p = Get();
  SpotLabels labels;
  Regions const *found = labels.Label(p.spots.Get());
  for (auto _ : state)
  {
    if (DetectSpots(found, nullptr) != 0)
    {
      state.SkipWithError("grid not found");
      break;
    }
  }
  state.counters["regions"] = found ? found->GetNumElements() : 0;
}
BENCHMARK(BM_SpotGridFromRegions)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Bright region, then the spot grid: one projector's pictures. With OpenCV,
// each pass is followed by one OpenCV labelling of the spot picture (its
// result matrices reused, its fastest form), and the ratio of the two
// totals is reported.
void BM_WholePass(benchmark::State &state)
{
  bool const cold = state.range(0) != 0;
  std::unique_ptr<Reused> reused(cold ? nullptr : new Reused);
#ifdef KVX_HAVE_OPENCV
  OpenCvLabelling opencv;
  opencv.Run(false);
  double theirs = 0.0;
#endif
  double ours = 0.0;
  Bright bright;
  for (auto _ : state)
  {
    double const start = CpuSeconds();
    if (WholePass(reused.get(), bright, nullptr) != 0)
    {
      state.SkipWithError("pass failed");
      break;
    }
    ours += Seconds(start);
#ifdef KVX_HAVE_OPENCV
    theirs += opencv.Run(false);
#endif
  }
  state.counters["pass_ms"] = 1000.0 * ours / double(std::max<int64_t>(state.iterations(), 1));
#ifdef KVX_HAVE_OPENCV
  state.counters["opencv_ms"] = 1000.0 * theirs / double(std::max<int64_t>(state.iterations(), 1));
  state.counters["pass_over_opencv"] = theirs > 0.0 ? ours / theirs : 0.0;
  if (theirs > 0.0)
  {
    g_Ratios[cold ? PassCold : PassWarm].value = ours / theirs;
  }
#endif
}
BENCHMARK(BM_WholePass)
    ->ArgName("cold")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

// The peak of resident memory during one cold pass, beyond what the process
// held before it (the two colour pictures), in 8-bit channels of the picture.
void BM_WholePassMemory(benchmark::State &state)
{
  Get();
  double extra = -1.0;
  for (auto _ : state)
  {
    int64_t const before = StatusBytes("VmRSS");
    bool const reset = ResetPeak();
    Bright bright;
    if (WholePass(nullptr, bright, nullptr) != 0)
    {
      state.SkipWithError("pass failed");
      break;
    }
    int64_t const peak = StatusBytes("VmHWM");
    if (!reset || before < 0 || peak < 0)
    {
      state.SkipWithError("no peak of resident memory from /proc/self");
      break;
    }
    extra = double(peak - before);
  }
  state.counters["extra_MB"] = extra / 1e6;
  state.counters["extra_over_channel"] = extra / double(Pixels());
  if (extra >= 0.0)
  {
    g_Ratios[PassMemory].value = extra / double(Pixels());
  }
}
BENCHMARK(BM_WholePassMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// Ring dilation of the bright mask; with OpenCV each run is followed by
// cv::dilate with the square kernel of the same radius, whose result is
// checked to cover the same pixels.
void BM_Dilation(benchmark::State &state)
{
  int const radius = int(state.range(0));
  auto d = MakeDilation(radius);
  d->Update();
#ifdef KVX_HAVE_OPENCV
  cv::setNumThreads(1);
  cv::Mat const in(Height, Width, CV_8UC1, BrightMask()->GetDataPointer());
  cv::Mat const kernel =
      cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * radius + 1, 2 * radius + 1));
  cv::Mat out;
  cv::dilate(in, out, kernel);
  {
    cv::Mat const ours(Height, Width, CV_8UC1, d->GetOutput()->GetDataPointer());
    if (cv::countNonZero((ours != 0) != (out != 0)) != 0)
    {
      state.SkipWithError("the dilation differs from OpenCV's");
      return;
    }
  }
  double theirs = 0.0;
#endif
  double ours = 0.0;
  for (auto _ : state)
  {
    double const start = CpuSeconds();
    d->Update();
    benchmark::DoNotOptimize(d->GetOutput()->GetDataPointer());
    ours += Seconds(start);
#ifdef KVX_HAVE_OPENCV
    double const cvStart = CpuSeconds();
    cv::dilate(in, out, kernel);
    benchmark::DoNotOptimize(out.data);
    theirs += Seconds(cvStart);
#endif
  }
#ifdef KVX_HAVE_OPENCV
  state.counters["dilate_over_opencv"] = theirs > 0.0 ? ours / theirs : 0.0;
  if (theirs > 0.0 && (radius == 2 || radius == 10))
  {
    g_Ratios[radius == 2 ? Dilation2 : Dilation10].value = ours / theirs;
  }
#endif
  state.SetItemsProcessed(state.iterations() * Pixels());
}
BENCHMARK(BM_Dilation)
    ->ArgName("radius")
    ->Arg(2)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
} // namespace

int main(int argc, char **argv)
{
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
  {
    return 1;
  }
  if (FreshLargeBlocks != 0 || !CheckPinnedResults())
  {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  PrintRatios();
  benchmark::Shutdown();
  return 0;
}
