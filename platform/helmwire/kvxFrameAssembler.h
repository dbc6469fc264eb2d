// kvx::helmwire::FrameAssembler puts received bytes back together into whole
// frames of the projector protocol: a frame is its 5 header bytes, the data
// whose 12-bit length is the low nibble of byte 3 and byte 4, and one
// checksum byte, so at most 4101 bytes.
//
//   FrameAssembler frames;
//   frames.Add(bytes, count);
//   int length = frames.Take(buffer); // 0 until a whole frame is there
#ifndef kvxFrameAssembler_h
#define kvxFrameAssembler_h

#include <cstdint>
#include <vector>

namespace kvx
{
namespace helmwire
{
class FrameAssembler
{
public:
  void Add(std::uint8_t const *bytes, int count);
  // Copies the first whole frame into `buffer` and returns its length; 0
  // while none is complete.
  int Take(std::uint8_t *buffer);
  // Copies whatever is pending (at most 4104 bytes) and returns its count.
  int TakeRaw(std::uint8_t *buffer);
  int Pending() const { return static_cast<int>(m_Bytes.size()); }
  void Clear() { m_Bytes.clear(); }
  // The length of a frame whose header starts `header`, from its length field.
  static int FrameLength(std::uint8_t const *header)
  {
    return (((header[3] & 0x0F) << 8) | header[4]) + 6;
  }

private:
  std::vector<std::uint8_t> m_Bytes;
};
} // namespace helmwire
} // namespace kvx

#endif
