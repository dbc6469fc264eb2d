#include "kvxDetectGridRPTV.h"
#include "kvxErrorHelper.h"
#include "kvxSmartPointer.h"
#include "kvxSyntheticPictures.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

namespace
{
using kvx::testing::MakeRegion;
using Regions = kvx::Stack<kvx::ConnectedRegion>;
using Finder = kvx::DetectGridRPTV;

struct Spot
{
  float x;
  float y;
  unsigned size;
};

// A grid of nx x ny spots through a barrel distortion (a strength of 0.15
// shrinks the spacing in the corners to 40 per cent of that in the middle),
// a perspective and a rotation; spot sizes grow from 30 to 120 pixels
// across it. Row-major.
std::vector<Spot> DistortedGrid(int nx, int ny, double barrel, double spacing = 60.0)
{
  std::vector<Spot> spots;
  double const angle = 0.12;
  for (int j = 0; j < ny; ++j)
  {
    for (int i = 0; i < nx; ++i)
    {
      double const u = (i - (nx - 1) / 2.0) / ((nx - 1) / 2.0);
      double const v = (j - (ny - 1) / 2.0) / ((ny - 1) / 2.0);
      double const s = 1.0 - barrel * (u * u + v * v);
      double const du = u * s;
      double const dv = v * s * double(ny - 1) / double(nx - 1);
      double const w = 1.0 + 0.15 * du + 0.08 * dv;
      double const px = du / w * spacing * (nx - 1) / 2.0;
      double const py = dv / w * spacing * (nx - 1) / 2.0;
      double const x = 600.0 + std::cos(angle) * px - std::sin(angle) * py;
      double const y = 400.0 + std::sin(angle) * px + std::cos(angle) * py;
      unsigned const size = unsigned(30 + 90 * (i + j) / (nx + ny - 2));
      spots.push_back({float(x), float(y), size});
    }
  }
  return spots;
}

std::unique_ptr<Regions> MakeRegions(std::vector<Spot> const &spots)
{
  auto r = std::make_unique<Regions>(16);
  for (size_t i = 0; i < spots.size(); ++i)
  {
    r->Push(MakeRegion(spots[i].x, spots[i].y, spots[i].size, 200, (unsigned short)(i + 1)));
  }
  return r;
}

kvx::SmartPointer<Finder> MakeFinder(Regions *regions, int nx, int ny)
{
  auto g = kvx::MakeNew<Finder>();
  g->SetGridSize(nx, ny);
  g->SetRegions(regions);
  g->SetProjectionThreshold(4.0f);
  g->SetFailureThreshold(0.25f);
  g->SetLowSizeFractionalThreshold(0.5f);
  g->SetHighSizeFractionalThreshold(2.0f);
  g->SetMaxAngleThreshold(0.5f);
  return g;
}

// The centre of the region in cell (x, y); (-5, -5) when the cell holds none.
kvx::Vector2 CellCenter(Finder const *g, Regions const &regions, int x, int y)
{
  int offset = 0;
  int stride = 0;
  kvx::DataArray<int> const *cells = g->GetOutputSpot(offset, stride);
  int const id = cells->GetDataPointer()[y * stride + offset + x];
  if (id < 0)
  {
    return kvx::Vector2();
  }
  return kvx::Vector2(regions[id].Center[0], regions[id].Center[1]);
}

void ExpectGrid(Finder const *g, Regions const &regions, std::vector<Spot> const &truth, int nx,
                int ny)
{
  for (int j = 0; j < ny; ++j)
  {
    for (int i = 0; i < nx; ++i)
    {
      Spot const &s = truth[size_t(j * nx + i)];
      kvx::Vector2 const c = CellCenter(g, regions, i, j);
      EXPECT_TRUE(c.Getx() == s.x && c.Gety() == s.y) << "cell " << i << "," << j;
    }
  }
}

TEST(DetectGridRPTV, PlainModeOnARegularGrid)
{
  kvx::testing::LogCapture log;
  std::vector<Spot> truth;
  for (int j = 0; j < 3; ++j)
  {
    for (int i = 0; i < 4; ++i)
    {
      truth.push_back({100.0f + 50 * i, 80.0f + 50 * j, 60});
    }
  }
  auto regions = MakeRegions({truth.rbegin(), truth.rend()});
  auto g = MakeFinder(regions.get(), 4, 3);
  g->GetGridContainer()->SetDetectEntireGrid();
  EXPECT_EQ(g->Update(), 0);
  EXPECT_EQ(g->GetFailed(), 0);
  ExpectGrid(g.Get(), *regions, truth, 4, 3);
  EXPECT_TRUE(log.Contains("          Region: "));
}

TEST(DetectGridRPTV, PlainModeFollowsADistortedGridOfVaryingSpots)
{
  kvx::testing::LogCapture log;
  auto const truth = DistortedGrid(12, 8, 0.12);
  // Row starts are the unused regions of smallest x + y, so this mode
  // relies on the region selection having removed dust.
  auto regions = MakeRegions(truth);
  auto g = MakeFinder(regions.get(), 12, 8);
  g->SetProjectionThreshold(1.0f);
  EXPECT_EQ(g->Update(), 0);
  ExpectGrid(g.Get(), *regions, truth, 12, 8);
}

TEST(DetectGridRPTV, KnownBlockGrowsOverAStronglyDistortedGrid)
{
  kvx::testing::LogCapture log;
  int const nx = 16;
  int const ny = 10;
  auto const truth = DistortedGrid(nx, ny, 0.15, 70.0);
  auto regions = MakeRegions(truth);
  for (size_t k = 3; k < truth.size(); k += 7)
  {
    regions->Push(MakeRegion(truth[k].x - 11.0f, truth[k].y + 6.0f, 2));
  }
  // The known 2 x 2 block in the middle, measured to a pixel.
  std::vector<kvx::Vector2> known;
  for (int j = 4; j < 6; ++j)
  {
    for (int i = 7; i < 9; ++i)
    {
      Spot const &s = truth[size_t(j * nx + i)];
      known.emplace_back(s.x + 0.6f, s.y - 0.4f);
    }
  }
  auto g = MakeFinder(regions.get(), nx, ny);
  g->KnownGridExtension(7, 4, 2, 2, known.data());
  EXPECT_EQ(g->Update(), 0);
  ExpectGrid(g.Get(), *regions, truth, nx, ny);
  int offset = 0;
  int stride = 0;
  g->GetOutputSpot(offset, stride);
  EXPECT_EQ(stride, 2 * nx - 1);
  // Cell (7, 4) sits at the store's centre.
  EXPECT_EQ(4 * stride + offset + 7, (ny - 1) * stride + nx - 1);
}

TEST(DetectGridRPTV, KnownBlockWithUndefinedLastPointStartsFromTwoByTwo)
{
  kvx::testing::LogCapture log;
  auto const truth = DistortedGrid(6, 5, 0.1);
  auto regions = MakeRegions(truth);
  std::vector<kvx::Vector2> known;
  for (int j = 1; j < 3; ++j)
  {
    for (int i = 1; i < 4; ++i)
    {
      Spot const &s = truth[size_t(j * 6 + i)];
      known.emplace_back(s.x, s.y);
    }
  }
  known.back() = kvx::Vector2();
  auto g = MakeFinder(regions.get(), 6, 5);
  g->KnownGridExtension(1, 1, 3, 2, known.data());
  EXPECT_EQ(g->Update(), 0);
  ExpectGrid(g.Get(), *regions, truth, 6, 5);
}

TEST(DetectGridRPTV, KnownSpotWithoutRegionIsAnError)
{
  kvx::testing::LogCapture log;
  auto const truth = DistortedGrid(4, 4, 0.0);
  auto regions = MakeRegions(truth);
  std::vector<kvx::Vector2> known = {{truth[0].x, truth[0].y},
                                     {truth[1].x, truth[1].y},
                                     {truth[4].x, truth[4].y},
                                     {truth[5].x + 200.0f, truth[5].y}};
  auto g = MakeFinder(regions.get(), 4, 4);
  g->KnownGridExtension(0, 0, 2, 2, known.data());
  int const r = g->Update();
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(r),
            kvx::KVX_UNABLE_TO_DETECT_GRID_FROM_SPOTS);
  EXPECT_TRUE(log.Contains(": Didn't find expected spot."));
  {
    kvx::testing::LogCapture quiet;
    EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(r), "Did not find previously detected spot.");
  }
  // A block that does not fit the grid is refused.
  g->KnownGridExtension(3, 0, 2, 2, known.data());
  EXPECT_EQ(g->Update(), kvx::KVX_INVALID_PARAMETERS);
}

