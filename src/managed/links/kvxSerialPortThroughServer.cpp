#include "kvxSerialPortThroughServer.h"

#include "kvxErrorHelper.h"
#include "kvxSetGet.h"

#include <algorithm>

namespace kvx
{
SerialPortThroughServer::~SerialPortThroughServer()
{
  m_Link.Close();
  // The link is gone with this object: nothing is left open.
  m_IsOpen = false;
}

char const *SerialPortThroughServer::GetParityLetter(std::string const &parity)
{
  if (parity == "Even")
  {
    return "E";
  }
  if (parity == "Odd")
  {
    return "O";
  }
  if (parity == "Space")
  {
    return "S";
  }
  if (parity == "Mark")
  {
    return "M";
  }
  return "N";
}

char const *SerialPortThroughServer::GetStopBitsText(float stopBits)
{
  if (stopBits == 1.5f)
  {
    return "1.5";
  }
  return stopBits == 2.0f ? "2" : "1";
}

int SerialPortThroughServer::Open()
{
  if (m_Opened && m_Link.IsOpen())
  {
    return KVX_SUCCESS;
  }
  if (m_Opened)
  {
    Close(); // the server went away or the receive thread ended
  }
  int const check = AreParametersSet();
  if (check != KVX_SUCCESS)
  {
    return check;
  }
  kvxMessageMacro(<< "The port name to open is: " << m_PortName);
  int const opened =
      m_Link.Open(TCPBaseFunctionalityAndUtil::SerialServer, m_PortName.c_str(), m_Baud,
                  m_NumDataBits, GetParityLetter(m_Parity), GetStopBitsText(m_StopBits),
                  m_InterCharGapMsec, m_TimeOutStepInMilliSeconds, nullptr, 0);
  if (opened != KVX_SUCCESS)
  {
    m_Opened = false;
    Close();
    return opened;
  }
  m_Opened = true;
  m_IsOpen = true;
  return KVX_SUCCESS;
}

int SerialPortThroughServer::Close()
{
  if (m_Opened)
  {
    m_Link.Close();
  }
  m_Opened = false;
  m_IsOpen = false;
  return KVX_SUCCESS;
}

int SerialPortThroughServer::SendDataInternal(unsigned char const *bytes, int const &count)
{
  int const opened = Open();
  if (opened != KVX_SUCCESS)
  {
    return opened;
  }
  int const sent = m_Link.SendData(reinterpret_cast<char const *>(bytes), count);
  if (sent != count)
  {
    Close();
    kvxErrorMacro(<< "Error in number of bytes sent through serial port server:");
    return GenerateErrorMessage(KVX_FAILED_TO_SEND_DATA,
                                "Error in number of bytes sent through serial port server:");
  }
  return KVX_SUCCESS;
}

int SerialPortThroughServer::ReceiveDataInternal(int const &count)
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
  m_NumBytesReceived = got;
  if (got <= 0)
  {
    m_NumBytesReceived = 0;
    kvxErrorMacro(<< "Didn't receive a response from the device (Timeout or closed):");
    return GenerateErrorMessage(KVX_NO_BYTES_RECEIVED,
                                "Didn't receive a response from the device (Timeout or closed):");
  }
  return KVX_SUCCESS;
}
} // namespace kvx
