#include "kvxLocalSerialPort.h"

#include "kvxClock.h"
#include "kvxErrorHelper.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace kvx
{
namespace
{
struct BaudRate
{
  int Rate;
  speed_t Speed;
};

BaudRate const BaudRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

bool FindSpeed(int rate, speed_t &speed)
{
  for (BaudRate const &entry : BaudRates)
  {
    if (entry.Rate == rate)
    {
      speed = entry.Speed;
      return true;
    }
  }
  return false;
}
} // namespace

LocalSerialPort::~LocalSerialPort()
{
  if (m_FileDescriptor >= 0)
  {
    ::close(m_FileDescriptor);
  }
}

std::string LocalSerialPort::GetDevicePath(std::string const &portName)
{
  if (portName.find('/') != std::string::npos)
  {
    return portName;
  }
  // COM<n> with up to three digits names the n-th serial port.
  if (portName.size() >= 4 && portName.size() <= 6 && portName.compare(0, 3, "COM") == 0)
  {
    std::string const digits = portName.substr(3);
    if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    {
      int const number = std::atoi(digits.c_str());
      if (number > 0)
      {
        return "/dev/ttyS" + std::to_string(number - 1);
      }
    }
  }
  return "/dev/" + portName;
}

int LocalSerialPort::Open()
{
  if (m_IsOpen)
  {
    return KVX_SUCCESS;
  }
  int const check = AreParametersSet();
  if (check != KVX_SUCCESS)
  {
    return check;
  }
  std::string const path = GetDevicePath(m_PortName);
  kvxMessageMacro(<< "The port name to open is: " << path);

  int const fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
  {
    return GenerateErrorMessage(KVX_UNABLE_TO_OPEN_COMMUNICATION, "");
  }
  // Another program must not open the port while this one owns it.
  ::ioctl(fd, TIOCEXCL);
  m_FileDescriptor = fd;
  if (!Configure())
  {
    ::close(m_FileDescriptor);
    m_FileDescriptor = -1;
    return GenerateErrorMessage(KVX_INVALID_PARAMETERS, "");
  }
  m_IsOpen = true;
  return KVX_SUCCESS;
}

bool LocalSerialPort::Configure()
{
  termios settings;
  if (::tcgetattr(m_FileDescriptor, &settings) != 0 || !ApplyLineParameters(settings) ||
      ::tcsetattr(m_FileDescriptor, TCSANOW, &settings) != 0)
  {
    return false;
  }
  // Devices must not see the modem lines raised; a pseudo-terminal has none
  // and refuses, which changes nothing.
  int lines = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(m_FileDescriptor, TIOCMBIC, &lines);
  return true;
}

bool LocalSerialPort::ApplyLineParameters(termios &settings) const
{
  speed_t speed;
  if (!FindSpeed(m_Baud, speed))
  {
    kvxErrorMacro(<< "Baud rate " << m_Baud << " is not supported by the serial driver");
    return false;
  }
  // Raw bytes both ways; reads return at once with what is queued. Hardware
  // flow control stays as the driver had it.
  tcflag_t const flowControl = settings.c_cflag & CRTSCTS;
  cfmakeraw(&settings);
  settings.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  settings.c_cflag |= CLOCAL | CREAD | flowControl;
  settings.c_cflag |= m_NumDataBits == 7 ? CS7 : CS8;
  if (m_Parity == "Odd")
  {
    settings.c_cflag |= PARENB | PARODD;
  }
  else if (m_Parity == "Even")
  {
    settings.c_cflag |= PARENB;
  }
  else if (m_Parity == "Mark")
  {
    settings.c_cflag |= PARENB | CMSPAR | PARODD;
  }
  else if (m_Parity == "Space")
  {
    settings.c_cflag |= PARENB | CMSPAR;
  }
  if (m_StopBits == 1.5f)
  {
    // termios knows one or two stop bits only.
    kvxWarningMacro(<< "1.5 stop bits are not supported on " << m_PortName << ", using 2");
  }
  if (m_StopBits != 1.0f)
  {
    settings.c_cflag |= CSTOPB;
  }
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  return ::cfsetispeed(&settings, speed) == 0 && ::cfsetospeed(&settings, speed) == 0;
}

int LocalSerialPort::Close()
{
  if (m_IsOpen && m_FileDescriptor >= 0)
  {
    ::close(m_FileDescriptor);
    m_FileDescriptor = -1;
    m_IsOpen = false;
  }
  return KVX_SUCCESS;
}

int LocalSerialPort::ReOpenIfNecessary()
{
  if (m_IsOpen && m_FileDescriptor >= 0)
  {
    return KVX_SUCCESS;
  }
  Close();
  return Open();
}

int LocalSerialPort::SendDataInternal(unsigned char const *bytes, int const &count)
{
  int const opened = ReOpenIfNecessary();
  if (opened != KVX_SUCCESS)
  {
    return opened;
  }
  for (int i = 0; i < count; ++i)
  {
    if (WriteCommByte(bytes[i]) != KVX_SUCCESS)
    {
      char text[128];
      std::snprintf(text, sizeof text, "Failed to send byte %d of %d to the serial port", i + 1,
                    count);
      kvxErrorMacro(<< m_DeviceNameForErrorMessages << " on " << m_PortName << ": " << text);
      return GenerateErrorMessage(KVX_FAILED_TO_SEND_DATA, text);
    }
  }
  return KVX_SUCCESS;
}

int LocalSerialPort::WriteCommByte(unsigned char byte)
{
  int64_t const start = Clock::Now();
  for (;;)
  {
    ssize_t const written = ::write(m_FileDescriptor, &byte, 1);
    if (written == 1)
    {
      return KVX_SUCCESS;
    }
    if (written < 0 && errno == EINTR)
    {
      continue;
    }
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
    {
      return KVX_FAILED_TO_SEND_DATA;
    }
    // The output queue is full: wait for the line to drain, but not forever.
    if (Clock::Now() - start >= ByteWriteTimeOutInMilliSeconds)
    {
      return KVX_FAILED_TO_SEND_DATA;
    }
    Clock::SleepFor(1);
  }
}

int LocalSerialPort::GetQueuedByteCount() const
{
  int queued = 0;
  if (::ioctl(m_FileDescriptor, FIONREAD, &queued) != 0)
  {
    return 0;
  }
  return queued;
}

int LocalSerialPort::ReceiveDataInternal(int const &count)
{
  int const wanted = std::max(count, 0);
  if (m_ReceivedBufferSize < wanted)
  {
    ResizeReceivedBuffer(wanted);
  }
  int const opened = ReOpenIfNecessary();
  if (opened != KVX_SUCCESS)
  {
    return opened;
  }

  // Settle: poll until bytes have arrived and none came during one step.
  int const step = m_TimeOutStepInMilliSeconds;
  int elapsed = 0;
  int previous = 0;
  int queued = 0;
  for (;;)
  {
    queued = GetQueuedByteCount();
    if (previous > 0 && previous == queued)
    {
      break;
    }
    previous = queued;
    if (step >= 1)
    {
      Clock::SleepFor(step);
    }
    // A step below 1 still moves on, so a changed step cannot wait forever.
    elapsed += std::max(step, 1);
    if (elapsed >= m_TimeOutInMilliSeconds)
    {
      break;
    }
  }

  int const toRead = std::min(wanted, queued);
  if (toRead <= 0)
  {
    return GenerateErrorMessage(KVX_WAITED_TOO_LONG, "");
  }
  ssize_t const got = ::read(m_FileDescriptor, m_ReceivedBuffer, static_cast<size_t>(toRead));
  if (got != toRead)
  {
    return KVX_SERIAL_PORT_SENT_WRONG_NUMBER_OF_CHARACTERS;
  }
  m_NumBytesReceived = toRead;
  return KVX_SUCCESS;
}
} // namespace kvx
