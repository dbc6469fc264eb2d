#include "kvxDeprecatedSerialPort.h"

#include "kvxErrorCode.h"
#include "kvxLocalSerialPort.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace kvx
{
DeprecatedSerialPort *DeprecatedSerialPort::New()
{
  return new (std::nothrow) DeprecatedSerialPort;
}

DeprecatedSerialPort::DeprecatedSerialPort()
{
  m_Communication = LocalSerialPort::New();
  if (m_Communication)
  {
    m_Communication->SetTimeOutStepInMilliSeconds(ReceiveStepInMilliSeconds);
  }
}

DeprecatedSerialPort::~DeprecatedSerialPort()
{
  if (m_Communication)
  {
    m_Communication->Close();
    m_Communication->UnRegister();
    m_Communication = nullptr;
  }
}

void DeprecatedSerialPort::SetCommunication(SerialPortCommunication *const communication)
{
  SetCountedObject(m_Communication, communication);
}

std::string DeprecatedSerialPort::GetDeviceNameForErrorMessages() const
{
  return m_Communication ? m_Communication->GetDeviceNameForErrorMessages() : std::string();
}

int DeprecatedSerialPort::Open(char *portName, int baud, float stopBits, int dataBits,
                               std::string parity, std::string)
{
  if (!m_Communication || !portName)
  {
    return 0;
  }
  m_Communication->SetBaud(baud);
  m_Communication->SetStopBits(stopBits);
  m_Communication->SetParity(parity);
  m_Communication->SetNumDataBits(dataBits);
  m_Communication->SetPortName(portName);
  m_Communication->SetDeviceNameForErrorMessages(portName);
  return m_Communication->Open() == KVX_SUCCESS ? 1 : 0;
}

int DeprecatedSerialPort::Close()
{
  if (!m_Communication)
  {
    return 0;
  }
  return m_Communication->Close() == KVX_SUCCESS ? 1 : 0;
}

int DeprecatedSerialPort::ReadData(void *buffer, int size)
{
  if (!m_Communication || !buffer || size <= 0)
  {
    return 0;
  }
  int const n = std::min({m_NumBytesWaiting, size, m_Communication->GetNumBytesReceived()});
  if (n <= 0)
  {
    return 0;
  }
  std::memcpy(buffer, m_Communication->GetReceivedBuffer(), static_cast<size_t>(n));
  return n;
}

int DeprecatedSerialPort::SendData(unsigned long waitMs, char const *bytes, int count)
{
  if (!m_Communication || !bytes || count <= 0)
  {
    return 0;
  }
  // The caller's bytes are never handed to the transport itself.
  std::vector<unsigned char> const copy(bytes, bytes + count);
  int const result = m_Communication->SendDataAndWait(copy.data(), count, waitMs);
  return result == KVX_SUCCESS ? count : 0;
}

int DeprecatedSerialPort::SendData(unsigned long waitMs, char const *text)
{
  if (!text)
  {
    return 0;
  }
  return SendData(waitMs, text, static_cast<int>(std::strlen(text)));
}

int DeprecatedSerialPort::SendData(char const *bytes, int count)
{
  if (!m_Communication || !bytes || count <= 0)
  {
    return 0;
  }
  std::vector<unsigned char> const copy(bytes, bytes + count);
  return m_Communication->SendData(copy.data(), count) == KVX_SUCCESS ? count : 0;
}

int DeprecatedSerialPort::ReadDataWaiting()
{
  m_NumBytesWaiting = 0;
  if (!m_Communication)
  {
    return 0;
  }
  if (m_Communication->ReceiveData() != KVX_SUCCESS)
  {
    return 0;
  }
  m_NumBytesWaiting = m_Communication->GetNumBytesReceived();
  return m_NumBytesWaiting;
}

int DeprecatedSerialPort::IsOpened()
{
  return m_Communication ? m_Communication->IsOpen() : 0;
}
} // namespace kvx
