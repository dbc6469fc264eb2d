#include "kvxWireChannel.h"

#include <algorithm>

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
  m_Frames.Add(bytes, std::min(count, m_Frames.Room()));
  m_LastArrival = std::chrono::steady_clock::now();
}

int WireChannel::Receive(std::uint8_t *buffer, bool raw, int quietMs)
{
  int read = ReadAvailable();
  // A reply is looked for frame by frame; the raw form takes what came.
  int length = m_Frames.Take(buffer, !raw);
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
  // What the peer sent so far, but not a flood: a few reads' worth.
  for (int round = 0; round < 16; ++round)
  {
    m_Frames.Clear();
    if (ReadAvailable() != 0 || m_Frames.Pending() == 0)
    {
      break;
    }
  }
  m_Frames.Clear();
}
} // namespace helmwire
} // namespace kvx
