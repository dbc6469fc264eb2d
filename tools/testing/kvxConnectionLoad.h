// Loopback clients for the tests of the servers: one request and its answer
// per connection, many connections one after another or at once, and the
// process figures (threads, resident and mapped memory) that show whether a
// server keeps what its finished connections held.
//
//   int const failed = kvx::testing::ExchangeMany(port, request, answerSize, 10000, 1);
//   failed += kvx::testing::ExchangeTogether(port, request, answerSize, 100);
//   long const threads = kvx::testing::ProcessStatus("Threads:");
#ifndef kvxConnectionLoad_h
#define kvxConnectionLoad_h

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kvx
{
namespace testing
{
// A connected loopback socket (-1 on failure). Closing it resets the
// connection, so thousands of them leave no TIME_WAIT behind.
inline int ConnectLoopback(int port)
{
  int const fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  linger const reset{1, 0};
  timeval const wait{20, 0};
  if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset) ||
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) ||
      ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address))
  {
    if (fd >= 0)
    {
      ::close(fd);
    }
    return -1;
  }
  return fd;
}

inline bool SendAll(int fd, std::string const &bytes)
{
  return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// Exactly `count` bytes, or false.
inline bool ReceiveAll(int fd, size_t count, std::string &bytes)
{
  bytes.assign(count, '\0');
  for (size_t got = 0; got < count;)
  {
    ssize_t const n = ::recv(fd, &bytes[got], count - got, 0);
    if (n <= 0)
    {
      return false;
    }
    got += static_cast<size_t>(n);
  }
  return true;
}

// One connection: sends `request`, reads `answerSize` bytes, closes.
inline bool Exchange(int port, std::string const &request, size_t answerSize, std::string &answer)
{
  int const fd = ConnectLoopback(port);
  bool const ok = fd >= 0 && SendAll(fd, request) && ReceiveAll(fd, answerSize, answer);
  if (fd >= 0)
  {
    ::close(fd);
  }
  return ok;
}

// `count` exchanges, `together` at a time; the number that failed or whose
// answer differed from the first one.
inline int ExchangeMany(int port, std::string const &request, size_t answerSize, int count,
                        int together)
{
  std::string expected;
  if (!Exchange(port, request, answerSize, expected))
  {
    return count;
  }
  std::atomic<int> failed{0};
  std::atomic<int> next{0};
  auto run = [&]
  {
    std::string answer;
    while (next++ < count)
    {
      if (!Exchange(port, request, answerSize, answer) || answer != expected)
      {
        ++failed;
      }
    }
  };
  std::vector<std::thread> clients;
  for (int i = 1; i < together; ++i)
  {
    clients.emplace_back(run);
  }
  run();
  for (std::thread &client : clients)
  {
    client.join();
  }
  return failed;
}

// `count` connections open together, each sending `request` before any
// answer is read; the answers are then read in order, each connection closed
// after its answer. The number that failed or answered otherwise than the
// first.
inline int ExchangeTogether(int port, std::string const &request, size_t answerSize, int count)
{
  std::vector<int> sockets;
  int failed = 0;
  for (int i = 0; i < count; ++i)
  {
    int const fd = ConnectLoopback(port);
    if (fd < 0 || !SendAll(fd, request))
    {
      ++failed;
    }
    sockets.push_back(fd);
  }
  std::string first, answer;
  for (int fd : sockets)
  {
    if (fd >= 0)
    {
      bool const ok = ReceiveAll(fd, answerSize, answer);
      if (first.empty() && ok)
      {
        first = answer;
      }
      failed += !ok || answer != first;
      ::close(fd);
    }
  }
  return failed;
}

// A number of /proc/self/status ("Threads:", "VmRSS:" and "VmSize:" in kB);
// -1 when missing.
inline long ProcessStatus(char const *field)
{
  std::ifstream status("/proc/self/status");
  std::string line;
  size_t const length = std::strlen(field);
  while (std::getline(status, line))
  {
    if (line.compare(0, length, field) == 0)
    {
      return std::stol(line.substr(length));
    }
  }
  return -1;
}
} // namespace testing
} // namespace kvx

#endif
