#include "kvxRemotingServer.h"

#include "kvxRemotingFrame.h"

#include <algorithm>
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
bool Connection::Read(void *bytes, size_t count)
{
  auto *data = static_cast<uint8_t *>(bytes);
  size_t got = 0;
  while (got < count)
  {
    ssize_t const n = ::recv(m_Socket, data + got, count - got, 0);
    if (n < 0 && errno == EINTR)
    {
      continue;
    }
    if (n <= 0)
    {
      return false;
    }
    got += static_cast<size_t>(n);
  }
  return true;
}

bool Connection::Write(void const *bytes, size_t count)
{
  auto const *data = static_cast<uint8_t const *>(bytes);
  size_t sent = 0;
  while (sent < count)
  {
    ssize_t const n = ::send(m_Socket, data + sent, count - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR)
    {
      continue;
    }
    if (n <= 0)
    {
      return false;
    }
    sent += static_cast<size_t>(n);
  }
  return true;
}

Server::Server(CallHandler calls, OtherProtocolHandler other)
    : m_Calls(std::move(calls)), m_Other(std::move(other))
{
}

Server::~Server()
{
  Stop();
}

bool Server::Listen(std::string const &address, int port, std::string &error)
{
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(static_cast<uint16_t>(port));
  if (::inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1)
  {
    error = "'" + address + "' is not a numeric IPv4 address";
    return false;
  }
  m_Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int const on = 1;
  ::setsockopt(m_Listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  socklen_t length = sizeof local;
  if (m_Listener < 0 || ::bind(m_Listener, reinterpret_cast<sockaddr *>(&local), sizeof local) ||
      ::listen(m_Listener, 16) ||
      ::getsockname(m_Listener, reinterpret_cast<sockaddr *>(&local), &length) ||
      ::pipe2(m_Wake, O_CLOEXEC))
  {
    error = std::strerror(errno);
    if (m_Listener >= 0)
    {
      ::close(m_Listener);
      m_Listener = -1;
    }
    return false;
  }
  m_Port = ntohs(local.sin_port);
  m_Acceptor = std::thread([this] { Accept(); });
  return true;
}

void Server::Stop()
{
  if (m_Stopping.exchange(true) || m_Listener < 0)
  {
    return;
  }
  char const wake = 1;
  ssize_t const ignored = ::write(m_Wake[1], &wake, 1);
  (void)ignored;
  m_Acceptor.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (int fd : m_Open)
    {
      ::shutdown(fd, SHUT_RDWR);
    }
    workers.swap(m_Workers);
  }
  for (std::thread &worker : workers)
  {
    worker.join();
  }
  ::close(m_Listener);
  ::close(m_Wake[0]);
  ::close(m_Wake[1]);
  m_Listener = -1;
}

void Server::Accept()
{
  while (true)
  {
    pollfd waiting[2] = {{m_Listener, POLLIN, 0}, {m_Wake[0], POLLIN, 0}};
    if (::poll(waiting, 2, -1) < 0 && errno != EINTR)
    {
      return;
    }
    if (waiting[1].revents || m_Stopping)
    {
      return;
    }
    if (!(waiting[0].revents & POLLIN))
    {
      continue;
    }
    int const fd = ::accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
    {
      continue;
    }
    int const on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Open.push_back(fd);
    m_Workers.emplace_back([this, fd] { Serve(fd); });
  }
}

void Server::Serve(int fd)
{
  Connection connection(fd);
  uint8_t first = 0;
  if (connection.Read(&first, 1))
  {
    if (first == static_cast<uint8_t>(CallMark[0]))
    {
      ServeCalls(connection);
    }
    else if (m_Other)
    {
      m_Other(connection, first);
    }
  }
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Open.erase(std::remove(m_Open.begin(), m_Open.end(), fd), m_Open.end());
  ::close(fd);
}

void Server::ServeCalls(Connection &connection)
{
  uint8_t head[MarkSize + 4];
  head[0] = static_cast<uint8_t>(CallMark[0]);
  // Several calls may follow each other on one connection.
  for (bool firstCall = true;; firstCall = false)
  {
    size_t const have = firstCall ? 1 : 0;
    if (!connection.Read(head + have, sizeof head - have) ||
        std::memcmp(head, CallMark, MarkSize) != 0)
    {
      return;
    }
    uint32_t const length = GetWord(head + MarkSize);
    if (length > MaxFrameSize)
    {
      return;
    }
    std::vector<uint8_t> body(length);
    if (length && !connection.Read(body.data(), length))
    {
      return;
    }
    Call call;
    call.Arguments.SetData(std::move(body));
    Message answer;
    if (!call.Arguments.ReadText(call.Object) || !call.Arguments.ReadText(call.Method))
    {
      answer.AddBool(false).AddText("Malformed call");
    }
    else if (m_Calls && m_Calls(call))
    {
      answer.AddBool(true).Append(call.Results);
    }
    else
    {
      answer.AddBool(false).AddText(call.Fault.empty() ? "Call failed" : call.Fault);
    }
    std::vector<uint8_t> const &data = answer.GetData();
    uint8_t reply[MarkSize + 4];
    std::memcpy(reply, AnswerMark, MarkSize);
    PutWord(reply + MarkSize, static_cast<uint32_t>(data.size()));
    if (!connection.Write(reply, sizeof reply) || !connection.Write(data.data(), data.size()))
    {
      return;
    }
  }
}
} // namespace remoting
} // namespace kvx
