#include "kvxImageConnectivity.h"
#include "kvxLabellingReference.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
using Mono = kvx::Data2D<unsigned char, 1>;
using Color = kvx::Data2D<unsigned char, 3>;
using Labels = kvx::MonochromeImage<unsigned short>;
using MonoConnectivity = kvx::ImageConnectivity<Mono, kvx::PixelCompare<unsigned char, 1>>;
using BoundaryConnectivity = kvx::ImageConnectivity<Mono, kvx::NoBoundariesComparison>;
using ColorConnectivity = kvx::ImageConnectivity<Color, kvx::PixelCompare<unsigned char, 3>>;

template <class TImage> kvx::SmartPointer<TImage> MakeImage(int w, int h, std::vector<int> const &v)
{
  auto image = kvx::MakeNew<TImage>();
  image->SetWidth(w);
  image->SetHeight(h);
  EXPECT_EQ(image->Allocate(), 0);
  for (size_t i = 0; i < v.size(); ++i)
  {
    image->GetDataPointer()[i] =
        (typename std::remove_reference_t<decltype(*image->GetDataPointer())>)v[i];
  }
  return image;
}

template <class TFilter, class TImage>
kvx::SmartPointer<TFilter> Label(TImage *image, int threshold, bool initialize = true,
                                 int *result = nullptr)
{
  auto c = kvx::MakeNew<TFilter>();
  c->SetInput(image);
  EXPECT_EQ(c->SetOutputImageSizeToInputImageSize(), 0);
  c->SetThreshold(threshold);
  c->SetInitialize(initialize);
  if (!initialize)
  {
    c->GetOutput()->Zero();
  }
  int const r = c->Update();
  if (result)
  {
    *result = r;
  }
  else
  {
    EXPECT_EQ(r, 0);
  }
  return c;
}

std::vector<int> LabelsOf(Labels const *l)
{
  return std::vector<int>(l->GetDataPointer(), l->GetDataPointer() + l->GetNumElements());
}

// A region's runs row by row are the pixels FillRegion paints for it, one
// pair per stretch however many runs the stretch was scanned as: a colour
// step splits the rows of a lit area into runs that rows below join into
// one region. Runs kept (smooth) and found again from the labels (noisy),
// in any bands, with and without the label image written.
TEST(ImageConnectivity, RegionRowRunsArePaintedRegions)
{
  std::mt19937 random(5);
  int const w = 151, h = 47;
  for (bool noisy : {false, true})
  {
    std::vector<int> v(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
    {
      for (int x = 0; x < w; ++x)
      {
        // A step of 60 at x = 75 above row 40, a ramp of 2 a pixel below.
        bool const lit = x > 8 + y / 3 && x < 140 - y / 5;
        int const step = y < 40 ? (x >= 75 ? 60 : 0) : std::clamp(2 * (x - 60), 0, 60);
        int const level = noisy ? int(random() % 3) * 90 : lit ? 100 + step : 10;
        for (int c = 0; c < 3; ++c)
        {
          v[3 * (size_t(y) * w + size_t(x)) + size_t(c)] = level;
        }
      }
    }
    auto image = MakeImage<Color>(w, h, v);
    for (int rows : {0, 1, 7})
    {
      for (bool write : {true, false})
      {
        auto c = kvx::MakeNew<ColorConnectivity>();
        c->SetInput(image.Get());
        ASSERT_EQ(c->SetOutputImageSizeToInputImageSize(), 0);
        c->SetThreshold(300);
        c->SetIntensityFloor(100);
        c->SetBandRows(rows);
        c->SetWriteLabels(write);
        ASSERT_EQ(c->Update(), 0);
        kvx::Stack<kvx::ConnectedRegion> const *regions = c->GetRegions();
        ASSERT_GT(regions->GetNumElements(), 0);
        int const n = regions->GetNumElements();
        for (int i = 0; i < n; i += std::max(1, n / 8))
        {
          unsigned short const label = (*regions)[i].Label;
          std::vector<unsigned char> painted(size_t(w) * h, 0);
          c->FillRegion(label, painted.data(), (unsigned char)1, (unsigned char)0);
          for (int y = 0; y < h; ++y)
          {
            std::vector<int> want;
            for (int x = 0; x < w; ++x)
            {
              unsigned char const *p = painted.data() + size_t(y) * w;
              if (p[x] && (x == 0 || !p[x - 1]))
              {
                want.push_back(x);
              }
              if (p[x] && (x + 1 == w || !p[x + 1]))
              {
                want.push_back(x + 1);
              }
            }
            std::vector<int> got = {-7};
            c->RegionRowRuns(label, y, got);
            want.insert(want.begin(), -7);
            ASSERT_EQ(got, want) << "noisy " << noisy << " rows " << rows << " label " << label
                                 << " row " << y;
          }
        }
      }
    }
  }
}
} // namespace

