#include "kvxFindBiggestRectangle.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <vector>

namespace
{
using Mask = kvx::Data2D<unsigned char, 1>;

kvx::SmartPointer<Mask> MakeMask(int w, int h, unsigned char v = 0)
{
  auto m = kvx::MakeNew<Mask>();
  m->SetWidth(w);
  m->SetHeight(h);
  EXPECT_EQ(m->Allocate(), 0);
  m->Fill(v);
  return m;
}

struct Box
{
  int x0, y0, x1, y1;
  bool operator==(Box const &o) const
  {
    return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1;
  }
};

Box Find(Mask *m, float ratio)
{
  auto f = kvx::MakeNew<kvx::FindBiggestRectangle>();
  f->SetInput(m);
  f->SetRatio(ratio);
  f->Update();
  return {f->Getx0(), f->Gety0(), f->Getx1(), f->Gety1()};
}

// The search as first written: the row table, start rows blocked row by
// row, every fit test a walk over the rectangle's rows.
Box Reference(Mask const *m, float ratio)
{
  int const width = m->GetWidth();
  int const height = m->GetHeight();
  std::vector<int> starts(static_cast<size_t>(height), 0);
  std::vector<int> lengths(static_cast<size_t>(height), 0);
  for (int y = 0; y < height; ++y)
  {
    unsigned char const *row = m->GetPixel(0, y);
    kvx::FindBiggestRectangle::FindBiggestWidth(row, width, starts[size_t(y)], lengths[size_t(y)]);
  }
  Box result{-1, -1, -1, -1};
  auto flagsFor = [&](int W, int H)
  {
    std::vector<char> flags(size_t(height) + 1, 1);
    for (int y = 0; y < height;)
    {
      if (lengths[size_t(y)] >= W)
      {
        ++y;
        continue;
      }
      int const first = y;
      while (y < height && lengths[size_t(y)] < W)
      {
        ++y;
      }
      kvx::FindBiggestRectangle::BlockOutRows(flags.data(), H, first, y - 1);
    }
    return flags;
  };
  auto fits = [&](int r, int W, int H)
  {
    int left = 0;
    int right = width;
    for (int y = r; y < r + H; ++y)
    {
      left = std::max(left, starts[size_t(y)]);
      right = std::min(right, starts[size_t(y)] + lengths[size_t(y)]);
    }
    if (right - left < W)
    {
      return false;
    }
    result = {left + (right - left - W) / 2, r, left + (right - left - W) / 2 + W, r + H};
    return true;
  };
  auto heightOf = [&](int W) { return int(std::floor(float(W) / ratio + 0.5f)); };
  auto feasible = [&](int W)
  {
    int const H = heightOf(W);
    if (H > height)
    {
      return false;
    }
    auto flags = flagsFor(W, H);
    for (int r = 0; r <= height - H; ++r)
    {
      if (flags[size_t(r)] && fits(r, W, H))
      {
        return true;
      }
    }
    return false;
  };
  int const maxW = *std::max_element(lengths.begin(), lengths.end());
  int lo = 0, hi = maxW, w = int(maxW * 0.7);
  while (hi != lo)
  {
    if (feasible(w))
    {
      lo = w;
    }
    else if (w == hi)
    {
      --hi;
    }
    else
    {
      hi = w;
    }
    w = (lo + hi + 1) / 2;
  }
  int const H = heightOf(lo);
  auto flags = flagsFor(lo, H);
  std::vector<int> rows;
  for (int r = 0; r <= height - H; ++r)
  {
    if (flags[size_t(r)] && fits(r, lo, H))
    {
      rows.push_back(r);
    }
  }
  fits(rows[rows.size() / 2], lo, H);
  return result;
}

TEST(FindBiggestRectangle, FullMaskByRatio)
{
  auto m = MakeMask(100, 50, 1);
  EXPECT_EQ(Find(m.Get(), 2.0f), (Box{0, 0, 100, 50}));
  EXPECT_EQ(Find(m.Get(), 1.0f), (Box{25, 0, 75, 50}));
  // A tall ratio: height 50 limits the width to 25, centred.
  EXPECT_EQ(Find(m.Get(), 0.5f), (Box{37, 0, 62, 50}));
}

TEST(FindBiggestRectangle, StaysInsideTheSetThird)
{
  auto m = MakeMask(90, 60);
  unsigned char const v = 255;
  m->FillRectangle(&v, 30, 0, 60, 60);
  Box const b = Find(m.Get(), 1.0f);
  EXPECT_EQ(b.x1 - b.x0, 30);
  EXPECT_EQ(b.y1 - b.y0, 30);
  EXPECT_GE(b.x0, 30);
  EXPECT_LE(b.x1, 60);
  // Centred among the 31 start rows 0..30.
  EXPECT_EQ(b.y0, 15);
}

TEST(FindBiggestRectangle, SameAnswerAsTheRowByRowSearch)
{
  std::mt19937 random(7);
  for (int trial = 0; trial < 60; ++trial)
  {
    int const w = 20 + int(random() % 80);
    int const h = 20 + int(random() % 80);
    auto m = MakeMask(w, h);
    // A few overlapping blobs with ragged rows.
    for (int k = 0; k < 4; ++k)
    {
      int const cx = int(random() % unsigned(w));
      int const cy = int(random() % unsigned(h));
      int const rx = 3 + int(random() % unsigned(w / 2));
      int const ry = 3 + int(random() % unsigned(h / 2));
      for (int y = std::max(0, cy - ry); y < std::min(h, cy + ry); ++y)
      {
        int const jitter = int(random() % 3);
        for (int x = std::max(0, cx - rx + jitter); x < std::min(w, cx + rx - jitter); ++x)
        {
          m->GetPixel(x, y)[0] = 1;
        }
      }
    }
    float const ratios[] = {0.3f, 1.0f, 4.0f / 3.0f, 16.0f / 9.0f, 5.0f};
    for (float ratio : ratios)
    {
      EXPECT_EQ(Find(m.Get(), ratio), Reference(m.Get(), ratio))
          << "trial " << trial << " ratio " << ratio;
    }
  }
}

TEST(FindBiggestRectangle, NoRatioOrNoPixelsGivesTheEmptyRectangle)
{
  kvx::testing::LogCapture log;
  auto full = MakeMask(40, 30, 1);
  EXPECT_EQ(Find(full.Get(), -1.0f), (Box{0, 0, 0, 0}));
  EXPECT_EQ(Find(full.Get(), 0.0f), (Box{0, 0, 0, 0}));
  EXPECT_EQ(Find(full.Get(), std::nanf("")), (Box{0, 0, 0, 0}));
  auto empty = MakeMask(40, 30);
  EXPECT_EQ(Find(empty.Get(), 1.0f), (Box{0, 0, 0, 0}));
  EXPECT_EQ(Find(nullptr, 1.0f), (Box{0, 0, 0, 0}));
  EXPECT_TRUE(log.Contains("WARNING:"));
  // A tiny positive ratio asks for a rectangle taller than any mask.
  Box const tiny = Find(full.Get(), 1e-30f);
  EXPECT_EQ(tiny.x1 - tiny.x0, 0);
  // A ratio so wide that even one column gives a height of 0: empty
  // rectangles start on every row, the one below the last included.
  auto row = MakeMask(3, 4, 1);
  Box const flat = Find(row.Get(), 10.0f);
  EXPECT_EQ(flat.y1 - flat.y0, 0);
  EXPECT_EQ(flat, Reference(row.Get(), 10.0f));
}

TEST(FindBiggestRectangle, RowHelpers)
{
  unsigned char const row[] = {1, 1, 0, 1, 1, 0, 5, 5, 5, 0, 7, 7, 7};
  unsigned char const *p = row;
  int start = -1;
  int length = -1;
  kvx::FindBiggestRectangle::FindBiggestWidth(p, 13, start, length);
  EXPECT_EQ(start, 6); // the first of the two runs of three
  EXPECT_EQ(length, 3);
  EXPECT_EQ(p, row + 13);
  unsigned short const none[] = {0, 0, 0};
  unsigned short const *q = none;
  kvx::FindBiggestRectangle::FindBiggestWidth(q, 3, start, length);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(length, 0);

  char flags[10];
  std::fill(flags, flags + 10, 1);
  kvx::FindBiggestRectangle::BlockOutRows(flags, 3, 5, 6);
  EXPECT_EQ(std::string(flags, flags + 10), std::string("\1\1\1\0\0\0\0\1\1\1", 10));
  kvx::FindBiggestRectangle::BlockOutRows(flags, 4, 1, 1);
  EXPECT_EQ(flags[0], 0);
  EXPECT_EQ(flags[1], 0);
}

TEST(FindBiggestRectangle, PrintSelfLabels)
{
  auto f = kvx::MakeNew<kvx::FindBiggestRectangle>();
  std::ostringstream os;
  f->Print(os);
  std::string const text = os.str();
  for (char const *label : {"x0    :-1", "y1    :-1", "Ratio :-1", "Input : NULL"})
  {
    EXPECT_NE(text.find(label), std::string::npos) << label;
  }
}
} // namespace
