// One fuzz input as what a client sends over one connection to a server on
// the loopback: the bytes are sent while the answers are read and dropped,
// the sending side is then closed and the answers read until the server
// closes too. For the targets of the servers of the system's peers.
//
//   if (char const *fault = kvx::fuzz::ServeConnection(server.GetPort(), data, size)) ...
#ifndef kvxFuzzServeConnection_h
#define kvxFuzzServeConnection_h

#include <arpa/inet.h>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvx
{
namespace fuzz
{
// poll() that goes on through signals (libFuzzer's timer interrupts calls).
inline int PollThroughSignals(pollfd &ready, int ms)
{
  int n = 0;
  do
  {
    n = ::poll(&ready, 1, ms);
  } while (n < 0 && errno == EINTR);
  return n;
}

// connect() that goes on through signals: an interrupted one completes by
// itself and is waited for.
inline bool Connect(int fd, sockaddr_in const &address)
{
  if (::connect(fd, reinterpret_cast<sockaddr const *>(&address), sizeof address) == 0)
  {
    return true;
  }
  if (errno != EINTR)
  {
    return false;
  }
  pollfd ready{fd, POLLOUT, 0};
  int error = 0;
  socklen_t length = sizeof error;
  if (PollThroughSignals(ready, 10000) <= 0 ||
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) || error)
  {
    errno = error ? error : ETIMEDOUT;
    return false;
  }
  return true;
}

// Null when the server closed the connection after the input, else what
// went wrong: it could not be reached, or it did not close within 10 s.
inline char const *ServeConnection(int port, std::uint8_t const *data, std::size_t size)
{
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Closing resets the connection: a long run leaves no TIME_WAIT behind.
  linger const reset{1, 0};
  int fd = -1;
  // A long run may find every local port waiting out a closed connection
  // for a moment: that is the machine, not the server.
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt)
  {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset) ||
        !Connect(fd, address))
    {
      int const error = errno;
      bool const busy = error == EADDRNOTAVAIL || error == EAGAIN;
      if (fd >= 0)
      {
        ::close(fd);
      }
      errno = error;
      fd = -1;
      if (!busy)
      {
        static char fault[128];
        std::snprintf(fault, sizeof fault, "the server could not be reached: %s",
                      std::strerror(errno));
        return fault;
      }
      ::usleep(100000);
    }
  }
  if (fd < 0)
  {
    return "no local port was free for 10 s";
  }
  std::size_t sent = 0;
  bool closed = false;
  if (size == 0)
  {
    ::shutdown(fd, SHUT_WR);
  }
  char drop[4096];
  while (!closed)
  {
    pollfd ready{fd, static_cast<short>(POLLIN | (sent < size ? POLLOUT : 0)), 0};
    if (PollThroughSignals(ready, 10000) <= 0)
    {
      break;
    }
    if (ready.revents & (POLLIN | POLLHUP | POLLERR))
    {
      ssize_t const n = ::recv(fd, drop, sizeof drop, 0);
      closed = n == 0 || (n < 0 && errno != EINTR);
    }
    if (!closed && sent < size && (ready.revents & POLLOUT))
    {
      ssize_t const n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && (errno == EINTR || errno == EAGAIN))
      {
        continue;
      }
      if (n < 0)
      {
        sent = size; // the server closed first
      }
      else
      {
        sent += static_cast<std::size_t>(n);
      }
      if (sent == size)
      {
        ::shutdown(fd, SHUT_WR);
      }
    }
  }
  ::close(fd);
  return closed ? nullptr : "the server did not end the connection within 10 s";
}
} // namespace fuzz
} // namespace kvx

#endif
