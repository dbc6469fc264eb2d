// The image work done on whole camera pictures: connected-region labelling,
// ring dilation and reading a picture file, on a synthetic 24-megapixel
// (6000 x 4000) picture of a spot grid. When OpenCV is present, the labelling
// is also timed against cv::connectedComponentsWithStats on one thread and the
// ratio is reported (counter kvx_over_opencv).
#include "kvxDilateImage.h"
#include "kvxImageConnectivity.h"
#include "kvxImageWriter.h"
#include "kvxPaths.h"
#include "kvxSmartPointer.h"
#include "kvxWindowsReadImageFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>

#ifdef KVX_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace
{
constexpr int Width = 6000;
constexpr int Height = 4000;

using Mask = kvx::Data2D<unsigned char, 1>;
using Colour = kvx::Data2D<unsigned char, 3>;
using Connectivity = kvx::ImageConnectivity<Mask, kvx::PixelCompare<unsigned char, 1>>;

// Bright round spots of radius 9 every 40 pixels, with a few noise pixels.
kvx::SmartPointer<Mask> const &SpotMask()
{
  static kvx::SmartPointer<Mask> mask = []
  {
    auto m = kvx::MakeNew<Mask>();
    m->SetWidth(Width);
    m->SetHeight(Height);
    m->Allocate();
    m->Zero();
    unsigned char *p = m->GetDataPointer();
    for (int cy = 20; cy < Height; cy += 40)
    {
      for (int cx = 20; cx < Width; cx += 40)
      {
        for (int dy = -9; dy <= 9; ++dy)
        {
          for (int dx = -9; dx <= 9; ++dx)
          {
            if (dx * dx + dy * dy <= 81)
            {
              p[size_t(cy + dy) * Width + size_t(cx + dx)] = 255;
            }
          }
        }
      }
    }
    std::mt19937 random(1);
    for (int i = 0; i < 20000; ++i)
    {
      p[random() % (size_t(Width) * Height)] = 255;
    }
    return m;
  }();
  return mask;
}

void BM_Labelling(benchmark::State &state)
{
  auto c = kvx::MakeNew<Connectivity>();
  c->SetInput(SpotMask().Get());
  c->SetOutputImageSizeToInputImageSize();
  c->SetThreshold(1);
  for (auto _ : state)
  {
    c->Update();
    benchmark::DoNotOptimize(c->GetRegions());
  }
  state.counters["regions"] = c->GetRegions()->GetNumElements();
  state.SetItemsProcessed(state.iterations() * int64_t(Width) * Height);
}
BENCHMARK(BM_Labelling)->Unit(benchmark::kMillisecond);

#ifdef KVX_HAVE_OPENCV
double LabelOnce(Connectivity *c)
{
  auto const start = std::chrono::steady_clock::now();
  c->Update();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_LabellingAgainstOpenCV(benchmark::State &state)
{
  cv::setNumThreads(1);
  auto c = kvx::MakeNew<Connectivity>();
  c->SetInput(SpotMask().Get());
  c->SetOutputImageSizeToInputImageSize();
  c->SetThreshold(1);
  cv::Mat const mat(Height, Width, CV_8UC1, SpotMask()->GetDataPointer());
  cv::Mat labels, stats, centroids;
  double ours = 0.0, theirs = 0.0;
  for (auto _ : state)
  {
    ours += LabelOnce(c.Get());
    auto const start = std::chrono::steady_clock::now();
    cv::connectedComponentsWithStats(mat, labels, stats, centroids, 4, CV_32S);
    theirs += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["kvx_over_opencv"] = theirs > 0.0 ? ours / theirs : 0.0;
}
BENCHMARK(BM_LabellingAgainstOpenCV)->Unit(benchmark::kMillisecond)->Iterations(5);
#endif

void BM_Dilation(benchmark::State &state)
{
  auto d = kvx::MakeNew<kvx::DilateImage<Mask, Mask>>();
  d->SetInput(SpotMask().Get());
  d->SetOutputImageSizeToInputImageSize();
  d->SetMode(1);
  d->SetDilateNumber(int(state.range(0)));
  for (auto _ : state)
  {
    d->Update();
    benchmark::DoNotOptimize(d->GetOutput()->GetDataPointer());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(Width) * Height);
}
BENCHMARK(BM_Dilation)->Arg(2)->Arg(100)->Unit(benchmark::kMillisecond);

// A 24-megapixel camera-like JPEG, written once.
std::string const &PictureFile()
{
  static std::string const file = []
  {
    std::string const name =
        kvx::platform::TemporaryRoot() + "bench_images_" + std::to_string(::getpid()) + ".jpg";
    auto picture = kvx::MakeNew<Colour>();
    picture->SetWidth(Width);
    picture->SetHeight(Height);
    picture->Allocate();
    unsigned char *p = picture->GetDataPointer();
    unsigned char const *m = SpotMask()->GetDataPointer();
    for (size_t i = 0; i < size_t(Width) * Height; ++i)
    {
      p[3 * i] = (unsigned char)(m[i] / 2 + 20);
      p[3 * i + 1] = (unsigned char)(m[i] / 3 + 30);
      p[3 * i + 2] = (unsigned char)(m[i] / 4 + 40);
    }
    kvx::ImageWriter::Write(name.c_str(), picture.Get());
    std::atexit([] { std::remove(PictureFile().c_str()); });
    return name;
  }();
  return file;
}

void BM_ReadPicture(benchmark::State &state)
{
  std::string const &file = PictureFile();
  auto reader = kvx::MakeNew<kvx::WindowsReadImageFile>();
  reader->SetFileName(file);
  for (auto _ : state)
  {
    if (reader->Update() != 0)
    {
      state.SkipWithError("the picture could not be read");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(Width) * Height);
}
BENCHMARK(BM_ReadPicture)->Unit(benchmark::kMillisecond);
} // namespace
