#include "kvxTcpChannel.h"

#include "kvxHelmwire.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvx
{
namespace helmwire
{
std::unique_ptr<TcpChannel> TcpChannel::Create(char const *address, char const *port)
{
  if (!address || !port)
  {
    return nullptr;
  }
  char *end = nullptr;
  long number = std::strtol(port, &end, 10);
  if (end == port || *end != '\0' || number < 1 || number > 65535)
  {
    return nullptr;
  }
  std::unique_ptr<TcpChannel> channel(new TcpChannel);
  channel->m_Peer.sin_family = AF_INET;
  channel->m_Peer.sin_port = htons(static_cast<std::uint16_t>(number));
  if (inet_pton(AF_INET, address, &channel->m_Peer.sin_addr) != 1)
  {
    return nullptr;
  }
  return channel;
}

TcpChannel::~TcpChannel()
{
  CloseSocket();
}

int TcpChannel::StateForErrno(int error)
{
  switch (error)
  {
  case 0:
    return 0;
  case EINPROGRESS:
  case EALREADY:
  case EAGAIN:
    return StateInProgress;
  case ETIMEDOUT:
    return StateTimedOut;
  case ECONNREFUSED:
    return StateRefused;
  case ECONNRESET:
  case ECONNABORTED:
  case EPIPE:
  case ENOTCONN:
  case ENETRESET:
    return StateBroken;
  case ENETUNREACH:
  case EHOSTUNREACH:
  case ENETDOWN:
  case EHOSTDOWN:
    return StateNoDevice;
  case EADDRNOTAVAIL:
  case EAFNOSUPPORT:
  case EINVAL:
    return StateBadArgument;
  default:
    return StateOther;
  }
}

int TcpChannel::SocketErrorForErrno(int error)
{
  switch (error)
  {
  case ECONNRESET:
  case ECONNABORTED:
  case EPIPE:
    return SocketErrorReset;
  case ECONNREFUSED:
    return SocketErrorRefused;
  case EINPROGRESS:
  case EALREADY:
    return StateInProgress;
  default:
    return error;
  }
}

int TcpChannel::Fail(int error)
{
  m_LastError = SocketErrorForErrno(error);
  m_State = StateForErrno(error);
  CloseSocket();
  return m_State;
}

void TcpChannel::CloseSocket()
{
  if (m_Socket >= 0)
  {
    ::close(m_Socket);
  }
  m_Socket = -1;
  m_Connected = false;
}

int TcpChannel::Connect(bool wait)
{
  if (m_Socket >= 0)
  {
    return m_Connected ? 0 : (wait ? StateInProgress : PollConnect());
  }
  m_Frames.Clear();
  m_Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (m_Socket < 0)
  {
    return Fail(errno);
  }
  if (::connect(m_Socket, reinterpret_cast<sockaddr const *>(&m_Peer), sizeof m_Peer) == 0)
  {
    m_Connected = true;
    m_State = 0;
    return 0;
  }
  if (errno != EINPROGRESS)
  {
    return Fail(errno);
  }
  m_State = StateInProgress;
  if (!wait)
  {
    return StateInProgress;
  }
  pollfd entry{m_Socket, POLLOUT, 0};
  int ready = ::poll(&entry, 1, ConnectWaitMs);
  if (ready == 0)
  {
    return Fail(ETIMEDOUT);
  }
  return PollConnect();
}

int TcpChannel::PollConnect()
{
  if (m_Socket < 0)
  {
    return m_State == 0 ? StateBroken : m_State;
  }
  if (m_Connected)
  {
    return 0;
  }
  pollfd entry{m_Socket, POLLOUT, 0};
  if (::poll(&entry, 1, 0) <= 0)
  {
    return StateInProgress;
  }
  int error = 0;
  socklen_t size = sizeof error;
  if (::getsockopt(m_Socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
  {
    error = errno;
  }
  if (error != 0)
  {
    return Fail(error);
  }
  m_Connected = true;
  m_State = 0;
  return 0;
}

int TcpChannel::Disconnect()
{
  CloseSocket();
  m_State = StateBroken;
  return 0;
}

void TcpChannel::CancelConnect()
{
  if (m_Socket >= 0 && !m_Connected)
  {
    CloseSocket();
    m_State = StateCancelled;
  }
}

int TcpChannel::Send(std::uint8_t const *bytes, int length)
{
  if (m_Socket < 0 || !m_Connected)
  {
    return StateSendFailed;
  }
  int sent = 0;
  while (sent < length)
  {
    ssize_t count = ::send(m_Socket, bytes + sent, length - sent, MSG_NOSIGNAL);
    if (count > 0)
    {
      sent += static_cast<int>(count);
      continue;
    }
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
    {
      // A full send buffer: wait a bounded time for room.
      pollfd entry{m_Socket, POLLOUT, 0};
      if (::poll(&entry, 1, 1000) > 0)
      {
        continue;
      }
      Fail(ETIMEDOUT);
      return StateSendFailed;
    }
    Fail(count < 0 ? errno : ECONNRESET);
    return StateSendFailed;
  }
  return 0;
}

int TcpChannel::ReadAvailable()
{
  if (m_Socket < 0 || !m_Connected)
  {
    return -2;
  }
  std::uint8_t chunk[FrameAssembler::ReadSize];
  while (m_Frames.Room() > 0)
  {
    std::size_t room = static_cast<std::size_t>(std::min<int>(m_Frames.Room(), sizeof chunk));
    ssize_t count = ::recv(m_Socket, chunk, room, MSG_DONTWAIT);
    if (count > 0)
    {
      Arrived(chunk, static_cast<int>(count));
      continue;
    }
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
    {
      return 0;
    }
    // The peer closed or reset the connection: both break it.
    int error = count == 0 ? ECONNRESET : errno;
    Fail(error);
    return error == ECONNRESET || error == EPIPE ? -2 : -5;
  }
  // Full: the rest waits in the transport until a frame is taken.
  return 0;
}
} // namespace helmwire
} // namespace kvx
