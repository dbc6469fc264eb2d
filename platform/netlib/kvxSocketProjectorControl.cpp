#include "kvxSocketProjectorControl.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace kvx
{
namespace netlib
{
namespace
{
// A reply line longer than this is not the protocol's.
constexpr std::size_t MaxLine = 256;
// Texts the projector takes (gamma and colour-temperature names).
constexpr std::size_t MaxText = 32;

using Clock = std::chrono::steady_clock;

int Remaining(Clock::time_point deadline)
{
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// A text goes on the wire as one word of printable characters.
bool IsWord(std::string const &text)
{
  if (text.empty() || text.size() > MaxText)
  {
    return false;
  }
  for (char c : text)
  {
    if (c < 0x21 || c > 0x7E)
    {
      return false;
    }
  }
  return true;
}

bool TakesText(std::string const &name)
{
  return name == "SetGamma" || name == "SetColorTemp";
}

bool ParseInt(std::string const &text, int &value)
{
  if (text.empty())
  {
    return false;
  }
  char *end = nullptr;
  errno = 0;
  long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || errno != 0 || v < -2147483647L - 1 || v > 2147483647L)
  {
    return false;
  }
  value = static_cast<int>(v);
  return true;
}
} // namespace

SocketProjectorControl::SocketProjectorControl(std::string model) : m_Model(std::move(model)) {}

SocketProjectorControl::~SocketProjectorControl()
{
  Close();
}

void SocketProjectorControl::SetTimeouts(int connectMs, int replyMs)
{
  m_ConnectMs = connectMs > 0 ? connectMs : 1;
  m_ReplyMs = replyMs > 0 ? replyMs : 1;
}

void SocketProjectorControl::Close()
{
  if (m_Socket >= 0)
  {
    ::close(m_Socket);
    m_Socket = -1;
  }
  m_Pending.clear();
}

bool SocketProjectorControl::Initialize(std::string address)
{
  Close();
  m_Host.clear();
  m_Port = DefaultPort;
  std::size_t const colon = address.rfind(':');
  std::string host = address.substr(0, colon);
  if (colon != std::string::npos)
  {
    int port = 0;
    if (!ParseInt(address.substr(colon + 1), port) || port < 1 || port > 65535)
    {
      return false;
    }
    m_Port = port;
  }
  if (host.empty())
  {
    return false;
  }
  m_Host = host;
  if (!Connect())
  {
    // Not connected: later sends do not try an address that never answered.
    m_Host.clear();
    return false;
  }
  return true;
}

bool SocketProjectorControl::Connect()
{
  Close();
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo *found = nullptr;
  if (::getaddrinfo(m_Host.c_str(), std::to_string(m_Port).c_str(), &hints, &found) != 0 || !found)
  {
    return false;
  }
  int const s = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s < 0)
  {
    ::freeaddrinfo(found);
    return false;
  }
  int const started = ::connect(s, found->ai_addr, found->ai_addrlen);
  ::freeaddrinfo(found);
  if (started != 0 && errno != EINPROGRESS)
  {
    ::close(s);
    return false;
  }
  if (started != 0)
  {
    pollfd p{s, POLLOUT, 0};
    int error = 0;
    socklen_t length = sizeof error;
    if (::poll(&p, 1, m_ConnectMs) != 1 ||
        ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
    {
      ::close(s);
      return false;
    }
  }
  int one = 1;
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  m_Socket = s;
  // Whatever listens there must be a projector of this control's model.
  std::string model;
  if (ExchangeOnce("Hello", model) != 0 || model != m_Model)
  {
    Close();
    return false;
  }
  return true;
}

int SocketProjectorControl::ReadLine(std::string &line)
{
  Clock::time_point const deadline = Clock::now() + std::chrono::milliseconds(m_ReplyMs);
  for (;;)
  {
    std::size_t const end = m_Pending.find('\n');
    if (end != std::string::npos)
    {
      line = m_Pending.substr(0, end);
      m_Pending.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r')
      {
        line.pop_back();
      }
      return 0;
    }
    if (m_Pending.size() > MaxLine)
    {
      return BadReply;
    }
    pollfd p{m_Socket, POLLIN, 0};
    int const ready = ::poll(&p, 1, Remaining(deadline));
    if (ready < 0 && errno == EINTR)
    {
      continue;
    }
    if (ready <= 0)
    {
      return NoReply;
    }
    char buffer[MaxLine + 1];
    ssize_t const got = ::recv(m_Socket, buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
    {
      continue;
    }
    if (got <= 0)
    {
      return NotConnected;
    }
    m_Pending.append(buffer, static_cast<std::size_t>(got));
  }
}

int SocketProjectorControl::ExchangeOnce(std::string const &request, std::string &answer)
{
  // A reply left over from a request that timed out would answer this one.
  m_Pending.clear();
  std::string const line = request + "\n";
  std::size_t sent = 0;
  Clock::time_point const deadline = Clock::now() + std::chrono::milliseconds(m_ReplyMs);
  while (sent < line.size())
  {
    ssize_t const n = ::send(m_Socket, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n > 0)
    {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
    {
      pollfd p{m_Socket, POLLOUT, 0};
      if (::poll(&p, 1, Remaining(deadline)) > 0)
      {
        continue;
      }
      return NoReply;
    }
    return NotConnected;
  }
  std::string reply;
  if (int const r = ReadLine(reply))
  {
    return r;
  }
  if (reply == "OK" || reply.compare(0, 3, "OK ") == 0)
  {
    answer = reply.size() > 3 ? reply.substr(3) : std::string();
    return 0;
  }
  int code = 0;
  if (reply.compare(0, 4, "ERR ") == 0 &&
      ParseInt(reply.substr(4, reply.find(' ', 4) == std::string::npos ? std::string::npos
                                                                       : reply.find(' ', 4) - 4),
               code) &&
      code > 0)
  {
    return code;
  }
  return BadReply;
}

int SocketProjectorControl::Exchange(std::string const &request, std::string &answer)
{
  if (m_Host.empty())
  {
    return NotPrepared;
  }
  bool const fresh = m_Socket < 0;
  if (fresh && !Connect())
  {
    return NotConnected;
  }
  int result = ExchangeOnce(request, answer);
  if (result == NotConnected && !fresh)
  {
    // The projector dropped an older connection (power cycle, idle
    // time-out): once more on a new one.
    result = Connect() ? ExchangeOnce(request, answer) : NotConnected;
  }
  if (result == NoReply || result == NotConnected || result == BadReply)
  {
    // A late reply must not be read as the answer to the next request.
    Close();
  }
  return result;
}

int SocketProjectorControl::OperationSend()
{
  std::string const &name = m_Operation.m_Name;
  if (name.empty())
  {
    return NotPrepared;
  }
  std::string request = name;
  if (TakesText(name))
  {
    if (!IsWord(m_Operation.m_Text))
    {
      return NotPrepared;
    }
    request += " " + m_Operation.m_Text;
  }
  else if (name.compare(0, 3, "Set") == 0)
  {
    request += " " + std::to_string(m_Operation.m_value);
  }
  std::string answer;
  if (int const r = Exchange(request, answer))
  {
    return r;
  }
  if (name.compare(0, 3, "Get") == 0)
  {
    int value = 0;
    if (!ParseInt(answer, value))
    {
      Close();
      return BadReply;
    }
    m_Result.m_Name = name;
    m_Result.m_value = value;
  }
  return 0;
}

void SocketProjectorControl::ShutterOpen()
{
  std::string answer;
  m_ShutterResult = Exchange("ShutterOpen", answer);
}

void SocketProjectorControl::ShutterClose()
{
  std::string answer;
  m_ShutterResult = Exchange("ShutterClose", answer);
}
} // namespace netlib
} // namespace kvx
