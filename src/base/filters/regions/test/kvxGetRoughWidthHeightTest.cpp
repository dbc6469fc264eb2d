#include "kvxGetRoughWidthHeight.h"
#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

namespace
{
using Mask = kvx::Data2D<unsigned char, 1>;

kvx::SmartPointer<Mask> MakeMask(int w, int h)
{
  auto m = kvx::MakeNew<Mask>();
  m->SetWidth(w);
  m->SetHeight(h);
  EXPECT_EQ(m->Allocate(), 0);
  m->Zero();
  return m;
}

void Fill(Mask *m, int x0, int y0, int x1, int y1)
{
  unsigned char const v = 200;
  m->FillRectangle(&v, x0, y0, x1, y1);
}

TEST(GetRoughWidthHeight, TenByFourMaskOfRunsOfSix)
{
  auto m = MakeMask(10, 4);
  Fill(m.Get(), 2, 0, 8, 4);
  int w = -1;
  int h = -1;
  kvx::GetRoughWidthHeight::GetWidthHeight(m.Get(), w, h, false);
  EXPECT_EQ(w, 6);
  EXPECT_EQ(h, 4); // area 24 / 6
  kvx::GetRoughWidthHeight::GetWidthHeight(m.Get(), w, h, true);
  EXPECT_EQ(w, 6);
  EXPECT_EQ(h, 4);
}

TEST(GetRoughWidthHeight, MedianIgnoresStrayRowsAndGaps)
{
  // Rows 2..8 hold a run of 20 with a one-pixel gap in row 4 (its longest
  // run is 12) and a stray row of 3: the median over nine rows is 20.
  auto m = MakeMask(40, 12);
  Fill(m.Get(), 5, 2, 25, 9);
  m->GetPixel(17, 4)[0] = 0;
  Fill(m.Get(), 30, 10, 33, 11);
  Fill(m.Get(), 0, 11, 40, 12); // a run reaching the row's end counts to it
  int w = 0;
  int h = 0;
  kvx::GetRoughWidthHeight::GetWidthHeight(m.Get(), w, h, false);
  EXPECT_EQ(w, 20);
  EXPECT_EQ(h, (6 * 20 + 12 + 3 + 40) / 20);
}

TEST(GetRoughWidthHeight, SeparateKeepsTheAreaOfATriangle)
{
  // A right triangle of legs 40 (columns) and 20 (rows): row runs 2, 4, ...
  // 40 (median 22) and column runs 1, 1, 2, 2, ... 20, 20 (median 11);
  // separate gives area / 11 and area / 22.
  auto m = MakeMask(50, 30);
  int area = 0;
  for (int y = 0; y < 20; ++y)
  {
    Fill(m.Get(), 2, y + 5, 2 + 2 * (y + 1), y + 6);
    area += 2 * (y + 1);
  }
  int w = 0;
  int h = 0;
  kvx::GetRoughWidthHeight::GetWidthHeight(m.Get(), w, h, true);
  EXPECT_EQ(area, 420);
  EXPECT_EQ(w, 38); // floor(420 / 11 + 0.5)
  EXPECT_EQ(h, 19); // floor(420 / 22 + 0.5)
}

TEST(GetRoughWidthHeight, EmptyMaskMeasuresZero)
{
  auto m = MakeMask(8, 8);
  int w = -1;
  int h = -1;
  kvx::GetRoughWidthHeight::GetWidthHeight(m.Get(), w, h, false);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  w = h = -1;
  kvx::GetRoughWidthHeight::GetWidthHeight(m.Get(), w, h, true);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  kvx::GetRoughWidthHeight::GetWidthHeight(nullptr, w, h, true);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

TEST(GetRoughWidthHeight, CheckBrightRegionLooksAtTheBorder)
{
  struct Case
  {
    int x;
    int y;
    int expected;
  } const cases[] = {{0, 0, 1}, {9, 0, 1}, {0, 6, 1}, {9, 6, 1}, {4, 0, 1},
                     {0, 3, 1}, {9, 3, 1}, {4, 6, 1}, {1, 1, 0}, {8, 5, 0}};
  for (Case const &c : cases)
  {
    auto m = MakeMask(10, 7);
    m->GetPixel(c.x, c.y)[0] = 1;
    EXPECT_EQ(kvx::GetRoughWidthHeight::CheckBrightRegion(m.Get()), c.expected)
        << c.x << "," << c.y;
  }
  auto inner = MakeMask(10, 7);
  Fill(inner.Get(), 1, 1, 9, 6);
  EXPECT_EQ(kvx::GetRoughWidthHeight::CheckBrightRegion(inner.Get()), 0);
}
} // namespace
