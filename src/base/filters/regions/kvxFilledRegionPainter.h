// kvx::FilledRegionPainter paints a region given by its runs of pixels row
// by row into a one-channel mask with the short gaps closed exactly as
// kvx::FillInHolesInPlace closes them (rows, then columns), and measures on
// the way each row's and column's longest run of the region as it was
// before the gaps were closed (what kvx::GetRoughWidthHeight measures). One
// pass over bands of rows on several threads, each mask byte written once.
//
//   std::vector<int> rows, columns;
//   kvx::FilledRegionPainter::Paint(runsOfRow, mask, w, h, 200, 0, 10, rows, &columns);
//   kvx::GetRoughWidthHeight::GetWidthHeightFromRuns(rows, columns, bw, bh, true);
#ifndef kvxFilledRegionPainter_h
#define kvxFilledRegionPainter_h

#include <functional>
#include <vector>

namespace kvx
{
class FilledRegionPainter
{
public:
  // Appends the region's pixels of row y to `runs` as ascending
  // [start, end) pairs that do not touch; called on several threads at
  // once, possibly more than once per row.
  using RowRuns = std::function<void(int y, std::vector<int> &runs)>;

  // mask: width x height bytes, row after row; inside on the region and on
  // the gaps closed, outside elsewhere. maxGap: the longest gap closed
  // (FillInHolesInPlace's MaxImperfectionSize; 0 or less closes none).
  // rowLongest gets one entry per row; columnLongest, when given, one per
  // column; touchesBorder, when given, whether a pixel of the first or last
  // row or column of the mask painted is not zero.
  static void Paint(RowRuns const &rowRuns, unsigned char *mask, int width, int height,
                    unsigned char inside, unsigned char outside, int maxGap,
                    std::vector<int> &rowLongest, std::vector<int> *columnLongest,
                    bool *touchesBorder = nullptr);

  FilledRegionPainter() = delete;
};
} // namespace kvx

#endif