TEST(ImageConnectivity, EqualAreasOfOneChannelBecomeRegionsInScanOrder)
{
  // Background 0 with two blobs of 5 and a 9 that touches the second one.
  auto image = MakeImage<Mono>(5, 4, {0, 5, 5, 0, 0, //
                                      0, 5, 0, 0, 5, //
                                      0, 0, 0, 9, 5, //
                                      0, 0, 0, 0, 0});
  auto c = Label<MonoConnectivity>(image.Get(), 1);
  EXPECT_EQ(LabelsOf(c->GetOutput()), (std::vector<int>{1, 2, 2, 1, 1, //
                                                        1, 2, 1, 1, 3, //
                                                        1, 1, 1, 4, 3, //
                                                        1, 1, 1, 1, 1}));
  kvx::Stack<kvx::ConnectedRegion> const &r = *c->GetRegions();
  ASSERT_EQ(r.GetNumElements(), 4);
  EXPECT_EQ(r[0].NumPixels, 14u);
  EXPECT_EQ(r[0].AverageIntensity, 0u);
  EXPECT_FLOAT_EQ(r[0].Center[0], 0.0f); // all-dark region: centre (0, 0)
  EXPECT_EQ(r[1].NumPixels, 3u);
  EXPECT_EQ(r[1].AverageIntensity, 5u);
  EXPECT_FLOAT_EQ(r[1].Center[0], (1 + 2 + 1) / 3.0f);
  EXPECT_FLOAT_EQ(r[1].Center[1], 1 / 3.0f);
  EXPECT_EQ(r[3].Label, 4);
  EXPECT_FLOAT_EQ(r[3].Center[0], 3.0f);
  EXPECT_FLOAT_EQ(r[3].Center[1], 2.0f);
}

TEST(ImageConnectivity, PreMarkedPixelsBelongToNoRegion)
{
  auto image = MakeImage<Mono>(4, 1, {1, 1, 1, 1});
  auto c = kvx::MakeNew<MonoConnectivity>();
  c->SetInput(image.Get());
  c->SetOutputImageSizeToInputImageSize();
  c->GetOutput()->Zero();
  c->GetOutput()->GetDataPointer()[1] = 65535;
  c->SetThreshold(1);
  c->SetInitialize(false);
  EXPECT_EQ(c->Update(), 0);
  EXPECT_EQ(LabelsOf(c->GetOutput()), (std::vector<int>{1, 65535, 2, 2}));
  EXPECT_EQ(c->GetRegions()->GetNumElements(), 2);
}

TEST(ImageConnectivity, NoThresholdMakesEveryPixelARegionAndRunsOutOfLabels)
{
  auto small = MakeImage<Mono>(3, 2, {7, 7, 7, 7, 7, 7});
  auto c = Label<MonoConnectivity>(small.Get(), -1);
  EXPECT_EQ(LabelsOf(c->GetOutput()), (std::vector<int>{1, 2, 3, 4, 5, 6}));

  // 300 x 220 = 66000 pixels > 65534 labels.
  auto big = MakeImage<Mono>(300, 220, {});
  big->Zero();
  int result = 0;
  auto d = Label<MonoConnectivity>(big.Get(), 0, true, &result);
  EXPECT_EQ(result, kvx::KVX_TOO_MANY_REGIONS);
  EXPECT_EQ(d->GetRegions()->GetNumElements(), 65534);
  EXPECT_EQ(d->GetOutput()->GetDataPointer()[65533], 65534);
  EXPECT_EQ(d->GetOutput()->GetDataPointer()[65534], 0);
}

TEST(ImageConnectivity, TooManyRegionsKeepsTheRegionsOfTheScan)
{
  // A checkerboard: every pixel differs from its 4 neighbours.
  int const w = 300, h = 220;
  std::vector<int> v(size_t(w) * h);
  for (int i = 0; i < w * h; ++i)
  {
    v[size_t(i)] = ((i % w) + (i / w)) % 2 ? 200 : 10;
  }
  auto image = MakeImage<Mono>(w, h, v);
  int result = 0;
  auto c = Label<MonoConnectivity>(image.Get(), 1, true, &result);
  EXPECT_EQ(result, kvx::KVX_TOO_MANY_REGIONS);
  EXPECT_EQ(c->GetRegions()->GetNumElements(), 65534);
  EXPECT_EQ(c->GetOutput()->GetDataPointer()[65533], 65534);
  EXPECT_EQ(c->GetOutput()->GetDataPointer()[w * h - 1], 0);
}

