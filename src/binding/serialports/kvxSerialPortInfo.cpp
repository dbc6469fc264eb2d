#include "kvxSerialPortInfo.h"

#include "kvxCrestronPassthroughSerialPort.h"
#include "kvxTcpToSerialBoxSerialPort.h"
#include "kvxWindowsSerialPortFinder.h"

namespace
{
std::wstring const Types[] = {L"SerialPort", L"PassthroughSerialPort",
                              L"CrestronPassthroughSerialPort", L""};
std::wstring const FriendlyTypes[] = {L"Windows Serial Port", L"TCP to Serial Converter Box",
                                      L"Crestron Passthrough Serial Port", L""};
} // namespace

SerialPortInfo::SerialPortInfo(std::wstring const &type, std::string const &systemRoot)
{
  if (type == Types[0])
  {
    kvx::WindowsSerialPortFinder const finder(systemRoot);
    Take(finder.GetNumSerialPorts(), finder.GetSerialPortNames(),
         finder.GetFriendlySerialPortNames());
  }
  else if (type == Types[1])
  {
    Take(kvx::TcpToSerialBoxSerialPort::GetNumSerialPorts(),
         kvx::TcpToSerialBoxSerialPort::GetSerialPortNames(),
         kvx::TcpToSerialBoxSerialPort::GetFriendlySerialPortNames());
  }
  else if (type == Types[2])
  {
    Take(kvx::CrestronPassthroughSerialPort::GetNumSerialPorts(),
         kvx::CrestronPassthroughSerialPort::GetSerialPortNames(),
         kvx::CrestronPassthroughSerialPort::GetFriendlySerialPortNames());
  }
}

void SerialPortInfo::Take(int count, std::wstring const *names, std::wstring const *friendly)
{
  m_Names.assign(1, std::wstring());
  m_FriendlyNames.assign(1, std::wstring());
  if (count <= 0 || !names || !friendly)
  {
    return;
  }
  m_Names.assign(names, names + count);
  m_FriendlyNames.assign(friendly, friendly + count);
  m_Names.emplace_back();
  m_FriendlyNames.emplace_back();
}

std::wstring const *SerialPortInfo::GetSerialPortTypes()
{
  return Types;
}

std::wstring const *SerialPortInfo::GetFriendlySerialPortTypes()
{
  return FriendlyTypes;
}

int SerialPortInfo::GetNumberOfSerialPortTypes()
{
  int n = 0;
  while (!Types[n].empty())
  {
    ++n;
  }
  return n;
}