TEST(DetectGridRPTV, PredictedModeStartsFromACompleteBlock)
{
  kvx::testing::LogCapture log;
  auto const truth = DistortedGrid(5, 3, 0.05);
  auto regions = MakeRegions(truth);
  std::vector<kvx::Vector2> points;
  std::vector<float> sizes;
  for (Spot const &s : truth)
  {
    points.emplace_back(s.x + 1.0f, s.y + 0.5f);
    sizes.push_back(float(s.size) * 1.5f);
  }
  auto g = MakeFinder(regions.get(), 5, 3);
  g->PredictedGrid(points.data(), sizes.data());
  EXPECT_EQ(g->Update(), 0);
  ExpectGrid(g.Get(), *regions, truth, 5, 3);

  // A checkerboard of predictions holds no complete 2 x 2 block.
  for (size_t k = 0; k < points.size(); ++k)
  {
    if ((k % 5 + k / 5) % 2)
    {
      points[k] = kvx::Vector2();
    }
  }
  auto h = MakeFinder(regions.get(), 5, 3);
  h->PredictedGrid(points.data(), sizes.data());
  EXPECT_EQ(h->Update(), kvx::KVX_FAILED_TO_FIND_PREDICTED_SPOTS);
  EXPECT_TRUE(log.Contains("Did not find 2x2 sub grid"));
}