TEST(ImageConnectivity, NoBoundariesGrowthStopsAtAClosedContour)
{
  // A ring of 1s encloses a zero pixel; the outside zeros take the ring.
  auto image = MakeImage<Mono>(5, 5, {0, 0, 0, 0, 0, //
                                      0, 1, 1, 1, 0, //
                                      0, 1, 0, 1, 0, //
                                      0, 1, 1, 1, 0, //
                                      0, 0, 0, 0, 0});
  auto c = Label<BoundaryConnectivity>(image.Get(), 1);
  EXPECT_EQ(LabelsOf(c->GetOutput()), (std::vector<int>{1, 1, 1, 1, 1, //
                                                        1, 1, 1, 1, 1, //
                                                        1, 1, 2, 1, 1, //
                                                        1, 1, 1, 1, 1, //
                                                        1, 1, 1, 1, 1}));
  ASSERT_EQ(c->GetRegions()->GetNumElements(), 2);
  EXPECT_EQ((*c->GetRegions())[0].NumPixels, 24u);
}

TEST(ImageConnectivity, LabelsAndSumsEqualTheDepthFirstScan)
{
  std::mt19937 random(7);
  for (int trial = 0; trial < 12; ++trial)
  {
    int const w = 17 + trial * 5, h = 13 + trial * 3;
    int const levels = 2 + trial % 4;
    std::vector<int> v(size_t(w) * h * 3);
    for (int &x : v)
    {
      x = int(random() % unsigned(levels)) * 40;
    }
    int const threshold = 1 + (trial % 3) * 2000;
    {
      auto image = MakeImage<Color>(w, h, v);
      std::vector<kvx::ConnectedRegion> expected;
      auto want = kvx::testing::ReferenceLabels<3, kvx::PixelCompare<unsigned char, 3>>(
          image->GetDataPointer(), w, h, threshold, expected);
      auto c = Label<ColorConnectivity>(image.Get(), threshold);
      ASSERT_EQ(LabelsOf(c->GetOutput()), want) << trial;
      ASSERT_EQ(c->GetRegions()->GetNumElements(), int(expected.size()));
      for (size_t i = 0; i < expected.size(); ++i)
      {
        auto const &got = (*c->GetRegions())[int(i)];
        EXPECT_EQ(got.Label, expected[i].Label);
        EXPECT_EQ(got.NumPixels, expected[i].NumPixels);
        EXPECT_EQ(got.AverageIntensity, expected[i].AverageIntensity);
        EXPECT_FLOAT_EQ(got.Center[0], expected[i].Center[0]);
        EXPECT_FLOAT_EQ(got.Center[1], expected[i].Center[1]);
      }
    }
    {
      std::vector<int> mono(v.begin(), v.begin() + w * h);
      auto image = MakeImage<Mono>(w, h, mono);
      std::vector<kvx::ConnectedRegion> expected;
      auto want = kvx::testing::ReferenceLabels<1, kvx::NoBoundariesComparison>(
          image->GetDataPointer(), w, h, 1, expected);
      auto c = Label<BoundaryConnectivity>(image.Get(), 1);
      ASSERT_EQ(LabelsOf(c->GetOutput()), want) << trial;
    }
  }
}

// Pictures of few long runs (whose runs the filter keeps between its two
// passes) and of many short ones (which it finds again), with pixels
// excluded beforehand.
TEST(ImageConnectivity, PreMarkedPicturesOfLongAndShortRunsEqualTheDepthFirstScan)
{
  std::mt19937 random(5);
  int const w = 150, h = 40;
  for (int trial = 0; trial < 6; ++trial)
  {
    bool const smooth = trial % 2 == 0;
    std::vector<int> v(size_t(w) * h);
    std::vector<int> marks(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y)
    {
      for (int x = 0; x < w; ++x)
      {
        size_t const i = size_t(y * w + x);
        // Smooth: two bands a row and a few blobs, one block excluded (a
        // few runs a row); else noise with scattered exclusions.
        if (smooth)
        {
          v[i] = ((x / 75 + y / 20) % 3) * 60 + (random() % 500 == 0 ? 200 : 0);
          marks[i] = (x >= 20 && x < 40 && y >= 5 && y < 15 + trial) ? 65535 : 0;
        }
        else
        {
          v[i] = int(random() % 4) * 30;
          marks[i] = random() % unsigned(3 + trial) == 0 ? 65535 : 0;
        }
      }
    }
    int const threshold = smooth ? 1 : 1000 * (trial % 3);
    auto image = MakeImage<Mono>(w, h, v);
    std::vector<kvx::ConnectedRegion> expected;
    auto want = kvx::testing::ReferenceLabels<1, kvx::PixelCompare<unsigned char, 1>>(
        image->GetDataPointer(), w, h, std::max(threshold, 1), expected, marks);
    auto c = kvx::MakeNew<MonoConnectivity>();
    c->SetInput(image.Get());
    ASSERT_EQ(c->SetOutputImageSizeToInputImageSize(), 0);
    std::copy(marks.begin(), marks.end(), c->GetOutput()->GetDataPointer());
    c->SetThreshold(std::max(threshold, 1));
    c->SetInitialize(false);
    ASSERT_EQ(c->Update(), 0);
    ASSERT_EQ(LabelsOf(c->GetOutput()), want) << trial;
    ASSERT_EQ(c->GetRegions()->GetNumElements(), int(expected.size())) << trial;
    for (size_t i = 0; i < expected.size(); ++i)
    {
      auto const &got = (*c->GetRegions())[int(i)];
      EXPECT_EQ(got.NumPixels, expected[i].NumPixels) << trial << " region " << i;
      EXPECT_EQ(got.AverageIntensity, expected[i].AverageIntensity) << trial << " region " << i;
      EXPECT_EQ(got.Center[0], expected[i].Center[0]) << trial << " region " << i;
      EXPECT_EQ(got.Center[1], expected[i].Center[1]) << trial << " region " << i;
    }
  }
}

