#include "kvxRemotingStream.h"

#include "kvxClock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvx
{
namespace remoting
{
namespace
{
// True when `events` are ready on the socket now.
bool Ready(int fd, short events, short &revents)
{
  pollfd p{fd, events, 0};
  int const n = ::poll(&p, 1, 0);
  revents = p.revents;
  return n > 0;
}
} // namespace

void Stream::Close()
{
  if (m_Socket >= 0)
  {
    ::close(m_Socket);
    m_Socket = -1;
  }
}

bool Stream::Connect(std::string const &address, int port, int timeOut, std::string &error)
{
  Close();
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  if (::inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1)
  {
    error = "'" + address + "' is not a numeric IPv4 address";
    return false;
  }
  if (port <= 0 || port > 65535)
  {
    error = "port " + std::to_string(port) + " is not a TCP port";
    return false;
  }
  peer.sin_port = htons(static_cast<uint16_t>(port));
  int const fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0)
  {
    error = std::strerror(errno);
    return false;
  }
  if (::connect(fd, reinterpret_cast<sockaddr *>(&peer), sizeof peer) != 0 && errno != EINPROGRESS)
  {
    error = std::strerror(errno);
    ::close(fd);
    return false;
  }
  int64_t const start = Clock::Now();
  short revents = 0;
  while (!Ready(fd, POLLOUT, revents))
  {
    if (Clock::Now() - start >= timeOut)
    {
      error = "Connection timed out";
      ::close(fd);
      return false;
    }
    Clock::SleepFor(PollStep);
  }
  int problem = 0;
  socklen_t length = sizeof problem;
  ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &problem, &length);
  if (problem != 0)
  {
    error = std::strerror(problem);
    ::close(fd);
    return false;
  }
  int const on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  m_Socket = fd;
  return true;
}

bool Stream::Write(void const *bytes, size_t count, int timeOut, std::string &error)
{
  if (m_Socket < 0)
  {
    error = "Not connected";
    return false;
  }
  auto const *data = static_cast<unsigned char const *>(bytes);
  size_t sent = 0;
  int64_t last = Clock::Now();
  while (sent < count)
  {
    ssize_t const n = ::send(m_Socket, data + sent, count - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0)
    {
      sent += static_cast<size_t>(n);
      last = Clock::Now();
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
    {
      if (Clock::Now() - last >= timeOut)
      {
        error = "The remote host took nothing for " + std::to_string(timeOut) + " ms";
        return false;
      }
      Clock::SleepFor(PollStep);
      continue;
    }
    error = n < 0 ? std::strerror(errno) : "Connection closed";
    return false;
  }
  return true;
}

bool Stream::Read(void *bytes, size_t count, int timeOut, std::string &error)
{
  if (m_Socket < 0)
  {
    error = "Not connected";
    return false;
  }
  auto *data = static_cast<unsigned char *>(bytes);
  size_t got = 0;
  int64_t last = Clock::Now();
  while (got < count)
  {
    ssize_t const n = ::recv(m_Socket, data + got, count - got, MSG_DONTWAIT);
    if (n > 0)
    {
      got += static_cast<size_t>(n);
      last = Clock::Now();
      continue;
    }
    if (n == 0)
    {
      error = "Connection closed by the remote host";
      return false;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
    {
      error = std::strerror(errno);
      return false;
    }
    if (Clock::Now() - last >= timeOut)
    {
      error = "No answer within " + std::to_string(timeOut) + " ms";
      return false;
    }
    Clock::SleepFor(PollStep);
  }
  return true;
}
} // namespace remoting
} // namespace kvx