TEST(DetectGridRPTV, PredictedModeSearchesEveryRowPairOfATallGrid)
{
  kvx::testing::LogCapture log;
  auto const truth = DistortedGrid(4, 6, 0.05);
  auto regions = MakeRegions(truth);
  std::vector<kvx::Vector2> points(truth.size());
  std::vector<float> sizes(truth.size(), 0.0f);
  // Only the top-left block is predicted.
  for (int k : {0, 1, 4, 5})
  {
    points[size_t(k)] = kvx::Vector2(truth[size_t(k)].x, truth[size_t(k)].y);
    sizes[size_t(k)] = 200.0f;
  }
  auto g = MakeFinder(regions.get(), 4, 6);
  g->PredictedGrid(points.data(), sizes.data());
  EXPECT_EQ(g->Update(), 0);
  ExpectGrid(g.Get(), *regions, truth, 4, 6);
}

TEST(DetectGridRPTV, SizeWindowSkipsAFarSmallerSpot)
{
  kvx::testing::LogCapture log;
  // The third spot is tiny; a decoy of the usual size lies 20 pixels below
  // it, within the failure radius.
  std::vector<Spot> const spots = {
      {0, 100, 100}, {50, 100, 100}, {100, 100, 10}, {150, 100, 100}, {100, 120, 100}};
  auto strict = MakeRegions(spots);
  auto g = MakeFinder(strict.get(), 4, 1);
  EXPECT_EQ(g->Update(), 1);
  EXPECT_EQ(g->GetFailed(), -1);
  EXPECT_EQ(CellCenter(g.Get(), *strict, 2, 0).Gety(), 120.0f);

  auto open = MakeRegions(spots);
  auto h = MakeFinder(open.get(), 4, 1);
  h->SetLowSizeFractionalThreshold(0.0f);
  EXPECT_EQ(h->Update(), 0);
  EXPECT_EQ(CellCenter(h.Get(), *open, 2, 0).Gety(), 100.0f);
  EXPECT_EQ(CellCenter(h.Get(), *open, 3, 0).Getx(), 150.0f);
}