// The raster passes go over bands of rows: whatever the bands, the labels
// and regions are those of the depth-first scan, for runs kept and found
// again, regions crossing many bands, empty rows and running out of labels.
TEST(ImageConnectivity, BandsOfAnyHeightGiveTheLabelsOfTheDepthFirstScan)
{
  std::mt19937 random(11);
  int const w = 90, h = 61;
  for (int trial = 0; trial < 4; ++trial)
  {
    std::vector<int> v(size_t(w) * h * 3);
    std::vector<int> marks(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y)
    {
      for (int x = 0; x < w; ++x)
      {
        size_t const i = size_t(y * w + x);
        bool const noisy = trial % 2 == 1;
        int const level = noisy ? int(random() % 3) * 50 : ((x / 45 + y / 9) % 2) * 90;
        for (int c = 0; c < 3; ++c)
        {
          v[3 * i + size_t(c)] = level + (c == trial % 3 ? int(random() % 3) : 0);
        }
        // An empty row; then a tall excluded column and scattered
        // exclusions. Trial 0 has runs few enough to be kept.
        bool const column = trial >= 1 && trial <= 2 && x >= 40 && x < 44 && y > 3;
        bool const scattered = trial % 2 == 1 && random() % 9 == 0;
        marks[i] = (y == 17 || column || scattered) ? 65535 : 0;
      }
    }
    int const threshold = trial < 2 ? 30 : 8000;
    auto image = MakeImage<Color>(w, h, v);
    std::vector<kvx::ConnectedRegion> expected;
    auto want = kvx::testing::ReferenceLabels<3, kvx::PixelCompare<unsigned char, 3>>(
        image->GetDataPointer(), w, h, threshold, expected, marks);
    auto c = kvx::MakeNew<ColorConnectivity>();
    c->SetInput(image.Get());
    ASSERT_EQ(c->SetOutputImageSizeToInputImageSize(), 0);
    for (int rows : {1, 2, 3, 7, 16, 60, 61, 500, 0})
    {
      std::copy(marks.begin(), marks.end(), c->GetOutput()->GetDataPointer());
      c->SetThreshold(threshold);
      c->SetInitialize(false);
      c->SetBandRows(rows);
      ASSERT_EQ(c->Update(), 0);
      ASSERT_EQ(LabelsOf(c->GetOutput()), want) << trial << " rows " << rows;
      ASSERT_EQ(c->GetRegions()->GetNumElements(), int(expected.size())) << trial;
      for (size_t i = 0; i < expected.size(); ++i)
      {
        auto const &got = (*c->GetRegions())[int(i)];
        ASSERT_EQ(got.Label, expected[i].Label) << trial << " rows " << rows;
        ASSERT_EQ(got.NumPixels, expected[i].NumPixels) << trial << " rows " << rows;
        ASSERT_EQ(got.AverageIntensity, expected[i].AverageIntensity) << trial;
        ASSERT_EQ(got.Center[0], expected[i].Center[0]) << trial << " rows " << rows;
        ASSERT_EQ(got.Center[1], expected[i].Center[1]) << trial << " rows " << rows;
      }
      // The same marks written band by band by a label fill, or row by row
      // by a row fill, over a label image holding something else: the same
      // labels and regions.
      for (bool byRows : {false, true})
      {
        auto filled = kvx::MakeNew<ColorConnectivity>();
        filled->SetInput(image.Get());
        ASSERT_EQ(filled->SetOutputImageSizeToInputImageSize(), 0);
        std::fill_n(filled->GetOutput()->GetDataPointer(), w * h, (unsigned short)1234);
        if (byRows)
        {
          filled->SetRowFill([&marks](unsigned short *out, int64_t from, int64_t to)
                             { std::copy(marks.begin() + from, marks.begin() + to, out); });
        }
        else
        {
          filled->SetLabelFill([&marks](unsigned short *l, int64_t from, int64_t to)
                               { std::copy(marks.begin() + from, marks.begin() + to, l + from); });
        }
        filled->SetThreshold(threshold);
        filled->SetInitialize(false);
        filled->SetBandRows(rows);
        ASSERT_EQ(filled->Update(), 0);
        ASSERT_EQ(LabelsOf(filled->GetOutput()), want)
            << trial << " filled by rows " << byRows << ", rows " << rows;
        ASSERT_EQ(filled->GetRegions()->GetNumElements(), int(expected.size())) << trial;
        for (size_t i = 0; i < expected.size(); ++i)
        {
          auto const &got = (*filled->GetRegions())[int(i)];
          auto const &was = (*c->GetRegions())[int(i)];
          ASSERT_EQ(got.Label, was.Label) << trial << " filled, rows " << rows;
          ASSERT_EQ(got.NumPixels, was.NumPixels) << trial << " filled, rows " << rows;
          ASSERT_EQ(got.AverageIntensity, was.AverageIntensity) << trial;
          ASSERT_EQ(got.Center[0], was.Center[0]) << trial << " filled, rows " << rows;
          ASSERT_EQ(got.Center[1], was.Center[1]) << trial << " filled, rows " << rows;
        }
      }
    }
  }
  // Every pixel its own region: more regions than labels, in any bands.
  int const big = 300;
  std::vector<int> v(size_t(big) * big);
  for (size_t i = 0; i < v.size(); ++i)
  {
    v[i] = int(i % 2) * 100 + int((i / big) % 2) * 50;
  }
  auto image = MakeImage<Mono>(big, big, v);
  std::vector<int> single;
  for (int rows : {0, 1, 13, 300})
  {
    auto c = kvx::MakeNew<MonoConnectivity>();
    c->SetInput(image.Get());
    ASSERT_EQ(c->SetOutputImageSizeToInputImageSize(), 0);
    c->SetThreshold(1);
    c->SetBandRows(rows);
    EXPECT_EQ(c->Update(), kvx::KVX_TOO_MANY_REGIONS);
    EXPECT_EQ(c->GetRegions()->GetNumElements(), 65534);
    if (single.empty())
    {
      single = LabelsOf(c->GetOutput());
      EXPECT_EQ(single[65533], 65534);
      EXPECT_EQ(single[65534], 0);
    }
    EXPECT_EQ(LabelsOf(c->GetOutput()), single) << rows;
    // Every pixel left free by a row fill: the same labels, the pixels
    // past the last label left at 0.
    auto filled = kvx::MakeNew<MonoConnectivity>();
    filled->SetInput(image.Get());
    ASSERT_EQ(filled->SetOutputImageSizeToInputImageSize(), 0);
    filled->SetRowFill([](unsigned short *out, int64_t from, int64_t to)
                       { std::fill(out, out + (to - from), (unsigned short)0); });
    filled->SetThreshold(1);
    filled->SetInitialize(false);
    filled->SetBandRows(rows);
    EXPECT_EQ(filled->Update(), kvx::KVX_TOO_MANY_REGIONS);
    EXPECT_EQ(filled->GetRegions()->GetNumElements(), 65534);
    EXPECT_EQ(LabelsOf(filled->GetOutput()), single) << rows;
  }
}

