// kvx::GetRoughWidthHeight measures a lit region in a two-valued mask
// roughly: its width is the median over the rows of each row's longest run
// of set pixels, its area the sum of those runs, and its height the area over
// the width (or measured the same way over the columns). It also tells
// whether the region touches the picture's border. All operations are static.
//
//   int w = 0, h = 0;
//   kvx::GetRoughWidthHeight::GetWidthHeight(mask, w, h, false);
//   if (kvx::GetRoughWidthHeight::CheckBrightRegion(mask)) ... // cut off
#ifndef kvxGetRoughWidthHeight_h
#define kvxGetRoughWidthHeight_h

#include "kvxData2D.h"
#include "kvxStack.h"

#include <vector>

namespace kvx
{
class GetRoughWidthHeight
{
public:
  // separate false: width = rough width, height = area / width. separate
  // true: both rescaled from the row and column measures so that
  // width x height stays close to the area. A mask without set pixels gives
  // width and height 0.
  static void GetWidthHeight(Data2D<unsigned char, 1> const *mask, int &width, int &height,
                             bool const &separate);
  // The same measure from each row's (and with separate each column's)
  // longest run of set pixels, rows top down, columns left to right: what
  // GetWidthHeight gives for the mask they were measured on.
  static void GetWidthHeightFromRuns(std::vector<int> rows, std::vector<int> columns, int &width,
                                     int &height, bool separate);
  // 1 when a pixel of the first or last row or column is set, else 0.
  static int CheckBrightRegion(Data2D<unsigned char, 1> const *mask);

private:
  // Width and height from the medians of the rows' (w) and the columns'
  // (h) longest runs and the rows' area.
  static void FromMedians(int w, int h, int area, bool separate, int &width, int &height);
  // The median of the rows' (columns') longest runs; area: their sum.
  static int GetRoughWidthAndArea(Data2D<unsigned char, 1> const *mask, int &area);
  static int GetRoughHeightAndArea(Data2D<unsigned char, 1> const *mask, int &area);

  // Run bookkeeping of one line, one pixel at a time: a set pixel opens a run
  // when none is open, an unset one closes the open run.
  static void DealWithLineInsides(unsigned char const &pixel, int const &position, int &runStart,
                                  int &runEnd, int &longest);
  // Closes a run still open at the line's end and keeps the line's longest
  // run (when there is one) in the list and the area.
  static void AddLengthAndUpdateAreaIfAppropriate(Stack<int> &lengths, int &runStart, int &runEnd,
                                                  int &longest, int &area, int const &lineLength);
  // Ascending order of two ints, in the C library's comparison form.
  static int IntCompare(void const *a, void const *b);

  GetRoughWidthHeight() = delete;
  GetRoughWidthHeight(GetRoughWidthHeight const &) = delete;
  void operator=(GetRoughWidthHeight const &) = delete;
};
} // namespace kvx

#endif
