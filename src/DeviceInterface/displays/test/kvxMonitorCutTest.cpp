#include "kvxMonitorCut.h"
#include "kvxErrorCode.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

using namespace kvx;

#include <vector>

using kvx::MonitorRect;
namespace cut = kvx::monitorcut;

namespace
{
MonitorRect const Left{0, 0, 1024, 768};
MonitorRect const Right{1024, 0, 2048, 768};

void ExpectRect(MonitorRect const &r, int l, int t, int rr, int b)
{
  EXPECT_EQ(r.Left, l);
  EXPECT_EQ(r.Top, t);
  EXPECT_EQ(r.Right, rr);
  EXPECT_EQ(r.Bottom, b);
}
} // namespace

TEST(MonitorCut, PicturesAreCutIntoMonitorPieces)
{
  MonitorRect piece;
  // The whole virtual screen: each monitor its half.
  ASSERT_TRUE(cut::PictureOnMonitor({0, 0, 2048, 768}, Left, piece));
  ExpectRect(piece, 0, 0, 1024, 768);
  ASSERT_TRUE(cut::PictureOnMonitor({0, 0, 2048, 768}, Right, piece));
  ExpectRect(piece, 1024, 0, 2048, 768);
  // A picture inside the second monitor only.
  EXPECT_FALSE(cut::PictureOnMonitor({1100, 100, 1200, 200}, Left, piece));
  ASSERT_TRUE(cut::PictureOnMonitor({1100, 100, 1200, 200}, Right, piece));
  ExpectRect(piece, 0, 0, 100, 100);
  // Touching an edge is no overlap.
  EXPECT_FALSE(cut::PictureOnMonitor({1024, 0, 1100, 10}, Left, piece));
  // Straddling the edge.
  ASSERT_TRUE(cut::PictureOnMonitor({1000, 700, 1100, 800}, Right, piece));
  ExpectRect(piece, 24, 0, 100, 68);
}

TEST(MonitorCut, RegionsAreCopiedAndPastedRowByRow)
{
  // 4 x 2 picture, each pixel holding its index.
  std::vector<unsigned char> picture(4 * 2 * 3);
  for (size_t i = 0; i < picture.size(); ++i)
  {
    picture[i] = static_cast<unsigned char>(i / 3);
  }
  std::vector<unsigned char> piece(2 * 2 * 3);
  cut::CopyRegion(picture.data(), 4, {1, 0, 3, 2}, piece.data());
  EXPECT_EQ(piece[0], 1);
  EXPECT_EQ(piece[3], 2);
  EXPECT_EQ(piece[6], 5);
  EXPECT_EQ(piece[9], 6);

  std::vector<unsigned char> target(3 * 3 * 3, 99);
  cut::PasteRegion(piece.data(), 2, {0, 0, 2, 2}, target.data(), 3, 1, 1);
  EXPECT_EQ(target[0], 99);
  EXPECT_EQ(target[(1 * 3 + 1) * 3], 1);
  EXPECT_EQ(target[(2 * 3 + 2) * 3], 6);
  EXPECT_EQ(target[(2 * 3 + 0) * 3], 99);
}

TEST(MonitorCut, ReadBackTakesTheMonitorPartAndPlacesItInThePicture)
{
  MonitorRect from;
  int left = -1, top = -1;
  ASSERT_TRUE(cut::PullFromMonitor({1000, 10, 1100, 20}, Right, from, left, top));
  ExpectRect(from, 0, 10, 76, 20);
  EXPECT_EQ(left, 24);
  EXPECT_EQ(top, 0);
  EXPECT_FALSE(cut::PullFromMonitor({3000, 0, 3100, 10}, Right, from, left, top));
}

TEST(MonitorCut, LinesSkipOnlyMonitorsTheyCannotTouch)
{
  struct Case
  {
    int X0, Y0, X1, Y1;
    bool OnRight;
  } const cases[] = {
      {0, 0, 100, 100, false},       // both ends left of it
      {0, 10, 2000, 10, true},       // crossing
      {2048, 0, 3000, 10, false},    // both at or beyond the far edge
      {1500, -5, 1600, -1, false},   // both above
      {1500, 768, 1600, 900, false}, // both below
      {1500, -5, 1600, 900, true},   // from above to below
  };
  for (Case const &c : cases)
  {
    int a, b, cc, d;
    EXPECT_EQ(cut::LineOnMonitor(c.X0, c.Y0, c.X1, c.Y1, Right, a, b, cc, d), c.OnRight)
        << c.X0 << "," << c.Y0 << " " << c.X1 << "," << c.Y1;
  }
  int a, b, c, d;
  ASSERT_TRUE(cut::LineOnMonitor(0, 10, 2000, 10, Right, a, b, c, d));
  EXPECT_EQ(a, -1024); // unclipped
  EXPECT_EQ(c, 976);
}

