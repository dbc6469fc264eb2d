#include "kvxSimulatorServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvx
{
namespace projsim
{
namespace
{
long long NowMs()
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The whole frame at the front of `pending`, or an empty one.
Bytes TakeFrame(Bytes &pending)
{
  if (pending.size() < 5)
  {
    return {};
  }
  std::size_t length = (((pending[3] & 0x0F) << 8) | pending[4]) + 6u;
  if (pending.size() < length)
  {
    return {};
  }
  Bytes frame(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(length));
  pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(length));
  return frame;
}

bool WriteAll(int fd, Bytes const &bytes)
{
  std::size_t sent = 0;
  while (sent < bytes.size())
  {
    ssize_t count = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
    {
      pollfd entry{fd, POLLOUT, 0};
      ::poll(&entry, 1, 100);
      continue;
    }
    if (count <= 0)
    {
      return false;
    }
    sent += static_cast<std::size_t>(count);
  }
  return true;
}
} // namespace

std::string ToHex(Bytes const &bytes, char const *separator)
{
  static char const digits[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i)
  {
    if (i)
    {
      text += separator;
    }
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 0x0F];
  }
  return text;
}

bool FromHex(std::string const &text, Bytes &bytes)
{
  bytes.clear();
  std::string digits;
  for (char c : text)
  {
    if (c == ' ' || c == ':' || c == ',')
    {
      continue;
    }
    if (!std::isxdigit(static_cast<unsigned char>(c)))
    {
      return false;
    }
    digits += c;
  }
  if (digits.empty() || digits.size() % 2)
  {
    return false;
  }
  for (std::size_t i = 0; i < digits.size(); i += 2)
  {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return true;
}

struct SimulatorServer::Connection
{
  int Fd;
  int Projector;
  long long LastInput;
  // Received bytes that form no whole frame yet: one frame and one read at most.
  Bytes Pending;
  // Replies the peer has not taken yet; while there are some, nothing more
  // is read from it.
  Bytes Outgoing;
  long long LastOutput = 0;
  bool Closed = false;
};

namespace
{
constexpr std::size_t ReadSize = 4096;
constexpr std::size_t PendingLimit = 4101 + ReadSize;
// How long accepting rests when the process is out of descriptors.
constexpr long long AcceptRestMs = 100;
} // namespace

SimulatorServer::SimulatorServer(SimulatorOptions options)
    : m_Options(std::move(options)), m_Projectors(m_Options.Projectors),
      m_Listeners(m_Options.Projectors, -1), m_Resets(m_Options.Projectors, 0),
      m_Refusing(m_Options.Projectors, false)
{
  if (!m_Options.PictureFolder.empty())
  {
    for (std::size_t p = 0; p < m_Projectors.size(); ++p)
    {
      m_Projectors[p].ShownPicturePath =
          m_Options.PictureFolder + "/projector" + std::to_string(p + 1) + ".jpg";
    }
  }
}

SimulatorServer::~SimulatorServer()
{
  Stop();
}

std::string SimulatorServer::Address(int projector) const
{
  in_addr address{};
  inet_pton(AF_INET, m_Options.FirstAddress.c_str(), &address);
  std::uint32_t host = ntohl(address.s_addr) + static_cast<std::uint32_t>(projector);
  address.s_addr = htonl(host);
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address, text, sizeof text);
  return text;
}

bool SimulatorServer::Bind(int projector, std::string *error)
{
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(m_Options.Port));
  std::string text = Address(projector);
  if (inet_pton(AF_INET, text.c_str(), &address.sin_addr) != 1 ||
      ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
      ::listen(fd, 16) != 0)
  {
    if (error)
    {
      *error = "cannot serve " + text + ":" + std::to_string(m_Options.Port) + ": " +
               std::strerror(errno);
    }
    ::close(fd);
    return false;
  }
  if (m_Options.Port == 0)
  {
    // A free port chosen by the system serves every projector.
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size);
    m_Options.Port = ntohs(address.sin_port);
  }
  m_Listeners[projector] = fd;
  return true;
}

bool SimulatorServer::Start(std::string *error)
{
  if (!m_Options.RecordPath.empty())
  {
    m_RecordFile = std::fopen(m_Options.RecordPath.c_str(), "w");
    if (!m_RecordFile)
    {
      if (error)
      {
        *error = "cannot write " + m_Options.RecordPath;
      }
      return false;
    }
  }
  for (int i = 0; i < m_Options.Projectors; ++i)
  {
    if (!Bind(i, error))
    {
      return false;
    }
  }
  m_Start = NowMs();
  m_Stop = false;
  m_Thread = std::thread([this] { Serve(); });
  return true;
}

void SimulatorServer::Stop()
{
  m_Stop = true;
  if (m_Thread.joinable())
  {
    m_Thread.join();
  }
  for (int &fd : m_Listeners)
  {
    if (fd >= 0)
    {
      ::close(fd);
    }
    fd = -1;
  }
  for (Connection *connection : m_Connections)
  {
    ::close(connection->Fd);
    delete connection;
  }
  m_Connections.clear();
  m_Open = 0;
  if (m_RecordFile)
  {
    std::fclose(m_RecordFile);
    m_RecordFile = nullptr;
  }
}

