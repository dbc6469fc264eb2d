#include "kvxFrameAssembler.h"

#include "kvxHelmwire.h"

#include <algorithm>
#include <cstring>

namespace kvx
{
namespace helmwire
{
namespace
{
// A reply's first byte is the request's class (0x00 to 0x03) | 0x20, and
// | 0x80 too for an error reply.
bool BeginsReply(std::uint8_t byte)
{
  return (byte & 0x5C) == 0 && (byte & 0x20) != 0;
}
} // namespace

int FrameAssembler::Add(std::uint8_t const *bytes, int count)
{
  count = std::clamp(count, 0, Room());
  if (count > 0)
  {
    std::memcpy(m_Bytes.data() + m_Count, bytes, static_cast<std::size_t>(count));
    m_Count += count;
  }
  return count;
}

void FrameAssembler::Drop(int count)
{
  count = std::min(count, m_Count);
  // At most one frame and one read move: the buffer is bounded.
  std::memmove(m_Bytes.data(), m_Bytes.data() + count, static_cast<std::size_t>(m_Count - count));
  m_Count -= count;
}

int FrameAssembler::FindReply(int &length) const
{
  // Running sums make each candidate's checksum one subtraction, so a
  // buffer of garbage is scanned once.
  std::array<std::uint32_t, Capacity + 1> sums;
  sums[0] = 0;
  for (int i = 0; i < m_Count; ++i)
  {
    sums[i + 1] = sums[i] + m_Bytes[i];
  }
  length = 0;
  for (int at = 0; at < m_Count; ++at)
  {
    if (!BeginsReply(m_Bytes[at]))
    {
      continue;
    }
    if (m_Count - at < 5)
    {
      return at;
    }
    int candidate = FrameLength(m_Bytes.data() + at);
    if (m_Count - at < candidate)
    {
      return at;
    }
    int end = at + candidate - 1;
    if (((sums[end] - sums[at]) & 0xFF) == m_Bytes[end])
    {
      length = candidate;
      return at;
    }
  }
  return m_Count;
}

int FrameAssembler::Take(std::uint8_t *buffer, bool resync)
{
  if (resync)
  {
    int length = 0;
    Drop(FindReply(length));
    if (length == 0)
    {
      return 0;
    }
  }
  if (m_Count < 5)
  {
    return 0;
  }
  int length = FrameLength(m_Bytes.data());
  if (m_Count < length)
  {
    return 0;
  }
  std::memcpy(buffer, m_Bytes.data(), static_cast<std::size_t>(length));
  Drop(length);
  return length;
}

int FrameAssembler::TakeRaw(std::uint8_t *buffer)
{
  int count = std::min(Pending(), ReceiveBufferSize);
  std::memcpy(buffer, m_Bytes.data(), static_cast<std::size_t>(count));
  Drop(count);
  return count;
}

int Helmwire::Checksum(std::uint8_t const *frame, int length)
{
  unsigned sum = 0;
  for (int i = 0; i < length; ++i)
  {
    sum += frame[i];
  }
  return static_cast<int>(sum & 0xFF);
}
} // namespace helmwire
} // namespace kvx
