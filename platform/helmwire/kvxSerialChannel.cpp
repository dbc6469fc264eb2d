#include "kvxSerialChannel.h"

#include "kvxHelmwire.h"
#include "kvxTcpChannel.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kvx
{
namespace helmwire
{
std::unique_ptr<SerialChannel> SerialChannel::Create(char const *port, char const *baud)
{
  if (!port || !baud)
  {
    return nullptr;
  }
  static struct
  {
    char const *Text;
    speed_t Speed;
  } const rates[] = {{"1200", B1200},   {"2400", B2400},   {"4800", B4800},   {"9600", B9600},
                     {"19200", B19200}, {"38400", B38400}, {"57600", B57600}, {"115200", B115200}};
  std::unique_ptr<SerialChannel> channel(new SerialChannel);
  bool known = false;
  for (auto const &rate : rates)
  {
    if (std::strcmp(rate.Text, baud) == 0)
    {
      channel->m_Speed = rate.Speed;
      known = true;
    }
  }
  if (!known)
  {
    return nullptr;
  }
  channel->m_Path = port;
  return channel;
}

SerialChannel::~SerialChannel()
{
  Disconnect();
}

int SerialChannel::Connect(bool)
{
  if (m_Port >= 0)
  {
    return 0;
  }
  m_Frames.Clear();
  int port = ::open(m_Path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (port < 0)
  {
    m_LastError = errno;
    m_State = errno == ENOENT || errno == ENODEV || errno == ENXIO
                  ? StateNoDevice
                  : TcpChannel::StateForErrno(errno);
    return m_State;
  }
  termios mode{};
  if (::tcgetattr(port, &mode) != 0)
  {
    m_LastError = errno;
    ::close(port);
    m_State = StateNoDevice;
    return m_State;
  }
  ::cfmakeraw(&mode);
  mode.c_cflag |= CLOCAL | CREAD;
  mode.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
  ::cfsetispeed(&mode, m_Speed);
  ::cfsetospeed(&mode, m_Speed);
  ::tcsetattr(port, TCSANOW, &mode);
  m_Port = port;
  m_State = 0;
  m_LastError = 0;
  return 0;
}

int SerialChannel::Disconnect()
{
  if (m_Port >= 0)
  {
    ::close(m_Port);
  }
  m_Port = -1;
  m_State = StateBroken;
  return 0;
}

int SerialChannel::Send(std::uint8_t const *bytes, int length)
{
  if (m_Port < 0)
  {
    return StateSendFailed;
  }
  int sent = 0;
  while (sent < length)
  {
    ssize_t count = ::write(m_Port, bytes + sent, length - sent);
    if (count > 0)
    {
      sent += static_cast<int>(count);
      continue;
    }
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
    {
      pollfd entry{m_Port, POLLOUT, 0};
      if (::poll(&entry, 1, 1000) > 0)
      {
        continue;
      }
    }
    m_LastError = count < 0 ? errno : EIO;
    return StateSendFailed;
  }
  return 0;
}

int SerialChannel::ReadAvailable()
{
  if (m_Port < 0)
  {
    return -2;
  }
  std::uint8_t chunk[FrameAssembler::ReadSize];
  while (m_Frames.Room() > 0)
  {
    std::size_t room = static_cast<std::size_t>(std::min<int>(m_Frames.Room(), sizeof chunk));
    ssize_t count = ::read(m_Port, chunk, room);
    if (count > 0)
    {
      Arrived(chunk, static_cast<int>(count));
      continue;
    }
    if (count == 0 || errno == EAGAIN || errno == EINTR)
    {
      return 0;
    }
    // A port whose other end went away (a pseudo-terminal's EIO) stays
    // open: it may come back, and the wait ends with its time-out.
    if (errno == EIO)
    {
      return 0;
    }
    m_LastError = errno;
    return -5;
  }
  // Full: the rest waits in the transport until a frame is taken.
  return 0;
}

int SerialChannel::LineControl(int code)
{
  if (m_Port < 0)
  {
    return -2;
  }
  int bits = code == 3 || code == 4 ? TIOCM_RTS : TIOCM_DTR;
  bool on = code == 3 || code == 5;
  if (code < 3 || code > 6)
  {
    return -6;
  }
  if (::ioctl(m_Port, on ? TIOCMBIS : TIOCMBIC, &bits) != 0)
  {
    m_LastError = errno;
    return -6;
  }
  return 0;
}
} // namespace helmwire
} // namespace kvx
