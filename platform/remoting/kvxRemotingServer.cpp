#include "kvxRemotingServer.h"

#include "kvxClassInitializer.h"
#include "kvxRemotingFrame.h"
#include "kvxSetGet.h"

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
namespace
{
// Bytes a frame's buffer grows by at a time.
constexpr size_t ReadStep = 64 * 1024;

template <class Buffer> bool ReadGrowing(Connection &connection, Buffer &bytes, size_t count)
{
  size_t const start = bytes.size();
  for (size_t got = 0; got < count;)
  {
    size_t const step = std::min(ReadStep, count - got);
    bytes.resize(start + got + step);
    if (!connection.Read(&bytes[start + got], step))
    {
      bytes.resize(start + got);
      return false;
    }
    got += step;
  }
  return true;
}
} // namespace

bool Connection::ReadAppend(std::vector<uint8_t> &bytes, size_t count)
{
  return ReadGrowing(*this, bytes, count);
}

bool Connection::ReadAppend(std::string &bytes, size_t count)
{
  return ReadGrowing(*this, bytes, count);
}

bool Connection::Wait(short events) const
{
  for (;;)
  {
    pollfd entry{m_Socket, events, 0};
    int const ready = ::poll(&entry, 1, m_TimeoutMs);
    if (ready < 0 && errno == EINTR)
    {
      continue;
    }
    // Readiness, a hang-up or an error: the call that follows tells which.
    return ready > 0;
  }
}

bool Connection::Read(void *bytes, size_t count)
{
  auto *data = static_cast<uint8_t *>(bytes);
  size_t got = 0;
  while (got < count)
  {
    if (!Wait(POLLIN))
    {
      return false;
    }
    ssize_t const n = ::recv(m_Socket, data + got, count - got, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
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
    ssize_t const n = ::send(m_Socket, data + sent, count - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
    {
      // A peer that does not read is given the time-out, no more.
      if (errno == EAGAIN && !Wait(POLLOUT))
      {
        return false;
      }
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
  int count = 64;
  ClassInitializer::Get("RemotingMaxConnections", count, 64, 1, 4096);
  SetMaxConnections(count);
}

void Server::SetMaxConnections(int count)
{
  m_MaxConnections = std::max(1, count);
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
      ::listen(m_Listener, SOMAXCONN) ||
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
  std::list<Worker> workers;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (Worker const &worker : m_Workers)
    {
      if (!worker.Done)
      {
        ::shutdown(worker.Socket, SHUT_RDWR);
      }
    }
    workers.swap(m_Workers);
  }
  for (Worker &worker : workers)
  {
    worker.Thread.join();
  }
  ::close(m_Listener);
  ::close(m_Wake[0]);
  ::close(m_Wake[1]);
  m_Listener = -1;
}

size_t Server::JoinFinished()
{
  std::list<Worker> finished;
  size_t open = 0;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (auto worker = m_Workers.begin(); worker != m_Workers.end();)
    {
      auto const next = std::next(worker);
      if (worker->Done)
      {
        finished.splice(finished.end(), m_Workers, worker);
      }
      worker = next;
    }
    open = m_Workers.size();
  }
  for (Worker &worker : finished)
  {
    worker.Thread.join();
  }
  return open;
}

void Server::Accept()
{
  bool waitLogged = false;
  // Checked again after every drain: the drained bytes may include the stop's
  // own wake, written after the flag was set.
  while (!m_Stopping)
  {
    // At the limit only the wake pipe is watched: further connections wait
    // in the listen queue until a served one ends.
    bool const full = JoinFinished() >= static_cast<size_t>(m_MaxConnections);
    if (full && !waitLogged)
    {
      kvxWarningMacro(<< "The display program serves " << m_MaxConnections
                      << " connections at once (RemotingMaxConnections); further ones "
                         "wait until one ends.");
    }
    waitLogged = full;
    pollfd waiting[2] = {{m_Wake[0], POLLIN, 0}, {full ? -1 : m_Listener, POLLIN, 0}};
    if (::poll(waiting, 2, -1) < 0 && errno != EINTR)
    {
      return;
    }
    if (m_Stopping)
    {
      return;
    }
    if (waiting[0].revents & POLLIN)
    {
      char drained[64];
      ssize_t const ignored = ::read(m_Wake[0], drained, sizeof drained);
      (void)ignored;
    }
    if (!(waiting[1].revents & POLLIN))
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
    m_Workers.emplace_back();
    Worker *worker = &m_Workers.back();
    worker->Socket = fd;
    worker->Thread = std::thread([this, worker] { Serve(worker); });
  }
}

void Server::Serve(Worker *worker)
{
  Connection connection(worker->Socket, m_IdleTimeoutMs);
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
  ::close(worker->Socket);
  worker->Done = true;
  // Tells the acceptor to join this thread.
  char const wake = 0;
  ssize_t const ignored = ::write(m_Wake[1], &wake, 1);
  (void)ignored;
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
    std::vector<uint8_t> body;
    if (!connection.ReadAppend(body, length))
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
