#include "kvxFilledRegionPainter.h"
#include "kvxFillInHolesInPlace.h"
#include "kvxGetRoughWidthHeight.h"
#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{
using Mask = kvx::Data2D<unsigned char, 1>;

// The longest run of non-zero bytes of `length` pixels `step` apart.
int LongestRun(unsigned char const *p, int length, int64_t step)
{
  int longest = 0;
  for (int i = 0, run = 0; i < length; ++i, p += step)
  {
    run = p[0] ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

struct Shape
{
  char const *name;
  int width;
  int height;
  int maxGap;
  // 0 a quadrilateral, 1 everything, 2 one row, 3 one column, 4 noise, 5
  // a rectangle reaching the last column, 6 one reaching the last row.
  int kind;
};

// A region of the kind asked for, with holes of 9, 10 and 11 pixels along
// rows and columns, some of them across the rows where bands of a picture
// of a million pixels or more meet, and stray pixels.
std::vector<unsigned char> Region(Shape const &s, unsigned seed)
{
  std::mt19937 random(seed);
  int const w = s.width;
  int const h = s.height;
  std::vector<unsigned char> m(size_t(w) * size_t(h), 0);
  auto at = [&](int x, int y) -> unsigned char & { return m[size_t(y) * size_t(w) + size_t(x)]; };
  for (int y = 0; y < h; ++y)
  {
    for (int x = 0; x < w; ++x)
    {
      bool const inside = s.kind == 0 ? x > w / 8 + y / 9 && x < w - w / 7 - y / 13 &&
                                            y > h / 10 + x / 11 && y < h - h / 9 + x / 17 - w / 17
                          : s.kind == 4 ? random() % 3 != 0
                          : s.kind == 5 ? x > w / 2 && y > h / 4 && y < 3 * h / 4
                          : s.kind == 6 ? y > h / 2 && x > w / 4 && x < 3 * w / 4
                                        : true;
      at(x, y) = inside ? 200 : 0;
    }
  }
  if (s.kind == 4)
  {
    return m;
  }
  // `length` pixels along a row or a column, `across` pixels wide: holes
  // wider than the longest gap closed stay open after the other pass.
  auto hole = [&](int x, int y, int length, int across, bool alongRow)
  {
    for (int i = 0; i < length; ++i)
    {
      for (int j = 0; j < across; ++j)
      {
        int const hx = alongRow ? x + i : x + j;
        int const hy = alongRow ? y + j : y + i;
        if (hx >= 0 && hy >= 0 && hx < w && hy < h)
        {
          at(hx, hy) = 0;
        }
      }
    }
  };
  int const holes = std::max(8, w * h / 4000);
  for (int k = 0; k < holes; ++k)
  {
    hole(int(random() % unsigned(w)), int(random() % unsigned(h)), 9 + k % 3, k % 4 < 2 ? 1 : 12,
         (k / 3) % 2 == 0);
  }
  if (h >= 1024)
  {
    // Column holes of 9, 10 and 11 rows at every offset across the borders
    // of bands of a quarter of the rows.
    int const quarter = (h + 3) / 4;
    int x = w / 5;
    for (int border = quarter; border < h; border += quarter)
    {
      for (int length = 9; length <= 11; ++length)
      {
        for (int offset = 0; offset <= length + 1 && x + 12 < w; ++offset, x += 13)
        {
          hole(x, border - offset, length, 12, false);
        }
      }
    }
  }
  for (int k = 0; k < holes && w > 2 && h > 2; ++k)
  {
    // Stray pixels off the border.
    at(1 + int(random() % unsigned(w - 2)), 1 + int(random() % unsigned(h - 2))) = 200;
  }
  return m;
}

// Painting from the runs of a region equals painting it, measuring the
// mask as GetRoughWidthHeight does and closing its gaps with
// FillInHolesInPlace, for regions that cross band borders, touch the
// picture's edges or are one row or one column.
TEST(FilledRegionPainter, EqualsPaintingMeasuringAndClosingTheGaps)
{
  Shape const shapes[] = {
      {"quadrilateral", 1100, 1024, 10, 0},
      {"quadrilateral, no gaps closed", 1100, 1024, 0, 0},
      {"whole picture", 1030, 1100, 10, 1},
      {"whole picture, gaps to 9", 700, 1500, 9, 1},
      {"small", 97, 61, 10, 0},
      {"one row", 3000, 1, 10, 2},
      {"one column", 1, 3000, 10, 3},
      {"noise", 1024, 1030, 10, 4},
      {"noise, gaps to 1", 311, 203, 1, 4},
      {"at the last column", 640, 480, 10, 5},
      {"at the last row", 640, 480, 10, 6},
      {"gaps of any length", 311, 203, 100000, 0},
  };
  for (Shape const &s : shapes)
  {
    for (unsigned seed : {1u, 2u})
    {
      std::string const what = std::string(s.name) + ", seed " + std::to_string(seed);
      std::vector<unsigned char> const region = Region(s, seed);
      int const w = s.width;
      int const h = s.height;
      auto mask = kvx::MakeNew<Mask>();
      mask->SetWidth(w);
      mask->SetHeight(h);
      ASSERT_EQ(mask->Allocate(), 0);
      std::copy(region.begin(), region.end(), mask->GetDataPointer());
      int want[2][2] = {};
      for (bool separate : {false, true})
      {
        kvx::GetRoughWidthHeight::GetWidthHeight(mask.Get(), want[separate][0], want[separate][1],
                                                 separate);
      }
      std::vector<int> rowsWanted(static_cast<size_t>(h));
      std::vector<int> columnsWanted(static_cast<size_t>(w));
      for (int y = 0; y < h; ++y)
      {
        rowsWanted[size_t(y)] = LongestRun(region.data() + size_t(y) * size_t(w), w, 1);
      }
      for (int x = 0; x < w; ++x)
      {
        columnsWanted[size_t(x)] = LongestRun(region.data() + x, h, w);
      }
      auto fill = kvx::MakeNew<kvx::FillInHolesInPlace<Mask>>();
      fill->SetImage(mask.Get());
      fill->SetMaxImperfectionSize(s.maxGap);
      fill->Update();
      std::vector<unsigned char> const closed(mask->GetDataPointer(),
                                              mask->GetDataPointer() + size_t(w) * size_t(h));
      bool const border = kvx::GetRoughWidthHeight::CheckBrightRegion(mask.Get()) != 0;

      auto runsOf = [&](int y, std::vector<int> &runs)
      {
        unsigned char const *row = region.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x)
        {
          if (row[x] && (x == 0 || !row[x - 1]))
          {
            runs.push_back(x);
          }
          if (row[x] && (x + 1 == w || !row[x + 1]))
          {
            runs.push_back(x + 1);
          }
        }
      };
      for (bool columns : {false, true})
      {
        std::vector<unsigned char> painted(size_t(w) * size_t(h), 7);
        std::vector<int> rows;
        std::vector<int> cols;
        bool touches = !border;
        kvx::FilledRegionPainter::Paint(runsOf, painted.data(), w, h, 200, 0, s.maxGap, rows,
                                        columns ? &cols : nullptr, &touches);
        ASSERT_TRUE(painted == closed) << what;
        EXPECT_EQ(touches, border) << what;
        ASSERT_EQ(rows, rowsWanted) << what;
        if (columns)
        {
          ASSERT_EQ(cols, columnsWanted) << what;
        }
        for (bool separate : {false, true})
        {
          if (separate && !columns)
          {
            continue;
          }
          int got[2] = {-1, -1};
          kvx::GetRoughWidthHeight::GetWidthHeightFromRuns(rows, cols, got[0], got[1], separate);
          EXPECT_EQ(got[0], want[separate][0]) << what << ", separate " << separate;
          EXPECT_EQ(got[1], want[separate][1]) << what << ", separate " << separate;
        }
      }
    }
  }
}
} // namespace