TEST(DetectGridRPTV, StepNinetyDegreesOffFailsTheAngleTest)
{
  kvx::testing::LogCapture log;
  auto regions = MakeRegions({{0, 100, 50}, {50, 100, 50}, {50, 150, 50}});
  auto g = MakeFinder(regions.get(), 3, 1);
  g->SetFailureThreshold(2.0f);
  EXPECT_EQ(g->Update(), 1);
  EXPECT_TRUE(log.Contains("fail: proj"));
  EXPECT_TRUE(log.Contains("Angle is too big!"));
  EXPECT_FALSE(CellCenter(g.Get(), *regions, 2, 0).IsInitialized());
}

TEST(DetectGridRPTV, AntiparallelStepFailsDespiteRounding)
{
  // For these steps the normalised dot product rounds to just below -1;
  // the angle is pi, not a failed acos that passes every limit.
  kvx::Vector2 const a(1 * 0.37f, 3 * 0.91f);
  kvx::Vector2 const b(a.Getx() * -3.1f, a.Gety() * -3.1f);
  ASSERT_LT(a.NormalizedDot(b), -1.0);
  kvx::testing::LogCapture log;
  EXPECT_FALSE(Finder::DoWePassAngleThreshold(a, b, kvx::Vector2(0, 0), 3.0f));
  kvx::Vector2 const c(a.Getx() * 3.1f, a.Gety() * 3.1f);
  EXPECT_TRUE(Finder::DoWePassAngleThreshold(a, c, kvx::Vector2(0, 0), 0.0f));
}

