// kvx::projsim::CorrectionBlock is the correction-data block of the front
// end's 03 C3 frame as the simulated projector reads it: the "TGD0" mark at
// 185, the grid's rows and columns (big-endian 16 bits at 193 and 195), the
// sizes the block must state for them (big-endian 32 bits at 92 and 100, 16
// bits at 215), and from 217 the points as big-endian floats, every x value
// column by column, then every y value in the same order. The simulator and
// the tests read blocks through it only.
//
//   CorrectionBlock block = CorrectionBlock::Decode(bytes);
//   if (block.Valid) { CorrectionBlock::Node node = block.Point(i, j); }
#ifndef kvxCorrectionBlock_h
#define kvxCorrectionBlock_h

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvx
{
namespace projsim
{
struct CorrectionBlock
{
  static constexpr std::size_t MarkAt = 185;
  static constexpr std::size_t RowsAt = 193;
  static constexpr std::size_t ColumnsAt = 195;
  static constexpr std::size_t PointsAt = 217;

  struct Node
  {
    float X = 0;
    float Y = 0;
  };

  // Reads a block (the frame's data after its 5-byte prefix): Valid, or the
  // Problem ("TGD0", "sizes") with Rows and Columns as far as read.
  static CorrectionBlock Decode(std::vector<std::uint8_t> bytes);
  // The point of column i and row j; NaN for a point the block does not hold.
  Node Point(int i, int j) const;

  bool Received = false;
  bool Valid = false;
  std::string Problem;
  int Memory = 0;
  int Columns = 0;
  int Rows = 0;
  std::vector<std::uint8_t> Block;
};
} // namespace projsim
} // namespace kvx

#endif