void SimulatorServer::With(int projector, std::function<void(SimulatedProjector &)> const &change)
{
  std::lock_guard<std::mutex> lock(m_Lock);
  change(m_Projectors.at(projector));
}

void SimulatorServer::ResetNextFrames(int projector, int count)
{
  std::lock_guard<std::mutex> lock(m_Lock);
  m_Resets.at(projector) = count;
}

void SimulatorServer::SetRefusing(int projector, bool refusing)
{
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Refusing.at(projector) = refusing;
  }
  // Takes effect before the call returns, once the server runs.
  for (int i = 0; i < 1000 && m_Thread.joinable(); ++i)
  {
    {
      std::lock_guard<std::mutex> lock(m_Lock);
      if ((m_Listeners[projector] < 0) == refusing)
      {
        return;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

std::vector<std::string> SimulatorServer::Record() const
{
  std::lock_guard<std::mutex> lock(m_Lock);
  return {m_Record.begin(), m_Record.end()};
}

int SimulatorServer::Count(int projector, std::string const &event) const
{
  std::lock_guard<std::mutex> lock(m_Lock);
  auto found = m_Counts.find({projector, event});
  return found == m_Counts.end() ? 0 : found->second;
}

int SimulatorServer::Connections() const
{
  return m_Open;
}

// Called with m_Lock held.
void SimulatorServer::Note(int projector, char const *event, Bytes const *bytes)
{
  std::string line = "{\"ms\":" + std::to_string(NowMs() - m_Start) +
                     ",\"projector\":" + std::to_string(projector) + ",\"address\":\"" +
                     Address(projector) + "\",\"event\":\"" + event + "\"";
  if (bytes)
  {
    line += ",\"bytes\":" + std::to_string(bytes->size()) + ",\"hex\":\"" + ToHex(*bytes) + "\"";
  }
  line += "}";
  ++m_Counts[{projector, event}];
  m_Record.push_back(line);
  while (m_Record.size() > static_cast<std::size_t>(std::max(m_Options.RecordLines, 0)))
  {
    m_Record.pop_front();
  }
  if (m_RecordFile)
  {
    std::fprintf(m_RecordFile, "%s\n", line.c_str());
    std::fflush(m_RecordFile);
  }
  if (m_Options.Print)
  {
    std::printf("%s %s %s\n", Address(projector).c_str(), event,
                bytes ? ToHex(*bytes, " ").c_str() : "");
    std::fflush(stdout);
  }
}

void SimulatorServer::HandleFrames(Connection &connection)
{
  // Frames wait while the peer has not taken the last replies.
  while (connection.Outgoing.empty() && !connection.Closed)
  {
    Bytes frame = TakeFrame(connection.Pending);
    if (frame.empty())
    {
      return;
    }
    Bytes reply;
    bool reset = false;
    {
      std::lock_guard<std::mutex> lock(m_Lock);
      Note(connection.Projector, "frame", &frame);
      if (m_Resets[connection.Projector] > 0)
      {
        --m_Resets[connection.Projector];
        reset = true;
        Note(connection.Projector, "reset", nullptr);
      }
      else
      {
        reply = m_Projectors[connection.Projector].Handle(frame);
        if (m_Projectors[connection.Projector].TakeDrop())
        {
          reset = true;
          Note(connection.Projector, "reset", nullptr);
        }
      }
    }
    if (reset)
    {
      // A reset, not an orderly close: the peer sees ECONNRESET.
      linger abort{1, 0};
      ::setsockopt(connection.Fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
      connection.Closed = true;
      return;
    }
    connection.Outgoing = std::move(reply);
    connection.LastOutput = NowMs();
    Flush(connection, connection.LastOutput);
  }
}

void SimulatorServer::Flush(Connection &connection, long long now)
{
  while (!connection.Outgoing.empty())
  {
    ssize_t count = ::send(connection.Fd, connection.Outgoing.data(), connection.Outgoing.size(),
                           MSG_NOSIGNAL | MSG_DONTWAIT);
    if (count > 0)
    {
      connection.Outgoing.erase(connection.Outgoing.begin(), connection.Outgoing.begin() + count);
      connection.LastOutput = now;
      continue;
    }
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
    {
      // The peer reads slowly or not at all: the reply waits, never the thread.
      return;
    }
    connection.Closed = true;
    return;
  }
}

void SimulatorServer::Accept(int listener, int projector, long long now)
{
  while (m_Connections.size() < static_cast<std::size_t>(m_Options.MaxConnections))
  {
    int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
    {
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
      {
        // The connection stays queued and the listener readable: rest
        // rather than spin.
        m_AcceptAfter = now + AcceptRestMs;
      }
      return;
    }
    m_Connections.push_back(new Connection{fd, projector, now, {}, {}});
    ++m_Open;
    std::lock_guard<std::mutex> lock(m_Lock);
    Note(projector, "connect", nullptr);
  }
}

void SimulatorServer::Read(Connection &connection, long long now)
{
  std::uint8_t chunk[ReadSize];
  std::size_t room = std::min(sizeof chunk, PendingLimit - connection.Pending.size());
  ssize_t count = ::recv(connection.Fd, chunk, room, 0);
  if (count <= 0)
  {
    if (count == 0 || (errno != EAGAIN && errno != EINTR))
    {
      connection.Closed = true;
    }
    return;
  }
  connection.LastInput = now;
  connection.Pending.insert(connection.Pending.end(), chunk, chunk + count);
  HandleFrames(connection);
}

void SimulatorServer::CloseExpired(long long now)
{
  for (Connection *connection : m_Connections)
  {
    bool idle = connection->Pending.empty() && connection->Outgoing.empty() &&
                now - connection->LastInput >= m_Options.IdleTimeoutMs;
    bool halfSent = !connection->Pending.empty() && connection->Outgoing.empty() &&
                    now - connection->LastInput >= m_Options.StallTimeoutMs;
    bool unread =
        !connection->Outgoing.empty() && now - connection->LastOutput >= m_Options.StallTimeoutMs;
    if (!connection->Closed && (idle || halfSent || unread))
    {
      connection->Closed = true;
      std::lock_guard<std::mutex> lock(m_Lock);
      Note(connection->Projector, "timeout", nullptr);
    }
  }
}

void SimulatorServer::Serve()
{
  while (!m_Stop)
  {
    {
      // Refusing closes the listener, so connects meet no one; it opens again after.
      std::lock_guard<std::mutex> lock(m_Lock);
      for (int i = 0; i < m_Options.Projectors; ++i)
      {
        if (m_Refusing[i] && m_Listeners[i] >= 0)
        {
          ::close(m_Listeners[i]);
          m_Listeners[i] = -1;
        }
        else if (!m_Refusing[i] && m_Listeners[i] < 0)
        {
          Bind(i, nullptr);
        }
      }
    }
    long long now = NowMs();
    std::vector<pollfd> entries;
    std::vector<int> owners;
    bool accepting = now >= m_AcceptAfter &&
                     m_Connections.size() < static_cast<std::size_t>(m_Options.MaxConnections);
    for (int i = 0; i < m_Options.Projectors && accepting; ++i)
    {
      if (m_Listeners[i] >= 0)
      {
        entries.push_back({m_Listeners[i], POLLIN, 0});
        owners.push_back(i);
      }
    }
    std::size_t listeners = entries.size();
    for (Connection *connection : m_Connections)
    {
      short events = connection->Outgoing.empty() ? POLLIN : POLLOUT;
      entries.push_back({connection->Fd, events, 0});
    }
    int ready = ::poll(entries.data(), entries.size(), 5);
    now = NowMs();
    for (std::size_t i = 0; ready > 0 && i < listeners; ++i)
    {
      if (entries[i].revents & POLLIN)
      {
        Accept(entries[i].fd, owners[i], now);
      }
    }
    for (std::size_t i = listeners; ready > 0 && i < entries.size(); ++i)
    {
      Connection &connection = *m_Connections[i - listeners];
      short revents = entries[i].revents;
      if (revents & POLLOUT)
      {
        Flush(connection, now);
        HandleFrames(connection);
      }
      else if (revents & (POLLIN | POLLHUP | POLLERR))
      {
        Read(connection, now);
      }
    }
    CloseExpired(now);
    for (auto it = m_Connections.begin(); it != m_Connections.end();)
    {
      if ((*it)->Closed)
      {
        ::close((*it)->Fd);
        {
          std::lock_guard<std::mutex> lock(m_Lock);
          Note((*it)->Projector, "close", nullptr);
        }
        delete *it;
        it = m_Connections.erase(it);
        --m_Open;
      }
      else
      {
        ++it;
      }
    }
  }
}

bool SendOneFrame(std::string const &address, int port, Bytes const &frame, int timeoutMs,
                  Bytes &reply, std::string &error)
{
  reply.clear();
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<std::uint16_t>(port));
  if (inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1)
  {
    error = "not an IPv4 address: " + address;
    return false;
  }
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (::connect(fd, reinterpret_cast<sockaddr *>(&peer), sizeof peer) != 0)
  {
    error =
        "cannot connect to " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  if (!WriteAll(fd, frame))
  {
    error = "cannot send";
    ::close(fd);
    return false;
  }
  Bytes pending;
  long long deadline = NowMs() + timeoutMs;
  while (reply.empty())
  {
    long long left = deadline - NowMs();
    pollfd entry{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&entry, 1, static_cast<int>(left)) <= 0)
    {
      error = "no reply within " + std::to_string(timeoutMs) + " ms";
      break;
    }
    std::uint8_t chunk[4096];
    ssize_t count = ::recv(fd, chunk, sizeof chunk, 0);
    if (count <= 0)
    {
      error = "the connection closed";
      break;
    }
    pending.insert(pending.end(), chunk, chunk + count);
    reply = TakeFrame(pending);
  }
  ::close(fd);
  return !reply.empty();
}
} // namespace projsim
} // namespace kvx
