#include "kvxCorrectionBlock.h"

#include <cstring>
#include <limits>

namespace kvx
{
namespace projsim
{
namespace
{
std::uint32_t BE32(std::vector<std::uint8_t> const &data, std::size_t at)
{
  return (static_cast<std::uint32_t>(data[at]) << 24) | (data[at + 1] << 16) | (data[at + 2] << 8) |
         data[at + 3];
}

int BE16(std::vector<std::uint8_t> const &data, std::size_t at)
{
  return (data[at] << 8) | data[at + 1];
}

float BEFloat(std::vector<std::uint8_t> const &data, std::size_t at)
{
  std::uint32_t const bits = BE32(data, at);
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
} // namespace

CorrectionBlock CorrectionBlock::Decode(std::vector<std::uint8_t> bytes)
{
  CorrectionBlock block;
  block.Received = true;
  block.Block = std::move(bytes);
  std::size_t const m = block.Block.size();
  if (m < PointsAt || std::memcmp(block.Block.data() + MarkAt, "TGD0", 4) != 0)
  {
    block.Problem = "TGD0";
    return block;
  }
  block.Rows = BE16(block.Block, RowsAt);
  block.Columns = BE16(block.Block, ColumnsAt);
  std::size_t const n = static_cast<std::size_t>(block.Rows) * block.Columns;
  if (BE32(block.Block, 92) != 8 * n + 32 || BE32(block.Block, 100) != 8 * n + 32 ||
      m != PointsAt + 8 * n || BE16(block.Block, 215) != static_cast<int>(2 * n + 8))
  {
    block.Problem = "sizes";
    return block;
  }
  block.Valid = true;
  return block;
}

CorrectionBlock::Node CorrectionBlock::Point(int i, int j) const
{
  std::size_t const n = static_cast<std::size_t>(Rows) * Columns;
  std::size_t const at = PointsAt + 4 * (static_cast<std::size_t>(i) * Rows + j);
  if (i < 0 || j < 0 || i >= Columns || j >= Rows || at + 4 * n + 4 > Block.size())
  {
    float const none = std::numeric_limits<float>::quiet_NaN();
    return {none, none};
  }
  return {BEFloat(Block, at), BEFloat(Block, at + 4 * n)};
}
} // namespace projsim
} // namespace kvx
