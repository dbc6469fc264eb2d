#include "kvxPixelIntensityCompare.h"
#include "kvxImageConnectivity.h"
#include "kvxLabellingReference.h"
#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace
{
using Color = kvx::Data2D<unsigned char, 3>;
using Compare = kvx::PixelIntensityCompare<unsigned char, 3>;
using Connectivity = kvx::ImageConnectivity<Color, Compare>;
} // namespace

// Runs of spot pictures are taken up to 32 pixels at a time where every
// channel plainly joins, and an intensity floor is tested in the same scan
// as a row fill's exclusions: labels and sums stay those of the depth-first
// scan, for widths around the block sizes, rows longer than the lanes' sums
// run unflushed, thresholds around the channel difference that always
// joins (3 d below the threshold), floors, with and without a row fill.
TEST(PixelIntensityCompare, RunsTakenInBlocksEqualTheDepthFirstScan)
{
  enum Kind
  {
    Flat,  // one level, a little noise in each channel
    Steps, // flat areas, steps of a few levels, dark specks and a dim stripe
    Spots, // dark field, lit discs sloping to their rims
    Noisy  // any level
  };
  struct Case
  {
    int w, h;
    Kind kind;
    int threshold;
    int floor;
  } const cases[] = {
      {1, 40, Steps, 12, 100},     {31, 9, Flat, 12, 0},       {32, 9, Flat, 9, 300},
      {33, 9, Flat, 10, 300},      {97, 7, Steps, 12, 200},    {97, 7, Steps, 13, 0},
      {96, 40, Spots, 15, 150},    {131, 40, Spots, 9, 120},   {131, 40, Spots, 10, 1},
      {77, 6, Noisy, 40, 0},       {77, 6, Noisy, 200, 250},   {64, 8, Steps, INT_MAX, 400},
      {40, 5, Flat, 12, 766},      {33, 5, Noisy, 0, 300},     {140000, 2, Flat, 12, 0},
      {140001, 1, Steps, 12, 450}, {140001, 2, Flat, 10, 700}, {65, 3, Flat, 1, 0}};
  std::mt19937 random(9);
  for (Case const &k : cases)
  {
    std::vector<int> v(size_t(k.w) * k.h * 3);
    for (int y = 0; y < k.h; ++y)
    {
      for (int x = 0; x < k.w; ++x)
      {
        size_t const i = size_t(y) * k.w + x;
        int const dx = x % 24 - 12, dy = y % 24 - 12;
        for (int c = 0; c < 3; ++c)
        {
          int const noise = int(random() % 4);
          int level = 0;
          switch (k.kind)
          {
          case Flat:
            level = 240 + noise;
            break;
          case Steps:
            level = x % 53 == 7 ? 0 : ((x + 3 * y) / 40 % 2) * 6 + 150 + noise;
            level = y % 9 == 4 ? 30 : level;
            break;
          case Spots:
            level = dx * dx + dy * dy < 81 ? 230 - (dx * dx + dy * dy) + noise : 10 + noise;
            break;
          case Noisy:
            level = int(random() % 256);
            break;
          }
          v[3 * i + size_t(c)] = level;
        }
      }
    }
    auto image = kvx::MakeNew<Color>();
    image->SetWidth(k.w);
    image->SetHeight(k.h);
    ASSERT_EQ(image->Allocate(), 0);
    for (size_t i = 0; i < v.size(); ++i)
    {
      image->GetDataPointer()[i] = (unsigned char)v[i];
    }
    // The row fill leaves a window free: a band of columns and the last
    // rows are excluded.
    auto outside = [&k](int64_t p)
    {
      int const x = int(p % k.w), y = int(p / k.w);
      return (x >= k.w / 3 && x < k.w / 3 + 5) || (k.h > 4 && y >= k.h - 2);
    };
    for (bool rowFill : {false, true})
    {
      std::vector<int> marks(size_t(k.w) * k.h, 0);
      for (size_t i = 0; i < marks.size(); ++i)
      {
        bool const dark = v[3 * i] + v[3 * i + 1] + v[3 * i + 2] < k.floor;
        marks[i] = dark || (rowFill && outside(int64_t(i))) ? 65535 : 0;
      }
      std::vector<kvx::ConnectedRegion> expected;
      auto const want = kvx::testing::ReferenceLabels<3, Compare>(image->GetDataPointer(), k.w, k.h,
                                                                  k.threshold, expected, marks);
      for (int rows : {0, 3})
      {
        auto c = kvx::MakeNew<Connectivity>();
        c->SetInput(image.Get());
        ASSERT_EQ(c->SetOutputImageSizeToInputImageSize(), 0);
        c->SetThreshold(k.threshold);
        c->SetIntensityFloor(k.floor);
        c->SetBandRows(rows);
        if (rowFill)
        {
          c->SetInitialize(false);
          c->SetRowFill(
              [&outside](unsigned short *out, int64_t from, int64_t to)
              {
                for (int64_t p = from; p < to; ++p)
                {
                  out[p - from] = outside(p) ? 65535 : 0;
                }
              });
        }
        std::string const what = std::to_string(k.w) + " x " + std::to_string(k.h) + " t " +
                                 std::to_string(k.threshold) + " floor " + std::to_string(k.floor) +
                                 " rows " + std::to_string(rows) + (rowFill ? " row fill" : "");
        ASSERT_EQ(c->Update(), 0) << what;
        unsigned short const *l = c->GetOutput()->GetDataPointer();
        ASSERT_EQ(std::vector<int>(l, l + want.size()), want) << what;
        ASSERT_EQ(c->GetRegions()->GetNumElements(), int(expected.size())) << what;
        for (size_t i = 0; i < expected.size(); ++i)
        {
          auto const &got = (*c->GetRegions())[int(i)];
          ASSERT_EQ(got.NumPixels, expected[i].NumPixels) << what << " region " << i;
          ASSERT_EQ(got.AverageIntensity, expected[i].AverageIntensity) << what << " " << i;
          ASSERT_EQ(got.Center[0], expected[i].Center[0]) << what << " region " << i;
          ASSERT_EQ(got.Center[1], expected[i].Center[1]) << what << " region " << i;
        }
      }
    }
  }
}
