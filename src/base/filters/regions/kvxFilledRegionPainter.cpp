#include "kvxFilledRegionPainter.h"

#include "kvxParallelFor.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kvx
{
namespace
{
using Runs = std::vector<int>;

constexpr int None = INT_MIN;

int Longest(Runs const &runs)
{
  int longest = 0;
  for (size_t i = 0; i < runs.size(); i += 2)
  {
    longest = std::max(longest, runs[i + 1] - runs[i]);
  }
  return longest;
}

// The row pass of the gap closing: runs whose gap is at most maxGap join.
void CloseRowGaps(Runs const &runs, int maxGap, Runs &out)
{
  out.clear();
  for (size_t i = 0; i < runs.size(); i += 2)
  {
    if (!out.empty() && runs[i] - out.back() <= maxGap)
    {
      out.back() = runs[i + 1];
    }
    else
    {
      out.push_back(runs[i]);
      out.push_back(runs[i + 1]);
    }
  }
}

// change(from, to, set) for every stretch of columns set in exactly one of
// two rows' runs; set: in `here`, not `above`.
template <class Change> void Differences(Runs const &above, Runs const &here, Change const &change)
{
  size_t i = 0;
  size_t j = 0;
  bool a = false;
  bool b = false;
  int previous = 0;
  while (i < above.size() || j < here.size())
  {
    int const x =
        std::min(i < above.size() ? above[i] : INT_MAX, j < here.size() ? here[j] : INT_MAX);
    if (a != b && x > previous)
    {
      change(previous, x, b);
    }
    if (i < above.size() && above[i] == x)
    {
      a = !a;
      ++i;
    }
    if (j < here.size() && here[j] == x)
    {
      b = !b;
      ++j;
    }
    previous = x;
  }
}

// One row from the row buffer into the mask, past the caches where the
// system has streaming stores: the mask is not read again by this pass.
void StoreRow(unsigned char *to, unsigned char const *from, int width)
{
  int x = 0;
#if defined(__SSE2__)
  for (; x < width && (reinterpret_cast<uintptr_t>(to + x) & 15) != 0; ++x)
  {
    to[x] = from[x];
  }
  for (; x + 16 <= width; x += 16)
  {
    _mm_stream_si128(reinterpret_cast<__m128i *>(to + x),
                     _mm_loadu_si128(reinterpret_cast<__m128i const *>(from + x)));
  }
#endif
  std::memcpy(to + x, from + x, size_t(width - x));
}

// Per band and column, the region's runs as measured before the gaps are
// closed: the run starting at the band's first row (the whole band when it
// reaches the last), the run ending at its last row, and the longest one
// touching neither.
struct ColumnPieces
{
  std::vector<int> Top;
  std::vector<int> Bottom;
  std::vector<int> Inner;
};
} // namespace

void FilledRegionPainter::Paint(RowRuns const &rowRuns, unsigned char *mask, int width, int height,
                                unsigned char inside, unsigned char outside, int maxGap,
                                std::vector<int> &rowLongest, std::vector<int> *columnLongest,
                                bool *touchesBorder)
{
  if (touchesBorder)
  {
    *touchesBorder = false;
  }
  rowLongest.assign(size_t(std::max(height, 0)), 0);
  if (columnLongest)
  {
    columnLongest->assign(size_t(std::max(width, 0)), 0);
  }
  if (width <= 0 || height <= 0 || !mask)
  {
    return;
  }
  // Gaps along a column are shorter than the picture's height: longer
  // limits close the same ones.
  int const rowGap = std::max(maxGap, 0);
  int const gap = std::min(rowGap, height);
  int64_t const n = int64_t(width) * height;
  int const bands = int(std::clamp<int64_t>(n >> 18, 1, 16));
  int const bandRows = (height + bands - 1) / bands;
  ColumnPieces pieces;
  if (columnLongest)
  {
    pieces.Top.assign(size_t(bands) * size_t(width), 0);
    pieces.Bottom.assign(size_t(bands) * size_t(width), 0);
    pieces.Inner.assign(size_t(bands) * size_t(width), 0);
  }
  // A band owns its rows and writes only them. A column gap closed in them
  // ends at most `gap` rows past them and its last set pixel above lies at
  // most `gap` rows before, so the column pass looks that far beyond the band; the rows'
  // runs are read again there, never the mask.
  std::vector<unsigned char> border(size_t(bands), 0);
  ParallelFor(size_t(bands),
              [&](size_t b)
              {
                int const y0 = int(b) * bandRows;
                int const y1 = std::min(height, y0 + bandRows);
                if (y0 >= y1)
                {
                  return;
                }
                int const from = gap > 0 ? std::max(0, y0 - gap) : y0;
                int const to = gap > 0 ? std::min(height, y1 + gap) : y1;
                // Rows y - gap - 1 .. y of the row-closed runs, and the
                // columns the column pass closes in each.
                size_t const ring = size_t(gap) + 2;
                std::vector<Runs> closed(ring);
                std::vector<std::vector<int>> extra(ring);
                Runs raw;
                Runs rawAbove; // the band's row above, before the gaps are closed
                Runs const nothing;
                std::vector<int> last(size_t(width), None); // last set row above a gap
                std::vector<int> start;                     // of the open run, by column
                int *top = nullptr;
                int *bottom = nullptr;
                int *inner = nullptr;
                if (columnLongest)
                {
                  start.assign(size_t(width), 0);
                  top = pieces.Top.data() + b * size_t(width);
                  bottom = pieces.Bottom.data() + b * size_t(width);
                  inner = pieces.Inner.data() + b * size_t(width);
                }
                std::vector<unsigned char> buffer(static_cast<size_t>(width));
                bool touches = false; // written to `border` once: the bands share its lines
                auto paint = [&](int y)
                {
                  size_t const slot = size_t(y) % ring;
                  unsigned char *row = buffer.data();
                  std::memset(row, outside, size_t(width));
                  Runs const &runs = closed[slot];
                  for (size_t i = 0; i < runs.size(); i += 2)
                  {
                    std::memset(row + runs[i], inside, size_t(runs[i + 1] - runs[i]));
                  }
                  for (int const x : extra[slot])
                  {
                    row[x] = inside;
                  }
                  extra[slot].clear();
                  // The border test reads the rows while they are at hand.
                  bool const edge =
                      row[0] != 0 || row[width - 1] != 0 ||
                      ((y == 0 || y == height - 1) &&
                       std::any_of(row, row + width, [](unsigned char v) { return v != 0; }));
                  touches = touches || edge;
                  StoreRow(mask + int64_t(y) * width, row, width);
                };
                int next = y0; // the next row to paint
                for (int y = from; y < to; ++y)
                {
                  raw.clear();
                  rowRuns(y, raw);
                  bool const own = y >= y0 && y < y1;
                  if (own)
                  {
                    rowLongest[size_t(y)] = Longest(raw);
                  }
                  if (own && columnLongest)
                  {
                    Differences(y > y0 ? rawAbove : nothing, raw,
                                [&](int x0, int x1, bool set)
                                {
                                  for (int x = x0; x < x1; ++x)
                                  {
                                    if (set)
                                    {
                                      start[size_t(x)] = y;
                                      continue;
                                    }
                                    int const length = y - start[size_t(x)];
                                    int &piece = start[size_t(x)] == y0 ? top[x] : inner[x];
                                    piece = std::max(piece, length);
                                  }
                                });
                  }
                  Runs &here = closed[size_t(y) % ring];
                  CloseRowGaps(raw, rowGap, here);
                  if (own)
                  {
                    std::swap(raw, rawAbove);
                  }
                  if (gap > 0)
                  {
                    Runs const &above = y > from ? closed[size_t(y - 1) % ring] : nothing;
                    Differences(above, here,
                                [&](int x0, int x1, bool set)
                                {
                                  for (int x = x0; x < x1; ++x)
                                  {
                                    int const l = last[size_t(x)];
                                    if (!set)
                                    {
                                      last[size_t(x)] = y - 1;
                                    }
                                    else if (l != None && y - l - 1 <= gap)
                                    {
                                      for (int k = std::max(l + 1, y0); k < std::min(y, y1); ++k)
                                      {
                                        extra[size_t(k) % ring].push_back(x);
                                      }
                                    }
                                  }
                                });
                  }
                  for (; next < y1 && next <= y - gap; ++next)
                  {
                    paint(next);
                  }
                }
                for (; next < y1; ++next)
                {
                  paint(next);
                }
                if (columnLongest)
                {
                  // Runs still open at the band's last row end there.
                  for (size_t i = 0; i < rawAbove.size(); i += 2)
                  {
                    for (int x = rawAbove[i]; x < rawAbove[i + 1]; ++x)
                    {
                      int const length = y1 - start[size_t(x)];
                      (start[size_t(x)] == y0 ? top[x] : bottom[x]) = length;
                    }
                  }
                }
                border[b] = touches;
#if defined(__SSE2__)
                _mm_sfence();
#endif
              });
  if (touchesBorder)
  {
    *touchesBorder = std::any_of(border.begin(), border.end(), [](unsigned char v) { return v; });
  }
  if (!columnLongest)
  {
    return;
  }
  // Runs through band borders, column by column from the top band down.
  int const chunks = std::clamp(width >> 9, 1, 16);
  ParallelFor(size_t(chunks),
              [&](size_t k)
              {
                int const x0 = int(int64_t(width) * int64_t(k) / chunks);
                int const x1 = int(int64_t(width) * int64_t(k + 1) / chunks);
                for (int x = x0; x < x1; ++x)
                {
                  int longest = 0;
                  int open = 0; // rows set down to the current band's top
                  for (int b = 0; b < bands; ++b)
                  {
                    int const y0 = b * bandRows;
                    int const rows = std::min(height, y0 + bandRows) - y0;
                    if (rows <= 0)
                    {
                      break;
                    }
                    size_t const i = size_t(b) * size_t(width) + size_t(x);
                    if (pieces.Top[i] == rows)
                    {
                      open += rows;
                      continue;
                    }
                    longest = std::max({longest, open + pieces.Top[i], pieces.Inner[i]});
                    open = pieces.Bottom[i];
                  }
                  (*columnLongest)[size_t(x)] = std::max(longest, open);
                }
              });
}
} // namespace kvx
