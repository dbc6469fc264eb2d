// The picture analysis of one projector on a 24-megapixel camera picture:
// the bright-region selection of a projector showing white, and the
// detection of its 40 x 25 spot grid (labelling the lit pixels, choosing the
// spots among the regions, ordering them into the grid). With OpenCV
// installed, its single-thread connected components on the same spot
// picture give the yardstick.
#include "kvxBrightRegionSelector.h"
#include "kvxDetectGrid.h"
#include "kvxDetectGridRPTV.h"
#include "kvxImageConnectivity.h"
#include "kvxRegionSelector.h"
#include "kvxSmartPointer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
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

constexpr int Width = 6000;
constexpr int Height = 4000;
constexpr int GridX = 40;
constexpr int GridY = 25;

uint32_t Lcg(uint32_t &state)
{
  state = state * 214013u + 2531011u;
  return (state >> 16) & 0x7FFF;
}

kvx::SmartPointer<Picture> Dark(uint32_t seed)
{
  auto p = kvx::MakeNew<Picture>();
  p->SetWidth(Width);
  p->SetHeight(Height);
  p->Allocate();
  unsigned char *d = p->GetDataPointer();
  for (int64_t i = 0; i < int64_t(Width) * Height * 3; ++i)
  {
    d[i] = (unsigned char)(10 + Lcg(seed) % 9);
  }
  return p;
}

// Camera position of grid point (u, v) in [0, 1]^2: a projector seen at an
// angle, with a little barrel distortion.
void Place(double u, double v, double &x, double &y)
{
  double const a = 2.0 * u - 1.0;
  double const b = 2.0 * v - 1.0;
  double const s = 1.0 - 0.04 * (a * a + b * b);
  double const w = 1.0 + 0.08 * a * s;
  x = 3000.0 + 2500.0 * a * s / w;
  y = 2000.0 + 1600.0 * b * s / w + 60.0 * a;
}

// The projector showing white: its lit quadrilateral, vignetted.
kvx::SmartPointer<Picture> LitProjector()
{
  auto p = Dark(1);
  uint32_t seed = 7;
  for (int y = 0; y < Height; ++y)
  {
    for (int x = 0; x < Width; ++x)
    {
      double const u = (x - 400.0) / 5200.0;
      double const v = (y - 300.0 - 0.02 * (x - 400.0)) / 3300.0;
      if (u < 0.0 || u > 1.0 || v < 0.0 || v > 1.0)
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
  for (int j = 0; j < GridY; ++j)
  {
    for (int i = 0; i < GridX; ++i)
    {
      double cx = 0.0, cy = 0.0;
      Place(i / double(GridX - 1), j / double(GridY - 1), cx, cy);
      double const r = 15.0;
      for (int y = int(cy - r); y <= int(cy + r); ++y)
      {
        for (int x = int(cx - r); x <= int(cx + r); ++x)
        {
          double const d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
          if (d2 <= r * r)
          {
            unsigned char *px = p->GetPixel(x, y);
            int const level = 180 + int(60.0 * (1.0 - d2 / (r * r))) + int(Lcg(seed) % 5);
            px[0] = px[1] = px[2] = (unsigned char)level;
          }
        }
      }
    }
  }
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

int SelectBrightRegion(Picture *picture, kvx::BrightRegionSelector *selector)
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
  return selector->Update();
}

// The spot picture's lit pixels (r + g + b of 300 or more), labelled.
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
  }

  Regions const *Label(Picture const *picture)
  {
    unsigned char const *c = picture->GetDataPointer();
    unsigned char *g = m_Gray->GetDataPointer();
    unsigned short *l = m_Labelling->GetOutput()->GetDataPointer();
    for (int64_t i = 0; i < int64_t(Width) * Height; ++i, c += 3)
    {
      int const sum = c[0] + c[1] + c[2];
      g[i] = sum >= 300 ? (unsigned char)(sum / 3) : 0;
      l[i] = g[i] ? 0 : 65535;
    }
    m_Labelling->Update();
    return m_Labelling->GetRegions();
  }

  Mask *Gray() const { return m_Gray.Get(); }

private:
  using Labelling = kvx::ImageConnectivity<Mask, kvx::PixelCompare<unsigned char, 1>>;
  kvx::SmartPointer<Mask> m_Gray;
  kvx::SmartPointer<Labelling> m_Labelling;
};

int DetectSpots(Regions const *found)
{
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

void BM_BrightRegionSelection(benchmark::State &state)
{
  Pictures const &p = Get();
  auto selector = kvx::MakeNew<kvx::BrightRegionSelector>();
  for (auto _ : state)
  {
    int const r = SelectBrightRegion(p.lit.Get(), selector.Get());
    if (r != 0)
    {
      state.SkipWithError("bright region not found");
      break;
    }
  }
  state.counters["width"] = selector->GetBrightX();
}
BENCHMARK(BM_BrightRegionSelection)->Unit(benchmark::kMillisecond);

void BM_SpotLabelling(benchmark::State &state)
{
  Pictures const &p = Get();
  SpotLabels labels;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(labels.Label(p.spots.Get()));
  }
}
BENCHMARK(BM_SpotLabelling)->Unit(benchmark::kMillisecond);

void BM_SpotGridFromRegions(benchmark::State &state)
{
  Pictures const &p = Get();
  SpotLabels labels;
  Regions const *found = labels.Label(p.spots.Get());
  for (auto _ : state)
  {
    if (DetectSpots(found) != 0)
    {
      state.SkipWithError("grid not found");
      break;
    }
  }
  state.counters["regions"] = found->GetNumElements();
}
BENCHMARK(BM_SpotGridFromRegions)->Unit(benchmark::kMillisecond);

// Bright region, then the spot grid inside it: one projector's pictures.
void BM_WholePass(benchmark::State &state)
{
  Pictures const &p = Get();
  auto selector = kvx::MakeNew<kvx::BrightRegionSelector>();
  SpotLabels labels;
  for (auto _ : state)
  {
    if (SelectBrightRegion(p.lit.Get(), selector.Get()) != 0 ||
        DetectSpots(labels.Label(p.spots.Get())) != 0)
    {
      state.SkipWithError("pass failed");
      break;
    }
  }
}
BENCHMARK(BM_WholePass)->Unit(benchmark::kMillisecond);

#ifdef KVX_HAVE_OPENCV
void BM_OpenCvConnectedComponents(benchmark::State &state)
{
  Pictures const &p = Get();
  SpotLabels labels;
  labels.Label(p.spots.Get());
  cv::setNumThreads(1);
  cv::Mat const gray(Height, Width, CV_8UC1, labels.Gray()->GetDataPointer());
  cv::Mat binary;
  cv::threshold(gray, binary, 0, 255, cv::THRESH_BINARY);
  cv::Mat out, stats, centroids;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(
        cv::connectedComponentsWithStats(binary, out, stats, centroids, 4, CV_16U));
  }
}
BENCHMARK(BM_OpenCvConnectedComponents)->Unit(benchmark::kMillisecond);
#endif
} // namespace
