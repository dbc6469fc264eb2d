#include "kvxCrestronPassthroughSerialPort.h"

#include "kvxClassInitializer.h"
#include "kvxClock.h"
#include "kvxSocketUtil.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <sys/socket.h>

namespace kvx
{
std::wstring CrestronPassthroughSerialPort::m_SerialPortNames[NumSerialPorts + 1];
std::wstring CrestronPassthroughSerialPort::m_FriendlySerialPortNames[NumSerialPorts + 1];
bool CrestronPassthroughSerialPort::m_bInitializedStaticMembers = false;

CrestronPassthroughSerialPort *CrestronPassthroughSerialPort::New()
{
  return new (std::nothrow) CrestronPassthroughSerialPort;
}

CrestronPassthroughSerialPort::CrestronPassthroughSerialPort()
{
  ClassInitializer::Get("CrestronDNSAddress", m_ControllerAddress, std::string());
  ClassInitializer::Get("CrestronPortNumber", m_ControllerPort, 23, 1, 65535);
}

CrestronPassthroughSerialPort::~CrestronPassthroughSerialPort()
{
  Close();
}

void CrestronPassthroughSerialPort::StaticInitialize()
{
  static std::once_flag once;
  std::call_once(once,
                 []
                 {
                   for (int i = 0; i < NumSerialPorts; ++i)
                   {
                     std::wstring const letter(1, static_cast<wchar_t>(L'A' + i));
                     m_SerialPortNames[i] = letter;
                     m_FriendlySerialPortNames[i] = L"Crestron Serial Port (COM " + letter + L")";
                   }
                   m_bInitializedStaticMembers = true;
                 });
}

int CrestronPassthroughSerialPort::GetNumStringsInArray(std::wstring const *names)
{
  int n = 0;
  while (!names[n].empty())
  {
    ++n;
  }
  return n;
}

int CrestronPassthroughSerialPort::GetNumSerialPorts()
{
  StaticInitialize();
  return GetNumStringsInArray(m_SerialPortNames);
}

std::wstring const *CrestronPassthroughSerialPort::GetSerialPortNames()
{
  StaticInitialize();
  return m_SerialPortNames;
}

std::wstring const *CrestronPassthroughSerialPort::GetFriendlySerialPortNames()
{
  StaticInitialize();
  return m_FriendlySerialPortNames;
}

int CrestronPassthroughSerialPort::Open(char *portName, int baud, float, int, std::string,
                                        std::string)
{
  if (m_Opened)
  {
    return 1;
  }
  if (m_ControllerAddress.empty())
  {
    kvxErrorMacro(<< "Could not open virtual serial port with empty IP address");
    return 0;
  }
  m_PortName = portName ? portName : "";
  if (m_PortName.size() == 1 && m_PortName[0] >= 'A' && m_PortName[0] <= 'F')
  {
    m_BaudRate = baud;
    m_Opened = true;
    return 1;
  }
  kvxErrorMacro(<< "Could not open virtual serial port with address" << m_PortName);
  return 0;
}

int CrestronPassthroughSerialPort::Close()
{
  m_Opened = false;
  return 1;
}

int CrestronPassthroughSerialPort::ReadData(void *buffer, int size)
{
  if (!buffer || size <= 0)
  {
    return 0;
  }
  int const n = std::min(static_cast<int>(m_Response.size()), size - 1);
  std::memcpy(buffer, m_Response.data(), static_cast<size_t>(n));
  static_cast<char *>(buffer)[n] = '\0';
  return n;
}

int CrestronPassthroughSerialPort::ReadDataWaiting()
{
  return static_cast<int>(m_Response.size());
}

int CrestronPassthroughSerialPort::SendData(unsigned long waitMs, char const *text, int count)
{
  int const sent = SendData(text, count);
  Clock::SleepFor(static_cast<int64_t>(waitMs));
  return sent;
}

int CrestronPassthroughSerialPort::SendData(unsigned long waitMs, char const *text)
{
  return SendData(waitMs, text, text ? static_cast<int>(std::strlen(text)) : 0);
}

bool CrestronPassthroughSerialPort::GetResponse(int socket, std::string &text, char terminator)
{
  text.clear();
  for (int round = 0; round < MaxTries; ++round)
  {
    if (sockets::Available(socket) > 0)
    {
      char buffer[1024];
      ssize_t const n = ::recv(socket, buffer, sizeof buffer, 0);
      if (n > 0)
      {
        text.append(buffer, static_cast<size_t>(n));
        if (std::memchr(buffer, terminator, static_cast<size_t>(n)))
        {
          return true;
        }
      }
    }
    Clock::SleepFor(PollPause);
  }
  kvxMessageMacro(<< ": MaxTries exceeded");
  return false;
}

int CrestronPassthroughSerialPort::SendData(char const *text, int count)
{
  if (!m_Opened || !text || count < 0)
  {
    return 0;
  }
  std::string payload(text, static_cast<size_t>(count));
  payload = payload.substr(0, payload.find('\r'));
  // Inside the quoted console command a quote would end the text early.
  if (payload.find('"') != std::string::npos)
  {
    kvxErrorMacro(<< "Refused to send a text holding a double quote through the Crestron "
                     "controller");
    return 0;
  }
  std::string error;
  int const socket = sockets::ConnectTCP(m_ControllerAddress, m_ControllerPort, error);
  if (socket < 0)
  {
    kvxErrorMacro(<< "Could not connect to Crestron controller on IP address"
                  << m_ControllerAddress);
    return 0;
  }
  auto fail = [socket](char const *line)
  {
    kvxErrorMacro(<< line);
    sockets::ShutdownAndClose(socket);
    return 0;
  };

  std::string reply;
  if (!GetResponse(socket, reply, '\r') || reply.size() < 22 ||
      reply.compare(2, 20, "PRO2 Control Console") != 0)
  {
    return fail("Did not receive a response from Crestron controller.");
  }
  unsigned char const crlf[] = {'\r', '\n'};
  if (sockets::SendAll(socket, crlf, 2, error) != 2)
  {
    return fail("Could not send CR/LF to Crestron controller.");
  }
  if (!GetResponse(socket, reply, '>') || reply.size() < 7 || reply.compare(2, 5, "PRO2>") != 0)
  {
    return fail("Did not receive PRO2 prompt from Crestron controller.");
  }

  // The console reads "\x1b", "\x" + the port number and "\x0d" as escapes.
  std::string const command =
      "USERPROGCMD \"\\x1b\\x" + std::to_string(m_PortName[0] - 44) + payload + "\\x0d\"\r\n";
  int const length = static_cast<int>(command.size());
  if (sockets::SendAll(socket, reinterpret_cast<unsigned char const *>(command.data()), length,
                       error) != length)
  {
    return fail("Could not send USERPROGCMD command to Crestron controller.");
  }
  kvxMessageMacro(<< "Crestron command: " << command);

  Clock::SleepFor(AnswerPause);
  GetResponse(socket, reply, '\r');
  if (reply.compare(0, command.size(), command) != 0)
  {
    return fail("Crestron controller did not respond to the USERPROGCMD command.");
  }
  // The answer proper starts ten characters after the echo.
  std::string const after = reply.substr(command.size());
  m_Response.clear();
  if (after.size() > 10)
  {
    std::string::size_type const cr = after.find('\r', 10);
    m_Response = after.substr(10, cr == std::string::npos ? std::string::npos : cr - 10 + 1);
  }
  kvxMessageMacro(<< "Crestron response: " << m_Response);
  sockets::ShutdownAndClose(socket);
  return count;
}
} // namespace kvx