// The angle test decides as the arc cosine of the clamped cosine does, for
// steps in every direction and for steps just inside and outside each
// limit (negative and not-a-number limits included).
TEST(DetectGridRPTV, AngleTestDecidesAsTheArcCosine)
{
  kvx::testing::LogCapture log;
  std::mt19937 random(3);
  std::uniform_real_distribution<float> coordinate(-200.0f, 200.0f);
  float const limits[] = {0.0f, 0.25f, 0.5f,
                          1.0f, 2.5f,  3.14159f,
                          3.2f, -0.5f, std::numeric_limits<float>::quiet_NaN()};
  double const offsets[] = {0.0, 1e-7, -1e-7, 1e-5, -1e-5, 1e-3, -1e-3};
  kvx::Vector2 const reference(coordinate(random), coordinate(random));
  auto expected = [&](kvx::Vector2 const &target, kvx::Vector2 const &region, float limit)
  {
    kvx::Vector2 const e = target - reference;
    kvx::Vector2 const f = region - reference;
    if (e.MagnitudeSquared() == 0.0f || f.MagnitudeSquared() == 0.0f)
    {
      return true;
    }
    return !(std::acos(std::clamp(e.NormalizedDot(f), -1.0, 1.0)) > double(limit));
  };
  int checked = 0;
  for (float limit : limits)
  {
    for (int k = 0; k < 2000; ++k)
    {
      kvx::Vector2 const target(coordinate(random), coordinate(random));
      kvx::Vector2 region(coordinate(random), coordinate(random));
      if (k % 2 == 1)
      {
        // A step at the limit's angle from the expected one, nudged.
        double const turn = double(limit) + offsets[size_t(k / 2) % std::size(offsets)];
        double const ex = target.Getx() - reference.Getx();
        double const ey = target.Gety() - reference.Gety();
        double const scale = 0.5 + (k % 7) * 0.25;
        region = kvx::Vector2(
            float(reference.Getx() + scale * (std::cos(turn) * ex - std::sin(turn) * ey)),
            float(reference.Gety() + scale * (std::sin(turn) * ex + std::cos(turn) * ey)));
      }
      EXPECT_EQ(Finder::DoWePassAngleThreshold(target, region, reference, limit),
                expected(target, region, limit))
          << limit << " " << k;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 18000);
}

TEST(DetectGridRPTV, RowDirectionMustAgreeWithTheFirstRow)
{
  kvx::testing::LogCapture log;
  auto regions = MakeRegions(
      {{0, 0, 50}, {50, 0, 50}, {100, 0, 50}, {100, 40, 50}, {50, 95, 50}, {0, 150, 50}});
  auto g = MakeFinder(regions.get(), 3, 2);
  g->SetFailureThreshold(1e6f);
  g->SetMaxAngleThreshold(3.2f);
  EXPECT_EQ(g->Update(), 1);
  EXPECT_EQ(g->GetFailed(), -2);
  EXPECT_TRUE(log.Contains("Did not flip on an earlier row, but flipping on this one."));
  // The row is reversed in the store all the same.
  EXPECT_EQ(CellCenter(g.Get(), *regions, 0, 1).Getx(), 0.0f);
  EXPECT_EQ(CellCenter(g.Get(), *regions, 2, 1).Getx(), 100.0f);
}

TEST(DetectGridRPTV, DefaultThresholdsFindNothing)
{
  kvx::testing::LogCapture log;
  auto const truth = DistortedGrid(4, 3, 0.0);
  auto regions = MakeRegions(truth);
  auto g = kvx::MakeNew<Finder>();
  g->SetGridSize(4, 3);
  g->SetRegions(regions.get());
  EXPECT_EQ(g->Update(), 1);
  EXPECT_EQ(g->GetFailed(), -1);
  auto none = kvx::MakeNew<Finder>();
  EXPECT_EQ(none->Update(), kvx::KVX_INVALID_PARAMETERS);
}

TEST(DetectGridRPTV, DepictOutputAndPrintSelf)
{
  kvx::testing::LogCapture log;
  auto regions = MakeRegions({{10, 10, 50}, {30, 10, 50}, {10, 30, 50}, {30, 30, 50}});
  auto g = MakeFinder(regions.get(), 2, 2);
  ASSERT_EQ(g->Update(), 0);
  auto image = kvx::testing::MakePicture(40, 40, 0, 0);
  g->DepictOutput(image.Get());
  EXPECT_EQ(image->GetPixel(20, 10)[0], 255);
  EXPECT_EQ(image->GetPixel(10, 20)[1], 255);
  EXPECT_EQ(image->GetPixel(20, 20)[0], 0);
  std::ostringstream os;
  g->Print(os);
  for (char const *label : {"X grid m_Numx: 2", "m_Container:  Not Null", "m_Regions:  Not Null",
                            "ProjectionThreshold: 4", "FailureThreshold: 0.25", "Failed: 0"})
  {
    EXPECT_NE(os.str().find(label), std::string::npos) << label;
  }
}

TEST(GridContainer, AddressingAndRows)
{
  kvx::GridContainer c(4, 3);
  EXPECT_EQ(c.GetGridContainerWidth(), 7);
  EXPECT_EQ(c.GetGridLocation()->GetNumElements(), 35u);
  EXPECT_EQ(c.GetGridSpotForId0(), -1);
  EXPECT_EQ(c.GetFirstGridSpot(), 2 * 7 + 3);
  c.SetDetectEntireGrid();
  EXPECT_EQ(c.GetGridSpot(0, 0), 17);
  EXPECT_EQ(c.GetGridSpot(3, 2), 17 + 2 * 7 + 3);
  EXPECT_EQ(c.GetGridSpot(3, 2), 34);
  c.SetKnownGridSpotId(c.GetFirstGridSpot(), 2, 1);
  EXPECT_EQ(c.GetGridSpot(2, 1), 17);
  c.SetKnownGridSpotId(c.GetFirstGridSpot(), 7); // cell (3, 1)
  EXPECT_EQ(c.GetGridSpot(3, 1), 17);
  for (int i = 0; i < 4; ++i)
  {
    c.SetGridSpotId(c.GetGridSpot(i, 1), 10 + i);
  }
  c.FlipRow(c.GetGridSpot(0, 1));
  EXPECT_EQ(c.GetGridSpotId(c.GetGridSpot(0, 1)), 13);
  EXPECT_EQ(c.GetGridSpotId(c.GetGridSpot(3, 1)), 10);
  int const s = c.GetGridSpot(1, 0);
  EXPECT_FALSE(c.IsSpotSet(s));
  c.SetSpotFailedToProject(s);
  EXPECT_TRUE(c.DidSpotFailToProject(s));
  EXPECT_FALSE(c.IsSpotSet(s));
  kvx::GridContainer copy = c;
  EXPECT_EQ(copy.GetGridLocation(), c.GetGridLocation());
  EXPECT_EQ(copy.GetGridSpotForId0(), c.GetGridSpotForId0());
}

TEST(RegionsUsed, FirstAvailableSkipsUsedRegions)
{
  Regions regions(4);
  for (int i = 0; i < 4; ++i)
  {
    regions.Push(MakeRegion(float(i), 0));
  }
  kvx::RegionsUsed used;
  used.Init(&regions);
  EXPECT_EQ(used.GetNumRegions(), 4);
  used.SetRegionFound(1);
  EXPECT_EQ(used.GetFirstAvailableRegion(), 0);
  used.SetRegionFound(0);
  EXPECT_EQ(used.GetFirstAvailableRegion(), 2);
  used.SetRegionFound(3);
  used.SetRegionFound(2);
  EXPECT_FALSE(used.IsMoreRegions());
  EXPECT_TRUE(used.IsRegionFound(3));
}
} // namespace

