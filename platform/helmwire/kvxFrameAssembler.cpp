#include "kvxFrameAssembler.h"

#include "kvxHelmwire.h"

#include <algorithm>
#include <cstring>

namespace kvx
{
namespace helmwire
{
void FrameAssembler::Add(std::uint8_t const *bytes, int count)
{
  if (count > 0)
  {
    m_Bytes.insert(m_Bytes.end(), bytes, bytes + count);
  }
}

int FrameAssembler::Take(std::uint8_t *buffer)
{
  if (m_Bytes.size() < 5)
  {
    return 0;
  }
  int length = FrameLength(m_Bytes.data());
  if (static_cast<int>(m_Bytes.size()) < length)
  {
    return 0;
  }
  std::memcpy(buffer, m_Bytes.data(), length);
  m_Bytes.erase(m_Bytes.begin(), m_Bytes.begin() + length);
  return length;
}

int FrameAssembler::TakeRaw(std::uint8_t *buffer)
{
  int count = std::min(Pending(), ReceiveBufferSize);
  std::memcpy(buffer, m_Bytes.data(), count);
  m_Bytes.erase(m_Bytes.begin(), m_Bytes.begin() + count);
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