// Labellings that are not raster scans (no threshold, or a comparison
// that is not symmetric) get the label fill or the row fill over the
// whole image first.
TEST(ImageConnectivity, LabelFillServesEveryLabelling)
{
  int const w = 37, h = 23;
  std::vector<int> v(size_t(w) * h);
  std::vector<unsigned short> marks(v.size(), 0);
  for (size_t i = 0; i < v.size(); ++i)
  {
    v[i] = int((i * 7919) % 5) * 40;
    marks[i] = (i % 11 == 0 || (i / w) == 9) ? 65535 : 0;
  }
  auto image = MakeImage<Mono>(w, h, v);
  auto fill = [&marks](unsigned short *l, int64_t from, int64_t to)
  { std::copy(marks.begin() + from, marks.begin() + to, l + from); };
  auto rowFill = [&marks](unsigned short *out, int64_t from, int64_t to)
  { std::copy(marks.begin() + from, marks.begin() + to, out); };
  // useFill: 0 marks written beforehand, 1 a label fill, 2 a row fill.
  auto run = [&](auto c, int threshold, int useFill)
  {
    c->SetInput(image.Get());
    EXPECT_EQ(c->SetOutputImageSizeToInputImageSize(), 0);
    if (useFill == 1)
    {
      std::fill_n(c->GetOutput()->GetDataPointer(), w * h, (unsigned short)77);
      c->SetLabelFill(fill);
    }
    else if (useFill == 2)
    {
      std::fill_n(c->GetOutput()->GetDataPointer(), w * h, (unsigned short)77);
      c->SetRowFill(rowFill);
    }
    else
    {
      std::copy(marks.begin(), marks.end(), c->GetOutput()->GetDataPointer());
    }
    c->SetThreshold(threshold);
    c->SetInitialize(false);
    EXPECT_EQ(c->Update(), 0);
    return LabelsOf(c->GetOutput());
  };
  for (int threshold : {0, 1, 41})
  {
    std::vector<int> const marked = run(kvx::MakeNew<MonoConnectivity>(), threshold, 0);
    for (int way : {1, 2})
    {
      EXPECT_EQ(run(kvx::MakeNew<MonoConnectivity>(), threshold, way), marked)
          << threshold << " way " << way;
    }
  }
  std::vector<int> const grown = run(kvx::MakeNew<BoundaryConnectivity>(), 1, 0);
  EXPECT_EQ(grown, run(kvx::MakeNew<BoundaryConnectivity>(), 1, 1));
  EXPECT_EQ(grown, run(kvx::MakeNew<BoundaryConnectivity>(), 1, 2));
  EXPECT_EQ(grown[0], 65535);
}

