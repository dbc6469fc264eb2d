#include "kvxTcpToSerialBoxSerialPort.h"

#include "kvxClassInitializer.h"
#include "kvxErrorCode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

namespace kvx
{
namespace
{
// Drivers are set up on several threads at once; the class-wide lists are
// loaded, built and released under this lock.
std::recursive_mutex &ClassMutex()
{
  static std::recursive_mutex mutex;
  return mutex;
}

int const FirstTCPPort = 2001;
int const LastTCPPort = 2081;

void BuildNames(std::vector<std::wstring> &names, int boxes, int portsPerBox)
{
  names.clear();
  for (int b = 0; b < boxes; ++b)
  {
    for (int p = 0; p < portsPerBox; ++p)
    {
      names.push_back(std::wstring{static_cast<wchar_t>(L'A' + p), static_cast<wchar_t>(L'0' + b)});
    }
  }
  names.emplace_back();
}
} // namespace

std::vector<std::string> TcpToSerialBoxSerialPort::m_DNSAddresses;
bool TcpToSerialBoxSerialPort::m_DNSAddressesLoaded = false;
int TcpToSerialBoxSerialPort::m_NumDNSAddresses = 0;
int TcpToSerialBoxSerialPort::m_NumPortsPerTcpToSerialBox = 8;
std::vector<std::wstring> TcpToSerialBoxSerialPort::m_SerialPortNames;
std::vector<std::wstring> TcpToSerialBoxSerialPort::m_FriendlySerialPortNames;
int TcpToSerialBoxSerialPort::m_NumInstances = 0;

TcpToSerialBoxSerialPort *TcpToSerialBoxSerialPort::New()
{
  return new (std::nothrow) TcpToSerialBoxSerialPort;
}

TcpToSerialBoxSerialPort::TcpToSerialBoxSerialPort()
{
  std::lock_guard<std::recursive_mutex> lock(ClassMutex());
  ++m_NumInstances;
  StaticClassInitialize();
}

TcpToSerialBoxSerialPort::~TcpToSerialBoxSerialPort()
{
  ReleaseCountedObject(m_TCPCommunication);
  std::lock_guard<std::recursive_mutex> lock(ClassMutex());
  // The box list lives while any instance does; the next one reads it anew.
  if (--m_NumInstances == 0)
  {
    ReleaseBoxList();
  }
}

void TcpToSerialBoxSerialPort::ReleaseBoxList()
{
  std::lock_guard<std::recursive_mutex> lock(ClassMutex());
  m_DNSAddresses.clear();
  m_NumDNSAddresses = 0;
  m_DNSAddressesLoaded = false;
}

void TcpToSerialBoxSerialPort::StaticClassInitialize()
{
  std::lock_guard<std::recursive_mutex> lock(ClassMutex());
  if (m_DNSAddressesLoaded)
  {
    return;
  }
  std::vector<std::string> addresses;
  ClassInitializer::Get("TcpToSerialBoxDNSAddresses", addresses);
  int ports = 8;
  ClassInitializer::Get("NumPortsPerTcpToSerialBox", ports, 8, 1, 100);
  m_NumPortsPerTcpToSerialBox = ports;
  m_DNSAddresses = addresses;
  m_NumDNSAddresses = static_cast<int>(addresses.size());
  // While the key is absent, every call reads the settings again.
  m_DNSAddressesLoaded = !addresses.empty();
}

void TcpToSerialBoxSerialPort::ResetNameLists()
{
  std::lock_guard<std::recursive_mutex> lock(ClassMutex());
  m_SerialPortNames.clear();
  m_FriendlySerialPortNames.clear();
}

int TcpToSerialBoxSerialPort::GetNumSerialPorts()
{
  std::lock_guard<std::recursive_mutex> lock(ClassMutex());
  StaticClassInitialize();
  int const count = m_NumDNSAddresses * m_NumPortsPerTcpToSerialBox;
  // Without a port alive nobody holds the list: the next question reads the
  // settings again.
  if (m_NumInstances == 0)
  {
    ReleaseBoxList();
  }
  return count;
}

std::wstring const *TcpToSerialBoxSerialPort::GetSerialPortNames()
{
  std::lock_guard<std::recursive_mutex> lock(ClassMutex());
  if (m_SerialPortNames.empty())
  {
    StaticClassInitialize();
    BuildNames(m_SerialPortNames, m_NumDNSAddresses, m_NumPortsPerTcpToSerialBox);
    if (m_NumInstances == 0)
    {
      ReleaseBoxList();
    }
  }
  return m_SerialPortNames.data();
}

std::wstring const *TcpToSerialBoxSerialPort::GetFriendlySerialPortNames()
{
  std::lock_guard<std::recursive_mutex> lock(ClassMutex());
  if (m_FriendlySerialPortNames.empty())
  {
    StaticClassInitialize();
    BuildNames(m_FriendlySerialPortNames, m_NumDNSAddresses, m_NumPortsPerTcpToSerialBox);
    if (m_NumInstances == 0)
    {
      ReleaseBoxList();
    }
  }
  return m_FriendlySerialPortNames.data();
}

int TcpToSerialBoxSerialPort::AreParametersSet()
{
  char text[256];
  if (m_TCPAddress.empty())
  {
    std::snprintf(text, sizeof text, "Unkown DNS Address: %s", m_TCPAddress.c_str());
    return GenerateErrorMessage(KVX_INVALID_PARAMETERS, text);
  }
  if (m_TCPPortNumber < FirstTCPPort || m_TCPPortNumber > LastTCPPort)
  {
    std::snprintf(text, sizeof text, "Invalid COM Port: %s", m_PortName.c_str());
    return GenerateErrorMessage(KVX_INVALID_PARAMETERS, text);
  }
  if (!m_TCPCommunication)
  {
    return GenerateErrorMessage(KVX_INVALID_PARAMETERS,
                                "No TCP Communication Method has been chosen.");
  }
  return Superclass::AreParametersSet();
}

int TcpToSerialBoxSerialPort::Open()
{
  if (m_IsOpen)
  {
    return KVX_SUCCESS;
  }
  // Letter L serves TCP port 2001 + 10 x (L - 'A').
  unsigned char const letter = m_PortName.empty() ? 0 : static_cast<unsigned char>(m_PortName[0]);
  m_TCPPortNumber = 10 * letter + 1351;
  m_TCPAddress.clear();
  if (m_PortName.size() >= 2)
  {
    std::lock_guard<std::recursive_mutex> lock(ClassMutex());
    StaticClassInitialize();
    int const box = m_PortName[1] - '0';
    if (box >= 0 && box < m_NumDNSAddresses)
    {
      m_TCPAddress = m_DNSAddresses[box];
    }
  }
  m_ConnectionSpecifierForErrorMessages = m_TCPAddress + ":" + m_PortName;

  int const check = AreParametersSet();
  if (check != KVX_SUCCESS)
  {
    return check;
  }
  m_TCPCommunication->SetPortName(m_TCPAddress);
  m_TCPCommunication->SetPortNumber(m_TCPPortNumber);
  m_TCPCommunication->SetConnectionSpecifierForErrorMessages(m_ConnectionSpecifierForErrorMessages);
  m_TCPCommunication->SetDeviceNameForErrorMessages(m_DeviceNameForErrorMessages);
  int const opened = m_TCPCommunication->Open();
  if (opened != KVX_SUCCESS)
  {
    return opened;
  }
  m_IsOpen = true;
  return KVX_SUCCESS;
}

int TcpToSerialBoxSerialPort::Close()
{
  m_IsOpen = false;
  return m_TCPCommunication ? m_TCPCommunication->Close() : KVX_SUCCESS;
}

int TcpToSerialBoxSerialPort::SendDataInternal(unsigned char const *bytes, int const &count)
{
  if (!m_TCPCommunication)
  {
    return GenerateErrorMessage(KVX_INVALID_PARAMETERS,
                                "No TCP Communication Method has been chosen.");
  }
  return m_TCPCommunication->SendData(bytes, count);
}

int TcpToSerialBoxSerialPort::ReceiveDataInternal(int const &count)
{
  if (!m_TCPCommunication)
  {
    return GenerateErrorMessage(KVX_INVALID_PARAMETERS,
                                "No TCP Communication Method has been chosen.");
  }
  int const received = m_TCPCommunication->ReceiveData(count);
  if (received != KVX_SUCCESS)
  {
    return received;
  }
  int const got = m_TCPCommunication->GetNumBytesReceived();
  int const needed = std::max(count, got);
  if (m_ReceivedBufferSize < needed)
  {
    ResizeReceivedBuffer(needed);
  }
  std::memcpy(m_ReceivedBuffer, m_TCPCommunication->GetReceivedBuffer(), static_cast<size_t>(got));
  m_NumBytesReceived = got;
  return KVX_SUCCESS;
}

void TcpToSerialBoxSerialPort::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "TCPPort: " << m_TCPPortNumber << "\n";
  os << indent << "TCPAddress: " << m_TCPAddress << "\n";
}
} // namespace kvx
