#include "kvxTCPSocket3.h"

#include "kvxErrorHelper.h"
#include "kvxSetGet.h"

#include <algorithm>

namespace kvx
{
TCPSocket3::~TCPSocket3()
{
  m_Link.Close();
  m_IsOpen = false;
}

int TCPSocket3::Open()
{
  if (m_Opened && m_Link.IsOpen())
  {
    return KVX_SUCCESS;
  }
  if (m_Opened)
  {
    Close(); // the peer went away
  }
  int const check = AreParametersSet();
  if (check != KVX_SUCCESS)
  {
    return check;
  }
  if (m_InterCharGapMsec <= 0)
  {
    m_InterCharGapMsec = 50;
  }
  int const opened = m_Link.Open(TCPBaseFunctionalityAndUtil::RawTCP, nullptr, 0, 0, nullptr,
                                 nullptr, m_InterCharGapMsec, m_TimeOutStepInMilliSeconds,
                                 m_PortName.c_str(), m_PortNumber);
  if (opened != KVX_SUCCESS)
  {
    Close();
    return opened;
  }
  m_Opened = true;
  m_IsOpen = true;
  return KVX_SUCCESS;
}

int TCPSocket3::Close()
{
  if (m_Opened)
  {
    m_Link.Close();
  }
  m_Opened = false;
  m_IsOpen = false;
  return KVX_SUCCESS;
}

int TCPSocket3::OpenTCPServer()
{
  m_Opened =
      m_Link.OpenTCPServer(m_InterCharGapMsec, m_TimeOutStepInMilliSeconds, m_PortNumber) == 1;
  m_IsOpen = m_Opened;
  return m_Opened ? 1 : 0;
}

int TCPSocket3::SendDataInternal(unsigned char const *bytes, int const &count)
{
  int const opened = Open();
  if (opened != KVX_SUCCESS)
  {
    return opened;
  }
  if (m_Link.SendData(reinterpret_cast<char const *>(bytes), count) != count)
  {
    Close();
    kvxErrorMacro(<< "Error in number of bytes sent across TCP/IP:");
    return GenerateErrorMessage(KVX_SOCKET_ERROR_IN_COMMAND,
                                "Error in number of bytes sent across TCP/IP:");
  }
  return KVX_SUCCESS;
}

int TCPSocket3::ReceiveDataInternal(int const &count)
{
  int const opened = Open();
  if (opened != KVX_SUCCESS)
  {
    return opened;
  }
  if (m_ReceivedBufferSize < count)
  {
    ResizeReceivedBuffer(count);
  }
  int const got = m_Link.ReadData(reinterpret_cast<char *>(m_ReceivedBuffer),
                                  std::min(count, m_ReceivedBufferSize), m_TimeOutInMilliSeconds);
  m_NumBytesReceived = std::max(got, 0);
  if (got <= 0)
  {
    kvxErrorMacro(<< "Didn't receive a response from the device (Timeout or port closed):");
    return GenerateErrorMessage(
        KVX_NO_RESPONSE_ON_SOCKET,
        "Didn't receive a response from the device (Timeout or port closed):");
  }
  return KVX_SUCCESS;
}
} // namespace kvx
