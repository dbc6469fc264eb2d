#include "kvxSocketUtil.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvx
{
namespace sockets
{
int ConnectTCP(std::string const &address, int port, std::string &error)
{
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  if (::inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1 || port <= 0 || port > 65535)
  {
    error = "'" + address + "' is not a numeric IPv4 address";
    if (port <= 0 || port > 65535)
    {
      error = "port " + std::to_string(port) + " is not a TCP port";
    }
    return -1;
  }
  peer.sin_port = htons(static_cast<uint16_t>(port));
  int const fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
  {
    error = std::strerror(errno);
    return -1;
  }
  if (::connect(fd, reinterpret_cast<sockaddr *>(&peer), sizeof peer) != 0)
  {
    error = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  int const on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

int SendAll(int fd, unsigned char const *bytes, int count, std::string &error)
{
  int sent = 0;
  while (sent < count)
  {
    ssize_t const n = ::send(fd, bytes + sent, static_cast<size_t>(count - sent), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR)
    {
      continue;
    }
    if (n <= 0)
    {
      error = n < 0 ? std::strerror(errno) : "connection closed";
      return -1;
    }
    sent += static_cast<int>(n);
  }
  return sent;
}

int Available(int fd)
{
  int available = 0;
  if (fd < 0 || ::ioctl(fd, FIONREAD, &available) != 0)
  {
    return 0;
  }
  return available;
}

bool ShutdownAndClose(int fd)
{
  ::shutdown(fd, SHUT_RDWR);
  return ::close(fd) == 0;
}
} // namespace sockets
} // namespace kvx
