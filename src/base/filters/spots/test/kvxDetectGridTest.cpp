#include "kvxDetectGrid.h"
#include "kvxSmartPointer.h"
#include "kvxSyntheticPictures.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

namespace
{
using kvx::testing::MakeRegion;
using Regions = kvx::Stack<kvx::ConnectedRegion>;

struct Spot
{
  float x;
  float y;
};

std::unique_ptr<Regions> MakeRegions(std::vector<Spot> const &spots)
{
  auto r = std::make_unique<Regions>(4);
  for (size_t i = 0; i < spots.size(); ++i)
  {
    r->Push(MakeRegion(spots[i].x, spots[i].y, 50, 200, (unsigned short)(i + 1)));
  }
  return r;
}

// The grid index given to the region at (x, y), -2 when no region is there.
int IndexAt(kvx::DetectGrid const *g, Regions const &regions, float x, float y)
{
  for (int i = 0; i < regions.GetNumElements(); ++i)
  {
    if (std::abs(regions[i].Center[0] - x) < 0.5f && std::abs(regions[i].Center[1] - y) < 0.5f)
    {
      return g->GetOutputSpot()->GetDataPointer()[i];
    }
  }
  return -2;
}

kvx::SmartPointer<kvx::DetectGrid> MakeFinder(Regions *regions, int nx, int ny, float p, float f)
{
  auto g = kvx::MakeNew<kvx::DetectGrid>();
  g->SetRegions(regions);
  g->SetGridSize(nx, ny);
  g->SetProjectionThreshold(p);
  g->SetFailureThreshold(f);
  return g;
}

TEST(DetectGrid, PerfectGridRowByRow)
{
  kvx::testing::LogCapture log;
  // Given in a scrambled order.
  auto regions = MakeRegions({{150, 100}, {50, 50}, {100, 100}, {150, 50}, {50, 100}, {100, 50}});
  auto g = MakeFinder(regions.get(), 3, 2, 100.0f, 400.0f);
  EXPECT_EQ(g->Update(), 0);
  EXPECT_EQ(g->GetFailed(), 0);
  for (int j = 0; j < 2; ++j)
  {
    for (int i = 0; i < 3; ++i)
    {
      EXPECT_EQ(IndexAt(g.Get(), *regions, 50.0f + 50 * i, 50.0f + 50 * j), j * 3 + i);
    }
  }
  EXPECT_TRUE(log.Contains("Row Start Region: "));
  EXPECT_TRUE(log.Contains("          Region: "));
}

TEST(DetectGrid, TiltedNoisyBlurredPictureOfFourByThreeSpots)
{
  kvx::testing::LogCapture log;
  kvx::testing::Tilt const tilt;
  auto picture = kvx::testing::MakePicture(420, 320, 12, 8, 5);
  std::vector<kvx::testing::Point> truth;
  int const white[3] = {230, 220, 235};
  for (int j = 0; j < 3; ++j)
  {
    for (int i = 0; i < 4; ++i)
    {
      kvx::testing::Point const c = tilt(60.0 + 80.0 * i, 40.0 + 80.0 * j);
      truth.push_back(c);
      kvx::testing::FillDisc(picture.Get(), c.x, c.y, 9.0, white, 12, uint32_t(10 + i + 4 * j));
    }
  }
  kvx::testing::Blur(picture.Get());
  kvx::testing::Blur(picture.Get());
  std::unique_ptr<Regions> regions(kvx::testing::BrightRegions(picture.Get(), 300));
  ASSERT_EQ(regions->GetNumElements(), 12);
  auto g = MakeFinder(regions.get(), 4, 3, 100.0f, 900.0f);
  ASSERT_EQ(g->Update(), 0);
  for (int k = 0; k < 12; ++k)
  {
    // The region whose centre lies within a pixel of spot k's true centre.
    int found = -1;
    for (int i = 0; i < 12; ++i)
    {
      kvx::ConnectedRegion const &r = (*regions)[i];
      if (std::hypot(r.Center[0] - truth[size_t(k)].x, r.Center[1] - truth[size_t(k)].y) < 1.0)
      {
        found = g->GetOutputSpot()->GetDataPointer()[i];
      }
    }
    EXPECT_EQ(found, k);
  }
}

TEST(DetectGrid, LaterRowAgainstTheFirstRowsDirection)
{
  kvx::testing::LogCapture log;
  // Row 1 is found from its right end (smallest x + y) towards the left.
  auto regions = MakeRegions({{0, 0}, {50, 0}, {100, 0}, {100, 40}, {50, 95}, {0, 150}});
  auto g = MakeFinder(regions.get(), 3, 2, 10.0f, 1e9f);
  EXPECT_EQ(g->Update(), 1);
  EXPECT_EQ(g->GetFailed(), -2);
  EXPECT_TRUE(log.Contains("Did not flip on an earlier row, but flipping on this one."));
  // Its indices are still reversed.
  EXPECT_EQ(IndexAt(g.Get(), *regions, 100, 40), 5);
  EXPECT_EQ(IndexAt(g.Get(), *regions, 50, 95), 4);
  EXPECT_EQ(IndexAt(g.Get(), *regions, 0, 150), 3);
  EXPECT_EQ(IndexAt(g.Get(), *regions, 0, 0), 0);

  log.Clear();
  auto mirrored = MakeRegions({{100, 0}, {50, 55}, {0, 110}, {0, 200}, {50, 200}, {100, 200}});
  auto h = MakeFinder(mirrored.get(), 3, 2, 10.0f, 1e9f);
  EXPECT_EQ(h->Update(), 1);
  EXPECT_EQ(h->GetFailed(), -2);
  EXPECT_TRUE(log.Contains("Flipped on an earlier row but not this one"));
  // The first row, found right to left, is numbered left to right.
  EXPECT_EQ(IndexAt(h.Get(), *mirrored, 0, 110), 0);
  EXPECT_EQ(IndexAt(h.Get(), *mirrored, 100, 0), 2);
}

TEST(DetectGrid, MissingSpotFailsBeyondTheThreshold)
{
  kvx::testing::LogCapture log;
  // Row 0 lacks its third spot; a stray region far below takes its place.
  auto regions = MakeRegions(
      {{50, 50}, {100, 50}, {200, 50}, {50, 100}, {100, 100}, {150, 100}, {200, 100}, {120, 400}});
  auto g = MakeFinder(regions.get(), 4, 2, 100.0f, 400.0f);
  EXPECT_EQ(g->Update(), 1);
  EXPECT_EQ(g->GetFailed(), -1);
  EXPECT_TRUE(log.Contains("Failed to find the result within threshold: "));
  EXPECT_TRUE(log.Contains(" is bigger than "));
  // The row is abandoned after the failing spot; later rows keep -1.
  EXPECT_EQ(IndexAt(g.Get(), *regions, 200, 100), -1);
}

TEST(DetectGrid, DefaultThresholdsFailEverySearch)
{
  kvx::testing::LogCapture log;
  auto regions = MakeRegions({{50, 50}, {100, 50}, {150, 50}, {50, 100}, {100, 100}, {150, 100}});
  auto g = kvx::MakeNew<kvx::DetectGrid>();
  g->SetRegions(regions.get());
  g->SetGridSize(3, 2);
  EXPECT_EQ(g->Update(), 1);
  EXPECT_EQ(g->GetFailed(), -1);
}

TEST(DetectGrid, MoreRegionsThanCellsStayInsideTheTable)
{
  kvx::testing::LogCapture log;
  auto regions = MakeRegions({{50, 50},
                              {100, 50},
                              {150, 50},
                              {50, 100},
                              {100, 100},
                              {150, 100},
                              {80, 75},
                              {125, 75},
                              {90, 76},
                              {130, 77}});
  auto g = MakeFinder(regions.get(), 3, 2, 100.0f, 400.0f);
  EXPECT_EQ(g->Update(), 0);
  ASSERT_EQ(g->GetOutputSpot()->GetNumElements(), 10u);
  EXPECT_EQ(IndexAt(g.Get(), *regions, 150, 100), 5);
  EXPECT_EQ(IndexAt(g.Get(), *regions, 130, 77), -1);

  // Fewer regions than cells: the search runs out and fails.
  auto few = MakeRegions({{50, 50}, {100, 50}, {150, 50}, {50, 100}});
  auto h = MakeFinder(few.get(), 3, 2, 100.0f, 400.0f);
  EXPECT_EQ(h->Update(), 1);
  EXPECT_EQ(h->GetFailed(), -1);
  EXPECT_EQ(h->GetOutputSpot()->GetNumElements(), 6u);

  // Grids below 2 x 2 and missing regions are refused.
  auto line = MakeFinder(regions.get(), 1, 6, 100.0f, 400.0f);
  EXPECT_EQ(line->Update(), 1);
  auto none = MakeFinder(nullptr, 3, 2, 100.0f, 400.0f);
  EXPECT_EQ(none->Update(), 1);
}

TEST(DetectGrid, DepictOutputDrawsTheCellEdges)
{
  kvx::testing::LogCapture log;
  auto regions = MakeRegions({{10, 10}, {30, 10}, {10, 30}, {30, 30}});
  auto g = MakeFinder(regions.get(), 2, 2, 100.0f, 400.0f);
  ASSERT_EQ(g->Update(), 0);
  auto image = kvx::testing::MakePicture(40, 40, 0, 0);
  g->DepictOutput(image.Get());
  auto is = [&](int x, int y)
  {
    unsigned char const *p = image->GetPixel(x, y);
    return p[0] == 255 && p[1] == 255 && p[2] == 0;
  };
  EXPECT_TRUE(is(20, 10));
  EXPECT_TRUE(is(10, 20));
  EXPECT_TRUE(is(30, 20));
  EXPECT_TRUE(is(20, 30));
  EXPECT_FALSE(is(20, 20));
}

TEST(DetectGrid, SortOrdersAndCorners)
{
  kvx::ConnectedRegion const a = MakeRegion(10, 0);
  kvx::ConnectedRegion const b = MakeRegion(0, 5);
  EXPECT_EQ(kvx::DetectGrid::RegionCompareYplusX(&a, &b), 1);
  EXPECT_EQ(kvx::DetectGrid::RegionCompareYplusX(&b, &a), -1);
  EXPECT_EQ(kvx::DetectGrid::RegionCompareYminusX(&a, &b), -1);
  EXPECT_EQ(kvx::DetectGrid::RegionCompareYplusX(&a, &a), -1);
}

TEST(DetectGrid, PrintSelfLabels)
{
  auto g = kvx::MakeNew<kvx::DetectGrid>();
  g->SetGridSize(4, 3);
  std::ostringstream os;
  g->Print(os);
  for (char const *label :
       {"X grid m_Numx: 4", "Y grid m_Numy: 3", "m_Container:  NULL", "m_Regions:  NULL",
        "ProjectionThreshold: -1", "FailureThreshold: -1", "Failed: 0"})
  {
    EXPECT_NE(os.str().find(label), std::string::npos) << label;
  }
}
} // namespace
