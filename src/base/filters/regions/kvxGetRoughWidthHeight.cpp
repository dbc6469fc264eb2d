#include "kvxGetRoughWidthHeight.h"

#include "kvxParallelFor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kvx
{
namespace
{
bool HasPixels(Data2D<unsigned char, 1> const *mask)
{
  return mask && mask->GetDataPointer() && mask->GetWidth() > 0 && mask->GetHeight() > 0 &&
         uint64_t(mask->GetWidth()) * uint64_t(mask->GetHeight()) <= mask->GetNumElements();
}

// The longest run of set pixels along a line of `length` pixels `step`
// apart (a run reaching the line's end counts to the end).
int LongestRun(unsigned char const *p, int length, int64_t step)
{
  int longest = 0;
  int run = 0;
  for (int i = 0; i < length; ++i, p += step)
  {
    if (*p)
    {
      longest = std::max(longest, ++run);
    }
    else
    {
      run = 0;
    }
  }
  return longest;
}

// The same along a row, skipping 16 pixels at a time through stretches of
// one kind where SSE2 is there.
int LongestRunInRow(unsigned char const *p, int length)
{
  // The first index from i on whose pixel is set (`set`) or unset.
  auto next = [p, length](int i, bool set)
  {
#if defined(__SSE2__)
    __m128i const zero = _mm_setzero_si128();
    for (; i + 16 <= length; i += 16)
    {
      int const unset = _mm_movemask_epi8(
          _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<__m128i const *>(p + i)), zero));
      if (int const hit = set ? (~unset & 0xFFFF) : unset)
      {
        return i + __builtin_ctz(unsigned(hit));
      }
    }
#endif
    while (i < length && (p[i] != 0) != set)
    {
      ++i;
    }
    return i;
  };
  int longest = 0;
  for (int i = next(0, true); i < length; i = next(i, true))
  {
    int const end = next(i, false);
    longest = std::max(longest, end - i);
    i = end;
  }
  return longest;
}

// The median (element count / 2 in ascending order) of the non-zero
// entries of `runs` and their sum; 0 and 0 without any.
int MedianOfRuns(std::vector<int> runs, int &area)
{
  int64_t sum = 0;
  size_t kept = 0;
  for (int const run : runs)
  {
    if (run > 0)
    {
      runs[kept++] = run;
      sum += run;
    }
  }
  runs.resize(kept);
  area = int(std::min<int64_t>(sum, INT32_MAX));
  if (runs.empty())
  {
    return 0;
  }
  auto const middle = runs.begin() + runs.size() / 2;
  std::nth_element(runs.begin(), middle, runs.end());
  return *middle;
}

// The median (element count / 2 in ascending order) of the lines' longest
// runs and their sum; 0 and 0 without set pixels.
int MedianRun(Data2D<unsigned char, 1> const *mask, bool columns, int &area)
{
  area = 0;
  if (!HasPixels(mask))
  {
    return 0;
  }
  int const width = mask->GetWidth();
  int const height = mask->GetHeight();
  int const lines = columns ? width : height;
  int const length = columns ? height : width;
  int64_t const along = columns ? width : 1;
  int64_t const across = columns ? 1 : width;
  // Each line's longest run, lines in pieces on several threads; then the
  // non-zero ones in line order.
  std::vector<int> runs(size_t(lines), 0);
  unsigned char const *base = mask->GetDataPointer();
  int const pieces = int(std::clamp<int64_t>((int64_t(lines) * length) >> 18, 1, 16));
  ParallelFor(size_t(pieces),
              [&](size_t k)
              {
                int const first = int(int64_t(lines) * int64_t(k) / pieces);
                int const last = int(int64_t(lines) * int64_t(k + 1) / pieces);
                for (int l = first; l < last; ++l)
                {
                  runs[size_t(l)] = columns ? LongestRun(base + l * across, length, along)
                                            : LongestRunInRow(base + l * across, length);
                }
              });
  return MedianOfRuns(std::move(runs), area);
}
} // namespace

int GetRoughWidthHeight::GetRoughWidthAndArea(Data2D<unsigned char, 1> const *mask, int &area)
{
  return MedianRun(mask, false, area);
}

int GetRoughWidthHeight::GetRoughHeightAndArea(Data2D<unsigned char, 1> const *mask, int &area)
{
  return MedianRun(mask, true, area);
}

void GetRoughWidthHeight::GetWidthHeight(Data2D<unsigned char, 1> const *mask, int &width,
                                         int &height, bool const &separate)
{
  int area = 0;
  int const w = GetRoughWidthAndArea(mask, area);
  int columnArea = 0;
  int const h = separate && w > 0 ? GetRoughHeightAndArea(mask, columnArea) : 0;
  FromMedians(w, h, area, separate, width, height);
}

void GetRoughWidthHeight::GetWidthHeightFromRuns(std::vector<int> rows, std::vector<int> columns,
                                                 int &width, int &height, bool separate)
{
  int area = 0;
  int const w = MedianOfRuns(std::move(rows), area);
  int columnArea = 0;
  int const h = separate && w > 0 ? MedianOfRuns(std::move(columns), columnArea) : 0;
  FromMedians(w, h, area, separate, width, height);
}

void GetRoughWidthHeight::FromMedians(int w, int h, int area, bool separate, int &width,
                                      int &height)
{
  if (w <= 0)
  {
    // Nothing to measure: no division by a zero width.
    width = 0;
    height = 0;
    return;
  }
  if (!separate)
  {
    width = w;
    height = area / w;
    return;
  }
  int64_t const product = int64_t(w) * int64_t(h);
  float const wh = float(product);
  width = int(std::floor(float(w) * float(area) / wh + 0.5f));
  height = int(std::floor(float(h) * float(area) / wh + 0.5f));
}

int GetRoughWidthHeight::CheckBrightRegion(Data2D<unsigned char, 1> const *mask)
{
  if (!HasPixels(mask))
  {
    return 0;
  }
  int const width = mask->GetWidth();
  int const height = mask->GetHeight();
  unsigned char const *p = mask->GetDataPointer();
  unsigned char const *last = p + int64_t(height - 1) * width;
  for (int x = 0; x < width; ++x)
  {
    if (p[x] || last[x])
    {
      return 1;
    }
  }
  for (int y = 0; y < height; ++y)
  {
    unsigned char const *row = p + int64_t(y) * width;
    if (row[0] || row[width - 1])
    {
      return 1;
    }
  }
  return 0;
}

void GetRoughWidthHeight::DealWithLineInsides(unsigned char const &pixel, int const &position,
                                              int &runStart, int &runEnd, int &longest)
{
  if (pixel)
  {
    if (runStart < 0)
    {
      runStart = position;
    }
  }
  else if (runStart >= 0 && runEnd < 0)
  {
    runEnd = position;
    longest = std::max(longest, runEnd - runStart);
    runStart = -1;
    runEnd = -1;
  }
}

void GetRoughWidthHeight::AddLengthAndUpdateAreaIfAppropriate(Stack<int> &lengths, int &runStart,
                                                              int &runEnd, int &longest, int &area,
                                                              int const &lineLength)
{
  if (runEnd == -1 && runStart != -1)
  {
    runEnd = lineLength;
    longest = std::max(longest, runEnd - runStart);
  }
  if (longest > 0)
  {
    lengths.Push(longest);
    area += longest;
  }
}

int GetRoughWidthHeight::IntCompare(void const *a, void const *b)
{
  return *static_cast<int const *>(a) > *static_cast<int const *>(b) ? 1 : -1;
}
} // namespace kvx