// An intensity floor excludes the dark pixels as marking them beforehand
// does, for smooth pictures (long runs, taken sixteen pixels at a time, a
// lit area crossing every band) and noisy ones, in any bands; without the
// label image the regions read back through FillRegion are the same.
TEST(ImageConnectivity, IntensityFloorEqualsPreMarkingTheDarkPixels)
{
  std::mt19937 random(3);
  int const w = 157, h = 45;
  struct Case
  {
    bool noisy;
    int floor;
    int threshold;
  } const cases[] = {{false, 100, 300}, {false, 301, 300}, {true, 200, 8000},
                     {true, 50, 40},    {false, 1, 2},     {false, 800, 300}};
  for (Case const &k : cases)
  {
    std::vector<int> v(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
    {
      for (int x = 0; x < w; ++x)
      {
        size_t const i = size_t(y * w + x);
        // Smooth: a lit slanted band on a dark field, two steps inside it,
        // dark specks and single dark columns; noisy: levels at random.
        bool const lit = x > 10 + y && x < 130 + y / 2;
        int const level = k.noisy              ? int(random() % 4) * 60
                          : !lit               ? 20 + int(random() % 5)
                          : x % 37 == 5        ? 30
                          : random() % 97 == 0 ? 10
                                               : 100 + (x > 70 ? 40 : 0) + int(random() % 4);
        for (int c = 0; c < 3; ++c)
        {
          v[3 * i + size_t(c)] = std::min(255, level + (c == 1 ? int(random() % 3) : 0));
        }
      }
    }
    auto image = MakeImage<Color>(w, h, v);
    std::vector<int> marks(size_t(w) * h, 0);
    for (size_t i = 0; i < marks.size(); ++i)
    {
      marks[i] = v[3 * i] + v[3 * i + 1] + v[3 * i + 2] < k.floor ? 65535 : 0;
    }
    std::vector<kvx::ConnectedRegion> expected;
    auto want = kvx::testing::ReferenceLabels<3, kvx::PixelCompare<unsigned char, 3>>(
        image->GetDataPointer(), w, h, k.threshold, expected, marks);
    for (int rows : {0, 1, 4, 45})
    {
      for (bool write : {true, false})
      {
        auto c = kvx::MakeNew<ColorConnectivity>();
        c->SetInput(image.Get());
        ASSERT_EQ(c->SetOutputImageSizeToInputImageSize(), 0);
        c->SetThreshold(k.threshold);
        c->SetIntensityFloor(k.floor);
        c->SetBandRows(rows);
        c->SetWriteLabels(write);
        ASSERT_EQ(c->Update(), 0);
        if (write)
        {
          ASSERT_EQ(LabelsOf(c->GetOutput()), want) << k.floor << " rows " << rows;
        }
        ASSERT_EQ(c->GetRegions()->GetNumElements(), int(expected.size())) << k.floor;
        for (size_t i = 0; i < expected.size(); ++i)
        {
          auto const &got = (*c->GetRegions())[int(i)];
          ASSERT_EQ(got.NumPixels, expected[i].NumPixels) << k.floor << " rows " << rows;
          ASSERT_EQ(got.AverageIntensity, expected[i].AverageIntensity) << k.floor;
          ASSERT_EQ(got.Center[0], expected[i].Center[0]) << k.floor << " rows " << rows;
          ASSERT_EQ(got.Center[1], expected[i].Center[1]) << k.floor << " rows " << rows;
        }
        if (expected.empty())
        {
          continue; // all dark
        }
        // The largest region and two others painted back.
        std::vector<size_t> some = {0, expected.size() / 2, expected.size() - 1};
        for (size_t i = 0; i < expected.size(); ++i)
        {
          if (expected[i].NumPixels > expected[some[0]].NumPixels)
          {
            some[0] = i;
          }
        }
        for (size_t i : some)
        {
          unsigned short const label = expected[i].Label;
          std::vector<unsigned char> painted(size_t(w) * h, 7);
          c->FillRegion(label, painted.data(), (unsigned char)200, (unsigned char)0);
          for (size_t p = 0; p < painted.size(); ++p)
          {
            ASSERT_EQ(painted[p], want[p] == label ? 200 : 0)
                << k.floor << " rows " << rows << " label " << label << " pixel " << p;
          }
        }
      }
    }
  }
}

// Colour runs are taken up to 32 pixels at a time where they plainly
// join: labels and sums stay those of the depth-first scan for widths
// around the block sizes, one-pixel-wide pictures, rows longer than the
// lanes' sums may run unflushed, thresholds none to huge and floors.
TEST(ImageConnectivity, ColourRunsTakenInBlocksEqualTheDepthFirstScan)
{
  enum Kind
  {
    Flat,  // one level, a little noise
    Ramp,  // slow slopes in each channel, bright
    Steps, // flat areas, steps, dark specks and a dim stripe
    Noisy  // any level
  };
  struct Case
  {
    int w, h;
    Kind kind;
    int threshold;
    int floor;
  } const cases[] = {
      {31, 9, Flat, 300, 0},    {32, 9, Flat, 300, 0},      {33, 9, Flat, 300, 300},
      {95, 7, Ramp, 300, 0},    {97, 7, Ramp, 109, 600},    {96, 7, Ramp, 108, 1},
      {1, 40, Steps, 300, 100}, {2, 40, Flat, 300, 0},      {131, 11, Steps, 300, 200},
      {131, 11, Steps, 2, 0},   {64, 8, Steps, INT_MAX, 0}, {64, 8, Steps, INT_MAX, 400},
      {77, 6, Noisy, 8000, 0},  {77, 6, Noisy, 30000, 250}, {40, 5, Flat, 300, 766},
      {33, 5, Noisy, 0, 0},     {140000, 2, Flat, 300, 0},  {140001, 1, Ramp, 300, 450}};
  std::mt19937 random(5);
  for (Case const &k : cases)
  {
    std::vector<int> v(size_t(k.w) * k.h * 3);
    for (int y = 0; y < k.h; ++y)
    {
      for (int x = 0; x < k.w; ++x)
      {
        size_t const i = size_t(y) * k.w + x;
        for (int c = 0; c < 3; ++c)
        {
          int const noise = int(random() % 4);
          int level = 0;
          switch (k.kind)
          {
          case Flat:
            level = 240 + noise;
            break;
          case Ramp:
            level = 120 + (x / (3 + c) + y * 2) % 120 + (c == 1 ? noise : 0);
            break;
          case Steps:
            level = x % 53 == 7 ? 0 : ((x + 3 * y) / 40 % 2) * 60 + 150 + noise;
            level = y % 9 == 4 ? 90 : level;
            break;
          case Noisy:
            level = int(random() % 256);
            break;
          }
          v[3 * i + size_t(c)] = level;
        }
      }
    }
    auto image = MakeImage<Color>(k.w, k.h, v);
    std::vector<int> marks(size_t(k.w) * k.h, 0);
    for (size_t i = 0; i < marks.size(); ++i)
    {
      marks[i] = v[3 * i] + v[3 * i + 1] + v[3 * i + 2] < k.floor ? 65535 : 0;
    }
    std::vector<kvx::ConnectedRegion> expected;
    auto want = kvx::testing::ReferenceLabels<3, kvx::PixelCompare<unsigned char, 3>>(
        image->GetDataPointer(), k.w, k.h, k.threshold, expected, marks);
    for (int rows : {0, 3})
    {
      auto c = kvx::MakeNew<ColorConnectivity>();
      c->SetInput(image.Get());
      ASSERT_EQ(c->SetOutputImageSizeToInputImageSize(), 0);
      c->SetThreshold(k.threshold);
      c->SetIntensityFloor(k.floor);
      c->SetBandRows(rows);
      ASSERT_EQ(c->Update(), 0) << k.w << " x " << k.h;
      ASSERT_EQ(LabelsOf(c->GetOutput()), want) << k.w << " x " << k.h << " rows " << rows;
      ASSERT_EQ(c->GetRegions()->GetNumElements(), int(expected.size())) << k.w;
      for (size_t i = 0; i < expected.size(); ++i)
      {
        auto const &got = (*c->GetRegions())[int(i)];
        ASSERT_EQ(got.NumPixels, expected[i].NumPixels) << k.w << " x " << k.h << " " << i;
        ASSERT_EQ(got.AverageIntensity, expected[i].AverageIntensity) << k.w << " " << i;
        ASSERT_EQ(got.Center[0], expected[i].Center[0]) << k.w << " x " << k.h << " " << i;
        ASSERT_EQ(got.Center[1], expected[i].Center[1]) << k.w << " x " << k.h << " " << i;
      }
    }
  }
}

TEST(ImageConnectivity, CentresOfASyntheticSpotPicture)
{
  // Spots of known centres on a dark field; the filter finds each centre.
  int const w = 120, h = 80;
  auto image = MakeImage<Mono>(w, h, {});
  image->Zero();
  float const centres[3][2] = {{20.0f, 15.0f}, {70.5f, 40.0f}, {100.0f, 65.5f}};
  for (auto const &c : centres)
  {
    for (int y = 0; y < h; ++y)
    {
      for (int x = 0; x < w; ++x)
      {
        float const dx = x - c[0], dy = y - c[1];
        if (dx * dx + dy * dy <= 36.0f)
        {
          image->GetDataPointer()[y * w + x] = 200;
        }
      }
    }
  }
  auto c = Label<MonoConnectivity>(image.Get(), 1);
  auto const &r = *c->GetRegions();
  ASSERT_EQ(r.GetNumElements(), 4); // background first
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_NEAR(r[i + 1].Center[0], centres[i][0], 1e-4) << i;
    EXPECT_NEAR(r[i + 1].Center[1], centres[i][1], 1e-4) << i;
    EXPECT_EQ(r[i + 1].AverageIntensity, 200u);
  }
}

