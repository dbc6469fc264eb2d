#include "kvxTCPSocket2.h"

#include "kvxClock.h"
#include "kvxErrorHelper.h"
#include "kvxSocketUtil.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace kvx
{
TCPSocket2::~TCPSocket2()
{
  if (m_Socket >= 0)
  {
    ::close(m_Socket);
  }
}

int TCPSocket2::Open()
{
  if (m_Socket >= 0)
  {
    return KVX_SUCCESS;
  }
  int const check = AreParametersSet();
  if (check != KVX_SUCCESS)
  {
    return check;
  }
  std::string error;
  m_Socket = sockets::ConnectTCP(m_PortName, m_PortNumber, error);
  if (m_Socket < 0)
  {
    kvxErrorMacro(<< error);
    Clock::SleepFor(50);
    m_Socket = sockets::ConnectTCP(m_PortName, m_PortNumber, error);
  }
  if (m_Socket < 0)
  {
    Close();
    kvxErrorMacro(<< "Error in Opening Connection: " << error);
    return GenerateErrorMessage(KVX_COULD_NOT_CONNECT_TO_SOCKET,
                                "Error in Opening Connection: " + error);
  }
  m_IsOpen = true;
  return KVX_SUCCESS;
}

int TCPSocket2::Close()
{
  m_IsOpen = false;
  if (m_Socket < 0)
  {
    return KVX_SUCCESS;
  }
  bool const closed = sockets::ShutdownAndClose(m_Socket);
  m_Socket = -1;
  if (!closed)
  {
    std::string const text = std::string("Error in Closing Socket: ") + std::strerror(errno);
    kvxErrorMacro(<< text);
    return GenerateErrorMessage(KVX_SOCKET_ERROR_IN_COMMAND, text);
  }
  return KVX_SUCCESS;
}

int TCPSocket2::SendDataInternal(unsigned char const *bytes, int const &count)
{
  int const opened = Open();
  if (opened != KVX_SUCCESS)
  {
    return opened;
  }
  std::string error;
  int sent = sockets::SendAll(m_Socket, bytes, count, error);
  if (sent < 0)
  {
    kvxMessageMacro(<< "Error in sending command: " << error);
    // The connection is broken: connect anew and send once more.
    Close();
    int const reopened = Open();
    if (reopened != KVX_SUCCESS)
    {
      return reopened;
    }
    sent = sockets::SendAll(m_Socket, bytes, count, error);
    if (sent < 0)
    {
      Close();
      kvxErrorMacro(<< "Error in Sending Command: " << error);
      return GenerateErrorMessage(KVX_SOCKET_ERROR_IN_COMMAND,
                                  "Error in Sending Command: " + error);
    }
  }
  if (sent != count)
  {
    Close();
    char text[512];
    std::snprintf(text, sizeof text,
                  "Did not succeed in sending the correct number of bytes to the device %s (sent "
                  "%d, expected to send %d).",
                  m_PortName.c_str(), sent, count);
    kvxErrorMacro(<< text);
    return GenerateErrorMessage(KVX_SOCKET_ERROR_IN_COMMAND, text);
  }
  return KVX_SUCCESS;
}

int TCPSocket2::ReceiveDataInternal(int const &count)
{
  if (m_Socket < 0)
  {
    kvxErrorMacro(<< "Null connection!");
    kvxErrorMacro(<< "Lost Communication to network port.");
    return GenerateErrorMessage(KVX_SOCKET_ERROR_IN_COMMAND, "Lost Communication to network port.");
  }
  if (m_ReceivedBufferSize < count)
  {
    ResizeReceivedBuffer(count);
  }
  int const step = std::max(m_TimeOutStepInMilliSeconds, 1);
  int const tries = std::max(1, m_TimeOutInMilliSeconds / step);
  for (int attempt = 0; attempt < tries; ++attempt)
  {
    if (sockets::Available(m_Socket) > 0)
    {
      ssize_t const n =
          ::recv(m_Socket, m_ReceivedBuffer, static_cast<size_t>(std::max(count, 0)), 0);
      if (n <= 0)
      {
        std::string const text = std::string("Error in receiving communication: ") +
                                 (n < 0 ? std::strerror(errno) : "connection closed");
        Close();
        kvxErrorMacro(<< text);
        return GenerateErrorMessage(KVX_SOCKET_ERROR_IN_COMMAND, text);
      }
      m_NumBytesReceived = static_cast<int>(n);
      return KVX_SUCCESS;
    }
    if (attempt + 1 < tries)
    {
      Clock::SleepFor(step);
    }
  }
  char text[512];
  std::snprintf(text, sizeof text,
                "Did not receive any bytes from device %s even after waiting for %0.3f seconds.",
                m_PortName.c_str(), m_TimeOutInMilliSeconds / 1000.0);
  Close();
  kvxErrorMacro(<< text);
  return GenerateErrorMessage(KVX_NO_RESPONSE_ON_SOCKET, text);
}
} // namespace kvx
