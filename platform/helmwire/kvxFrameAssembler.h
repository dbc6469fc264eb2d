// kvx::helmwire::FrameAssembler puts received bytes back together into whole
// frames of the projector protocol: a frame is its 5 header bytes, the data
// whose 12-bit length is the low nibble of byte 3 and byte 4, and one
// checksum byte, so at most 4101 bytes. It holds at most one frame and one
// read (Room() says how much more it takes), so a peer that floods costs
// nothing but the reads. Take(buffer, true) resynchronises: bytes that begin
// no reply (0x20 to 0x23, 0xA0 to 0xA3) and frames whose checksum is wrong
// are dropped one byte at a time, so a stray byte on a serial line costs no
// reply; noise that reads as the header of a long frame holds the frames
// behind it until the caller discards (a resend does).
//
//   FrameAssembler frames;
//   frames.Add(bytes, std::min(count, frames.Room()));
//   int length = frames.Take(buffer, true); // 0 until a whole frame is there
#ifndef kvxFrameAssembler_h
#define kvxFrameAssembler_h

#include <array>
#include <cstdint>

namespace kvx
{
namespace helmwire
{
class FrameAssembler
{
public:
  // The bytes of one read of the transport.
  static constexpr int ReadSize = 4096;
  // One whole frame and one read.
  static constexpr int Capacity = 4101 + ReadSize;

  // Takes at most Room() bytes; the number taken.
  int Add(std::uint8_t const *bytes, int count);
  int Room() const { return Capacity - m_Count; }
  // Copies the first whole frame into `buffer` and returns its length; 0
  // while none is complete. With `resync` only a frame that can be a reply
  // and whose checksum holds is taken; bytes before it are dropped.
  int Take(std::uint8_t *buffer, bool resync = false);
  // Copies whatever is pending (at most 4104 bytes) and returns its count.
  int TakeRaw(std::uint8_t *buffer);
  int Pending() const { return m_Count; }
  void Clear() { m_Count = 0; }
  // The length of a frame whose header starts `header`, from its length field.
  static int FrameLength(std::uint8_t const *header)
  {
    return (((header[3] & 0x0F) << 8) | header[4]) + 6;
  }

private:
  void Drop(int count);
  // The offset of the first valid reply frame that is whole, or of the
  // first place one may still begin; its length in `length` (0: incomplete).
  int FindReply(int &length) const;

  std::array<std::uint8_t, Capacity> m_Bytes{};
  int m_Count = 0;
};
} // namespace helmwire
} // namespace kvx

#endif
