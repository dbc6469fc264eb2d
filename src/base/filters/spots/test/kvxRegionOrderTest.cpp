#include "kvxRegionOrder.h"
#include "kvxDetectGridRPTV.h"
#include "kvxSyntheticPictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
using kvx::ConnectedRegion;
using kvx::testing::MakeRegion;
using Regions = kvx::Stack<ConnectedRegion>;

// Region sets the spot finders sort: a spot grid with missing spots and
// noise, rotated and in perspective, up to the picture's edge; spots on
// lines of equal x + y and of equal size; one key for all; not-a-number
// centres; and the small counts around the merge sort's chunks.
struct Case
{
  char const *name;
  std::vector<ConnectedRegion> regions;
};

std::vector<Case> Cases()
{
  std::vector<Case> cases;
  std::mt19937 random(5);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  unsigned short label = 0;
  auto add = [&](std::vector<ConnectedRegion> &to, float x, float y, unsigned size)
  { to.push_back(MakeRegion(x, y, size, 200, label++)); };

  Case grid{"grid with gaps, noise and the edge", {}};
  for (int j = 0; j < 25; ++j)
  {
    for (int i = 0; i < 40; ++i)
    {
      if ((i * 7 + j * 3) % 23 == 0)
      {
        continue; // missing spot
      }
      double const u = i / 39.0 * 2.0 - 1.0;
      double const v = j / 24.0 * 2.0 - 1.0;
      double const w = 1.0 + 0.08 * u;
      double const px = 2100.0 * u / w;
      double const py = 1400.0 * v / w + 60.0 * u;
      float const x = float(2136.0 + std::cos(0.05) * px - std::sin(0.05) * py);
      float const y = float(1424.0 + std::sin(0.05) * px + std::cos(0.05) * py);
      add(grid.regions, std::max(x, 0.0f), std::max(y, 0.0f), 150u + unsigned(i + j) % 80u);
    }
  }
  for (int k = 0; k < 300; ++k)
  {
    add(grid.regions, 4272.0f * unit(random), 2848.0f * unit(random), 1u + unsigned(k % 40));
  }
  cases.push_back(grid);

  Case diagonals{"equal x + y and equal sizes", {}};
  for (int k = 0; k < 600; ++k)
  {
    float const sum = float(k % 37) * 8.0f;
    float const x = float(k % 11);
    add(diagonals.regions, x, sum - x, 100u + unsigned(k % 5));
  }
  cases.push_back(diagonals);

  Case same{"one key for all", {}};
  for (int k = 0; k < 100; ++k)
  {
    add(same.regions, float(k), float(-k), 7u);
  }
  cases.push_back(same);

  Case nan{"not-a-number centres", {}};
  for (int k = 0; k < 50; ++k)
  {
    float const x = k % 4 == 0 ? std::numeric_limits<float>::quiet_NaN() : float(k % 9);
    add(nan.regions, x, float(k % 5), unsigned(k % 3));
  }
  cases.push_back(nan);

  for (int n : {0, 1, 2, 7, 8, 15, 29})
  {
    Case small{"few regions", {}};
    for (int k = 0; k < n; ++k)
    {
      add(small.regions, float(k % 3), float((k * 5) % 4), unsigned(k % 2));
    }
    cases.push_back(small);
  }
  return cases;
}

std::vector<int> Labels(Regions const &r)
{
  std::vector<int> labels;
  for (int i = 0; i < r.GetNumElements(); ++i)
  {
    labels.push_back(r[i].Label);
  }
  return labels;
}

void Fill(Regions &r, std::vector<ConnectedRegion> const &from)
{
  r.Clear();
  for (ConnectedRegion const &x : from)
  {
    r.Push(x);
  }
}
} // namespace

// The key sort leaves the regions in the order the record sort with the
// finders' comparisons leaves them: by x + y (not a strict order: ties and
// not-a-number keys fall where that merge sort puts them) and by size.
TEST(RegionOrder, KeySortGivesTheRecordSortsOrder)
{
  for (Case const &c : Cases())
  {
    Regions bySum, bySumKeys, bySize, bySizeKeys;
    Fill(bySum, c.regions);
    Fill(bySumKeys, c.regions);
    Fill(bySize, c.regions);
    Fill(bySizeKeys, c.regions);
    bySum.Sort(&kvx::DetectGridRPTV::RegionCompareYplusX);
    kvx::SortRegionsByXPlusY(bySumKeys);
    bySize.Sort([](ConnectedRegion const *a, ConnectedRegion const *b)
                { return a->NumPixels < b->NumPixels ? -1 : 1; });
    kvx::SortRegionsByPixelCount(bySizeKeys);
    EXPECT_EQ(Labels(bySumKeys), Labels(bySum)) << c.name << ", " << c.regions.size();
    EXPECT_EQ(Labels(bySizeKeys), Labels(bySize)) << c.name << ", " << c.regions.size();
    ASSERT_EQ(bySumKeys.GetNumElements(), int(c.regions.size()));
    for (int i = 0; i < bySum.GetNumElements(); ++i)
    {
      ConnectedRegion const &a = bySum[i];
      ConnectedRegion const &b = bySumKeys[i];
      EXPECT_TRUE(a.Label == b.Label && a.NumPixels == b.NumPixels &&
                  a.AverageIntensity == b.AverageIntensity &&
                  std::memcmp(a.Center, b.Center, sizeof a.Center) == 0)
          << c.name << ", " << i;
    }
  }
}
