// A TCP peer on a free loopback port for the link and socket tests. A
// handler sees the bytes pending on the current connection, takes what it
// understands and returns the answer; the test can also send on its own.
// WaitUntilIdle returns once the peer has handled everything that reached
// it, so a test installs it as the fake clock's sleep hook and every poll of
// the code under test sees the peer's answer without real waiting.
//
//   kvx::testing::LoopbackPeer peer([](std::string &in) { in.clear(); return "\x1d"; });
//   clock->SetSleepHook([&](int64_t) { peer.WaitUntilIdle(); });
#ifndef kvxLoopbackPeer_h
#define kvxLoopbackPeer_h

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace kvx
{
namespace testing
{
class LoopbackPeer
{
public:
  using Handler = std::function<std::string(std::string &pending)>;

  explicit LoopbackPeer(Handler handler = {}) : m_Handler(std::move(handler))
  {
    m_Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(m_Listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::listen(m_Listener, 8);
    ::getsockname(m_Listener, reinterpret_cast<sockaddr *>(&address), &length);
    m_Port = ntohs(address.sin_port);
    m_Thread = std::thread([this] { Run(); });
  }
  ~LoopbackPeer()
  {
    m_Stop = true;
    m_Thread.join();
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (m_Connection >= 0)
    {
      ::close(m_Connection);
    }
    ::close(m_Listener);
  }
  LoopbackPeer(LoopbackPeer const &) = delete;
  LoopbackPeer &operator=(LoopbackPeer const &) = delete;

  int GetPort() const { return m_Port; }
  std::string Received() const
  {
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_Received;
  }
  int GetConnectionCount() const
  {
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_Connections;
  }
  // Sends on the current connection (false without one).
  bool Send(std::string const &bytes)
  {
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_Connection >= 0 && ::send(m_Connection, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                                    static_cast<ssize_t>(bytes.size());
  }
  // Waits (in real time, bounded) until a connection was accepted.
  bool WaitForConnection(int count = 1) const
  {
    return WaitFor([&] { return GetConnectionCount() >= count; });
  }
  void DropConnection()
  {
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (m_Connection >= 0)
    {
      ::close(m_Connection);
      m_Connection = -1;
    }
  }
  // True once no connection waits to be accepted and every byte that
  // arrived was handled (real time, bounded).
  bool WaitUntilIdle() const
  {
    return WaitFor(
        [&]
        {
          std::lock_guard<std::recursive_mutex> lock(m_Mutex);
          if (m_Busy || Readable(m_Listener))
          {
            return false;
          }
          int pending = 0;
          return m_Connection < 0 ||
                 (::ioctl(m_Connection, FIONREAD, &pending) == 0 && pending == 0);
        });
  }

  template <class Predicate> static bool WaitFor(Predicate done)
  {
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done())
    {
      if (std::chrono::steady_clock::now() > end)
      {
        return false;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }

private:
  static bool Readable(int fd)
  {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
  }

  void Run()
  {
    while (!m_Stop)
    {
      pollfd waiting[2] = {{m_Listener, POLLIN, 0}, {-1, POLLIN, 0}};
      {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        waiting[1].fd = m_Connection;
      }
      if (::poll(waiting, 2, 2) <= 0)
      {
        continue;
      }
      std::lock_guard<std::recursive_mutex> lock(m_Mutex);
      if (waiting[0].revents & POLLIN)
      {
        int const client = ::accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0)
        {
          if (m_Connection >= 0)
          {
            ::close(m_Connection);
          }
          m_Connection = client;
          m_Pending.clear();
          ++m_Connections;
        }
        continue;
      }
      if (m_Connection < 0 || waiting[1].fd != m_Connection ||
          !(waiting[1].revents & (POLLIN | POLLHUP)))
      {
        continue;
      }
      m_Busy = true;
      char buffer[4096];
      ssize_t const n = ::recv(m_Connection, buffer, sizeof buffer, 0);
      if (n <= 0)
      {
        ::close(m_Connection);
        m_Connection = -1;
      }
      else
      {
        m_Received.append(buffer, static_cast<size_t>(n));
        m_Pending.append(buffer, static_cast<size_t>(n));
        if (m_Handler)
        {
          std::string const reply = m_Handler(m_Pending);
          if (!reply.empty())
          {
            ::send(m_Connection, reply.data(), reply.size(), MSG_NOSIGNAL);
          }
        }
      }
      m_Busy = false;
    }
  }

  Handler m_Handler;
  int m_Listener = -1;
  int m_Port = 0;
  int m_Connection = -1;
  int m_Connections = 0;
  bool m_Busy = false;
  std::string m_Received;
  std::string m_Pending;
  mutable std::recursive_mutex m_Mutex; // a handler may drop the connection
  std::atomic<bool> m_Stop{false};
  std::thread m_Thread;
};

// Takes one whole frame (four hex digits of total length, then the rest)
// off the front of `pending`; false while none is complete.
inline bool TakeFrame(std::string &pending, std::string &frame)
{
  unsigned length = 0;
  if (pending.size() < 4 || std::sscanf(pending.substr(0, 4).c_str(), "%4x", &length) != 1 ||
      pending.size() < length)
  {
    return false;
  }
  frame = pending.substr(0, length);
  pending.erase(0, length);
  return true;
}

// A frame around `payload`.
inline std::string Frame(std::string const &payload)
{
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(payload.size() + 4));
  return digits + payload;
}
} // namespace testing
} // namespace kvx

#endif
