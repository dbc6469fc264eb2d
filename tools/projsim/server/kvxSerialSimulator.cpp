#include "kvxSerialSimulator.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace kvx
{
namespace projsim
{
SerialSimulator::SerialSimulator(int fd) : m_Fd(fd)
{
  m_Thread = std::thread([this] { Serve(); });
}

SerialSimulator::~SerialSimulator()
{
  m_Stop = true;
  m_Thread.join();
}

void SerialSimulator::With(std::function<void(SimulatedProjector &)> const &change)
{
  std::lock_guard<std::mutex> lock(m_Lock);
  change(m_Projector);
}

void SerialSimulator::Serve()
{
  Bytes pending;
  while (!m_Stop)
  {
    pollfd entry{m_Fd, POLLIN, 0};
    if (::poll(&entry, 1, 5) <= 0 || !(entry.revents & POLLIN))
    {
      continue;
    }
    std::uint8_t chunk[4096];
    ssize_t count = ::read(m_Fd, chunk, sizeof chunk);
    if (count <= 0)
    {
      continue;
    }
    pending.insert(pending.end(), chunk, chunk + count);
    while (pending.size() >= 5)
    {
      std::size_t length = (((pending[3] & 0x0F) << 8) | pending[4]) + 6u;
      if (pending.size() < length)
      {
        break;
      }
      Bytes frame(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(length));
      pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(length));
      ++m_Frames;
      Bytes reply;
      {
        std::lock_guard<std::mutex> lock(m_Lock);
        reply = m_Projector.Handle(frame);
      }
      std::size_t sent = 0;
      while (sent < reply.size())
      {
        ssize_t written = ::write(m_Fd, reply.data() + sent, reply.size() - sent);
        if (written <= 0)
        {
          break;
        }
        sent += static_cast<std::size_t>(written);
      }
    }
  }
}
} // namespace projsim
} // namespace kvx