// The search near a target gives what looking at every region in order
// gives: the first region in order closer than sqrt(accept), else the
// nearest (the first in order of equally near ones), for clustered,
// duplicated and scattered centres, used regions, size windows and targets
// inside, beside and far off the regions.
TEST(DetectGridRPTV, ClosestRegionIsThatOfTheScanInOrder)
{
  std::mt19937 random(17);
  std::uniform_real_distribution<float> coordinate(0.0f, 2000.0f);
  for (int trial = 0; trial < 6; ++trial)
  {
    int const n = trial == 0 ? 40 : 300 * trial;
    Regions regions(n);
    for (int i = 0; i < n; ++i)
    {
      float x = coordinate(random);
      float y = trial == 5 ? 7.0f : coordinate(random) * 0.6f;
      if (i % 7 == 3)
      {
        x = regions[i - 1].Center[0]; // the same centre twice
        y = regions[i - 1].Center[1];
      }
      regions.Push(MakeRegion(x, y, 20u + unsigned(random() % 100), 200u, (unsigned short)(i + 1)));
    }
    kvx::RegionsUsed used;
    used.Init(&regions);
    for (int i = 0; i < n; i += 5)
    {
      used.SetRegionFound(i);
    }
    for (int query = 0; query < 400; ++query)
    {
      float const spread = query % 3 == 0 ? 5000.0f : 2200.0f;
      kvx::Vector2 target(coordinate(random) * spread / 2000.0f - 100.0f,
                          coordinate(random) * spread / 3000.0f - 100.0f);
      if (query % 11 == 0)
      {
        target = kvx::Vector2(regions[query % n].Center[0], regions[query % n].Center[1]);
      }
      float const accept = query % 4 == 0 ? -1.0f : float(random() % 3000);
      unsigned const lo = query % 5 == 0 ? 60u : 0u;
      unsigned const hi = query % 6 == 0 ? 90u : 1000u;
      // The plain scan in order.
      int want = -1;
      float wantDistance = std::numeric_limits<float>::max();
      bool wantClose = false;
      for (int i = used.GetFirstAvailableRegion(); i < used.GetNumRegions(); ++i)
      {
        kvx::ConnectedRegion const &r = used.GetRegion(i);
        if (used.IsRegionFound(i) || r.NumPixels < lo || r.NumPixels > hi)
        {
          continue;
        }
        float const d = kvx::Vector2(r.Center[0], r.Center[1]).DistanceSquared(target);
        if (d < accept)
        {
          want = i;
          wantDistance = d;
          wantClose = true;
          break;
        }
        if (want < 0 || d < wantDistance)
        {
          want = i;
          wantDistance = d;
        }
      }
      float d = 0.0f;
      bool close = false;
      int const got = Finder::GetClosestRegionToTarget(used, target, accept, lo, hi, d, close);
      ASSERT_EQ(got, want) << trial << " query " << query;
      ASSERT_EQ(d, wantDistance) << trial << " query " << query;
      ASSERT_EQ(close, wantClose) << trial << " query " << query;
    }
  }
}
