#include "kvxTCPSocket.h"

#include "kvxClock.h"
#include "kvxErrorHelper.h"
#include "kvxSocketUtil.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace kvx
{
TCPSocket::~TCPSocket()
{
  if (m_Socket >= 0)
  {
    ::close(m_Socket);
  }
}

int TCPSocket::Open()
{
  if (m_Socket >= 0)
  {
    return KVX_SUCCESS;
  }
  std::string error;
  m_Socket = sockets::ConnectTCP(m_Address, m_Port, error);
  if (m_Socket < 0)
  {
    kvxErrorMacro(<< error);
    m_Socket = sockets::ConnectTCP(m_Address, m_Port, error);
  }
  if (m_Socket < 0)
  {
    Close();
    char text[512];
    std::snprintf(text, sizeof text, "Could not connect to IP address %s on port %d with error: %s",
                  m_Address.c_str(), m_Port, error.c_str());
    kvxErrorMacro(<< text);
    return ErrorHelper::ErrorWithCustomMessage(KVX_COULD_NOT_CONNECT_TO_SOCKET, text);
  }
  return KVX_SUCCESS;
}

int TCPSocket::Close()
{
  if (m_Socket >= 0)
  {
    sockets::ShutdownAndClose(m_Socket);
    m_Socket = -1;
  }
  return KVX_SUCCESS;
}

int TCPSocket::SendData(unsigned char *bytes, int count)
{
  int const opened = Open();
  if (opened != KVX_SUCCESS)
  {
    return opened;
  }
  std::string error;
  if (sockets::SendAll(m_Socket, bytes, count, error) < 0)
  {
    kvxMessageMacro(<< "Error in sending command: " << error);
    // The connection is broken: connect anew and try once more.
    Close();
    int const reopened = Open();
    if (reopened != KVX_SUCCESS)
    {
      return reopened;
    }
    if (sockets::SendAll(m_Socket, bytes, count, error) < 0)
    {
      kvxErrorMacro(<< "Error in sending command: " << error);
      Close();
      char text[512];
      std::snprintf(text, sizeof text,
                    "Could not send command to IP address %s on port %d with error: %s",
                    m_Address.c_str(), m_Port, error.c_str());
      return ErrorHelper::ErrorWithCustomMessage(KVX_SOCKET_ERROR_IN_COMMAND, text);
    }
  }
  return KVX_SUCCESS;
}

int TCPSocket::NoResponse()
{
  char text[512];
  std::snprintf(text, sizeof text, "Did not recieve response to IP address %s on port %d.",
                m_Address.c_str(), m_Port);
  kvxErrorMacro(<< text);
  Close();
  return ErrorHelper::ErrorWithCustomMessage(KVX_NO_RESPONSE_ON_SOCKET, text);
}

int TCPSocket::ReadData(unsigned char *buffer, int count)
{
  return ReadData(buffer, count, nullptr);
}

int TCPSocket::ReadData(unsigned char *buffer, int count, int *received)
{
  if (received)
  {
    *received = 0;
  }
  if (!buffer || count <= 0)
  {
    return NoResponse();
  }
  int const tries = std::max(1, m_WaitTime / m_PollStep);
  std::vector<unsigned char> scratch(static_cast<size_t>(count));
  for (int attempt = 0; attempt < tries; ++attempt)
  {
    // Without a connection, or with one that broke while waiting, no answer
    // can come.
    if (m_Socket < 0)
    {
      return NoResponse();
    }
    if (sockets::Available(m_Socket) > 0)
    {
      ssize_t const n = ::recv(m_Socket, scratch.data(), scratch.size(), 0);
      if (n <= 0)
      {
        return NoResponse();
      }
      // The projector answers with ACK (6) or its reply marker (29).
      if (scratch[0] == 6 || scratch[0] == 29)
      {
        std::memcpy(buffer, scratch.data(), static_cast<size_t>(n));
        if (received)
        {
          *received = static_cast<int>(n);
        }
        return KVX_SUCCESS;
      }
    }
    if (attempt + 1 < tries)
    {
      Clock::SleepFor(m_PollStep);
    }
  }
  return NoResponse();
}

void TCPSocket::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
}
} // namespace kvx
