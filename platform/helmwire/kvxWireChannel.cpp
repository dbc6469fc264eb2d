#include "kvxWireChannel.h"

namespace kvx
{
namespace helmwire
{
int WireChannel::LineControl(int)
{
  return -6;
}

void WireChannel::Arrived(std::uint8_t const *bytes, int count)
{
  m_Frames.Add(bytes, count);
  m_LastArrival = std::chrono::steady_clock::now();
}

int WireChannel::Receive(std::uint8_t *buffer, bool raw, int quietMs)
{
  int read = ReadAvailable();
  int length = m_Frames.Take(buffer);
  if (length > 0)
  {
    return length;
  }
  if (raw && m_Frames.Pending() > 0)
  {
    auto quiet = std::chrono::steady_clock::now() - m_LastArrival;
    if (read != 0 || quiet >= std::chrono::milliseconds(quietMs))
    {
      return m_Frames.TakeRaw(buffer);
    }
  }
  return read;
}

void WireChannel::Discard()
{
  ReadAvailable();
  m_Frames.Clear();
}
} // namespace helmwire
} // namespace kvx