TEST(ImageConnectivity, OutputOfAnotherSizeIsRefused)
{
  kvx::testing::LogCapture log;
  auto image = MakeImage<Mono>(4, 4, {});
  auto c = kvx::MakeNew<MonoConnectivity>();
  c->SetInput(image.Get());
  c->SetOutputImageSize(2, 2);
  EXPECT_EQ(c->Update(), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_TRUE(log.Contains("does not match"));
}

TEST(ImageConnectivity, EraseRegionLocallyGloballyAndByFallback)
{
  // Two separate pieces carry label 2; a local erase takes only the piece
  // near the centre.
  auto image = MakeImage<Mono>(6, 1, {0, 0, 0, 0, 0, 0});
  auto c = kvx::MakeNew<MonoConnectivity>();
  c->SetInput(image.Get());
  c->SetOutputImageSizeToInputImageSize();
  auto reset = [&]
  {
    unsigned short const l[6] = {2, 2, 0, 0, 2, 1};
    std::copy(l, l + 6, c->GetOutput()->GetDataPointer());
  };
  kvx::ConnectedRegion region;
  region.Label = 2;
  region.NumPixels = 2;
  region.Center[0] = 0.4f;
  reset();
  c->EraseRegion(region, 2, 1000);
  EXPECT_EQ(LabelsOf(c->GetOutput()), (std::vector<int>{65535, 65535, 0, 0, 2, 1}));

  reset();
  c->EraseRegion(region, 2, 2); // at least maxLocalSize pixels: global
  EXPECT_EQ(LabelsOf(c->GetOutput()), (std::vector<int>{65535, 65535, 0, 0, 65535, 1}));

  // Centre on pixel 2 (label 0): the ring of radius 1 finds pixel 1.
  reset();
  region.Center[0] = 2.0f;
  c->EraseRegion(region, 1, 1000);
  EXPECT_EQ(LabelsOf(c->GetOutput()), (std::vector<int>{65535, 65535, 0, 0, 2, 1}));

  // Nothing within the search radius: warning and global replacement.
  kvx::testing::LogCapture log;
  reset();
  region.Center[0] = 2.6f;
  c->EraseRegion(region, 0, 1000);
  EXPECT_TRUE(log.Contains("Failed to find region -- doing global search"));
  EXPECT_EQ(LabelsOf(c->GetOutput()), (std::vector<int>{65535, 65535, 0, 0, 65535, 1}));
}

TEST(ImageConnectivity, PrintSelfListsTheRegions)
{
  auto image = MakeImage<Mono>(2, 1, {1, 2});
  auto c = kvx::MakeNew<MonoConnectivity>();
  std::ostringstream before;
  c->PrintSelf(before, kvx::Indent());
  EXPECT_NE(before.str().find("Regions:  NULL"), std::string::npos);
  c->SetInput(image.Get());
  c->SetOutputImageSizeToInputImageSize();
  c->Update();
  std::ostringstream after;
  c->PrintSelf(after, kvx::Indent());
  EXPECT_NE(after.str().find("Threshold:-1"), std::string::npos);
  EXPECT_NE(after.str().find("Number of Regions: 2"), std::string::npos);
  EXPECT_STREQ(c->GetClassName(), "ImageConnectivity");
}