TEST(MonitorCut, ATextOnTheSharedEdgeIsOnBothMonitors)
{
  int x, y;
  ASSERT_TRUE(cut::TextOnMonitor(1024, 768, Left, x, y));
  EXPECT_EQ(x, 1024);
  ASSERT_TRUE(cut::TextOnMonitor(1024, 768, Right, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 768);
  EXPECT_FALSE(cut::TextOnMonitor(1023, 10, Right, x, y));
}

TEST(MonitorCut, InitialLinesShowEdgesAndOverlaps)
{
  auto const lines = cut::InitialLines(1024, 768, 20, 0);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1].X0, 1023);
  EXPECT_EQ(lines[3].Y0, 767);
  EXPECT_EQ(lines[4].X0, 19);
  EXPECT_EQ(lines[4].X1, 19);
  EXPECT_EQ(lines[5].X0, 1004);
  EXPECT_EQ(lines[5].Y1, 767);
  EXPECT_EQ(lines[5].Color[0], 128);
  EXPECT_EQ(lines[5].Color[1], 50);
  EXPECT_EQ(lines[5].Color[2], 50);
  EXPECT_EQ(cut::InitialLines(1024, 768, 0, 0).size(), 4u);
  auto const both = cut::InitialLines(1024, 768, 10, 30);
  ASSERT_EQ(both.size(), 8u);
  EXPECT_EQ(both[6].Y0, 29);
  EXPECT_EQ(both[7].Y0, 738);
}

TEST(MonitorCut, SharesAreCutAtThePictureEdges)
{
  MonitorRect const share = cut::ShareOfPicture(1024, 0, 1024, 768, 1500, 700);
  ExpectRect(share, 1024, 0, 1500, 700);
}

TEST(MonitorCut, ScreensSplitIntoAtMostTenMonitors)
{
  std::vector<MonitorRect> offsets;
  ASSERT_EQ(cut::SplitOffsets(2048, 768, 2, 1, offsets), 0);
  ASSERT_EQ(offsets.size(), 2u);
  ExpectRect(offsets[0], 0, 0, 1024, 768);
  ExpectRect(offsets[1], 1024, 0, 2048, 768);
  ASSERT_EQ(cut::SplitOffsets(1600, 1200, 2, 2, offsets), 0);
  EXPECT_EQ(offsets[2].Top, 600);
  EXPECT_EQ(offsets[3].Left, 800);

  kvx::testing::LogCapture log;
  EXPECT_EQ(cut::SplitOffsets(11 * 640, 480, 11, 1, offsets) & 0x7FFF, KVX_INVALID_PARAMETERS);
  EXPECT_TRUE(offsets.empty());
  EXPECT_EQ(log.CountContaining("at most 10"), 1);
}

TEST(MonitorCut, ScreensAreLaidOutInRows)
{
  std::vector<cut::Screen> const two = {{1024, 768, 1}, {1024, 768, 1}};
  cut::ScreenLayout side = cut::LayOutScreens(two, 2);
  ASSERT_EQ(side.Screens.size(), 2u);
  ExpectRect(side.Screens[0], 0, 0, 1024, 768);
  ExpectRect(side.Screens[1], 1024, 0, 2048, 768);
  EXPECT_EQ(side.Width, 2048);
  EXPECT_EQ(side.Height, 768);
  EXPECT_EQ(side.MonitorsPerColumn, 1);

  cut::ScreenLayout stacked = cut::LayOutScreens(two, 1);
  ExpectRect(stacked.Screens[0], 0, 0, 1024, 768);
  ExpectRect(stacked.Screens[1], 0, 768, 1024, 1536);
  EXPECT_EQ(stacked.Width, 1024);
  EXPECT_EQ(stacked.Height, 1536);
  EXPECT_EQ(stacked.MonitorsPerColumn, 2);

  // A row never completed: its monitors count as the row.
  cut::ScreenLayout open = cut::LayOutScreens({{800, 600, 1}, {1024, 768, 1}}, 4);
  EXPECT_EQ(open.MonitorsPerRow, 2);
  EXPECT_EQ(open.MonitorsPerColumn, 1);
  EXPECT_EQ(open.Width, 1824);
  EXPECT_EQ(open.Height, 768);
}
