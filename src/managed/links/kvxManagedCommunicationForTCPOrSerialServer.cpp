#include "kvxManagedCommunicationForTCPOrSerialServer.h"

#include "kvxClock.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorHelper.h"
#include "kvxLog.h"
#include "kvxServerLinkUtil.h"

#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace kvx
{
int ManagedCommunicationForTCPOrSerialServer::Open(int kind, char const *portName, int baud,
                                                   int dataBits, char const *parity,
                                                   char const *stopBits, int gap, int pollTime,
                                                   char const *address, int port)
{
  m_InterCharGapMsec = gap;
  m_CommType = kind;
  m_CheckTime = pollTime;
  std::string const name = portName ? portName : "";

  if (kind == SerialServer && !address)
  {
    int const started = kvx::CheckForServer(DirectoryInitializer::GetBinaryDirectoryName(),
                                            "SerialPortsServer", GetSerialServerPort());
    if (started != KVX_SUCCESS)
    {
      return started;
    }
  }

  std::string failure;
  std::string socketFailure;
  bool connected = false;
  if (m_Socket >= 0)
  {
    failure = "Illegal Open to already open port";
  }
  else if (!Connect(address ? address : "127.0.0.1", port ? port : GetSerialServerPort(),
                    socketFailure))
  {
    // socketFailure holds the platform's text
  }
  else
  {
    connected = true;
    if (kind == SerialServer)
    {
      if (name.size() < 4 || name.size() > 7)
      {
        failure = "Invalid Port Name";
      }
      else
      {
        std::snprintf(m_PortName, sizeof m_PortName, "%s", name.c_str());
        char body[256];
        std::snprintf(body, sizeof body, ",OPEN,%s,%d,%d,%s,%s,%d", m_PortName, baud, dataBits,
                      parity ? parity : "", stopBits ? stopBits : "", gap);
        char frame[272];
        std::snprintf(frame, sizeof frame, "%04X%s", static_cast<unsigned>(std::strlen(body) + 4),
                      body);
        if (!SendAll(frame, static_cast<int>(std::strlen(frame)), socketFailure))
        {
          // socketFailure holds the platform's text
        }
        else if (!ReceiveFromServer(20, 60000))
        {
          failure = "Open " + name +
                    " failed for unknown reason, as server closed the TCP/IP connection or timed "
                    "out:\r\n";
        }
        else
        {
          char first[BufferSize] = {};
          char second[BufferSize] = {};
          if (std::sscanf(m_RXMessage, "%[^,],%[^,],", first, second) != 2 ||
              std::strcmp(second, "OPENED") != 0)
          {
            failure = "Open " + name + " failed with error:\r\n" +
                      (m_RXLength > 5 ? m_RXMessage + 5 : "");
          }
        }
      }
    }
  }

  if (!failure.empty() || !socketFailure.empty())
  {
    if (connected)
    {
      ::close(m_Socket);
      m_Socket = -1;
    }
    char text[2048];
    if (!failure.empty())
    {
      std::snprintf(text, sizeof text,
                    "In Module kvxManagedCommunicationForTCPOrSerialServer, in member method: "
                    "ManagedCommunicationForTCPOrSerialServer::Open for %s \r\n%s",
                    name.c_str(), failure.c_str());
    }
    else
    {
      std::snprintf(text, sizeof text,
                    "In Module kvxManagedCommunicationForTCPOrSerialServer, in member method "
                    "ManagedCommunicationForTCPOrSerialServer::Open \r\nTCP/IP Connection to %s "
                    "failed with error:\r\n %s",
                    name.c_str(), socketFailure.c_str());
    }
    logger::log(text);
    return ErrorHelper::ErrorWithCustomMessage(KVX_COULD_NOT_OPEN_SERIAL_PORT, text);
  }
  m_Open = true;
  StartReceiveThread();
  return KVX_SUCCESS;
}

int ManagedCommunicationForTCPOrSerialServer::OpenTCPServer(int gap, int pollTime, int port)
{
  m_InterCharGapMsec = gap;
  m_CommType = RawTCP;
  m_CheckTime = pollTime;
  int const listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = htons(static_cast<uint16_t>(port));
  int accepted = -1;
  if (listener >= 0 && m_Socket < 0 &&
      ::bind(listener, reinterpret_cast<sockaddr *>(&local), sizeof local) == 0 &&
      ::listen(listener, 1) == 0)
  {
    accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  }
  if (listener >= 0)
  {
    ::close(listener);
  }
  if (accepted < 0)
  {
    OutputWindowConsoleMessage(
        "Server socket is already in use\r\nIn module kvxManagedCommunicationForTCPOrSerialServer,"
        "\r\nIn method ManagedCommunicationForTCPOrSerialServer::OpenTCPServer\r\n ");
    return 0;
  }
  m_Socket = accepted;
  OutputWindowConsoleMessage("TCP/IP Server Opened new client connection");
  m_Open = true;
  StartReceiveThread();
  return 1;
}

int ManagedCommunicationForTCPOrSerialServer::Close()
{
  CloseConnection();
  return KVX_SUCCESS;
}

int ManagedCommunicationForTCPOrSerialServer::ReadDataWaiting()
{
  if (!m_Open)
  {
    return 0;
  }
  std::lock_guard<std::mutex> lock(m_Sync);
  return m_QueueLength;
}

int ManagedCommunicationForTCPOrSerialServer::ReadData(char *buffer, int limit, int timeOut)
{
  if (!buffer || limit <= 0)
  {
    return 0;
  }
  std::unique_lock<std::mutex> lock(m_Sync);
  auto const ready = [this] { return m_MessageReceived; };
  if (timeOut == 0)
  {
    m_Changed.wait(lock, ready);
  }
  else if (!Clock::WaitFor(m_Changed, lock, timeOut, ready))
  {
    return 0;
  }
  if (!m_Open)
  {
    return 0;
  }
  int moved = 0;
  while (moved < limit - 1 && m_QueueLength > 0)
  {
    buffer[moved++] = static_cast<char>(m_QueueBuffer[m_QueueTake]);
    m_QueueTake = (m_QueueTake + 1) % QueueSize;
    --m_QueueLength;
  }
  buffer[moved] = '\0';
  if (m_QueueLength == 0 && m_Open)
  {
    m_MessageReceived = false;
  }
  lock.unlock();
  m_Changed.notify_all(); // a receive thread waiting for room goes on
  return moved;
}

int ManagedCommunicationForTCPOrSerialServer::SendData(char const *data, int count)
{
  if (data && count == 0)
  {
    count = static_cast<int>(std::strlen(data));
  }
  if (!m_Open || !data || count < 1 || count > 65535)
  {
    return 0;
  }
  std::string frame;
  if (m_CommType == SerialServer)
  {
    if (count > MaximumSerialPayload)
    {
      logger::log("In Module kvxManagedCommunicationForTCPOrSerialServer in "
                  "ManagedCommunicationForTCPOrSerialServer::SendData,\r\nData too long for one "
                  "frame of the serial port server\r\n");
      return 0;
    }
    unsigned sum = 0;
    for (int i = 0; i < count; ++i)
    {
      sum += static_cast<unsigned char>(data[i]);
    }
    char header[32];
    std::snprintf(header, sizeof header, "%04X,DATA,00,%02X,", static_cast<unsigned>(count + 16),
                  sum % 256);
    frame = header;
    frame.append(data, static_cast<size_t>(count));
  }
  else
  {
    frame.assign(data, static_cast<size_t>(count));
  }
  std::string error;
  if (!SendAll(frame.data(), static_cast<int>(frame.size()), error))
  {
    char text[512];
    std::snprintf(text, sizeof text,
                  "In Module kvxManagedCommunicationForTCPOrSerialServer in "
                  "ManagedCommunicationForTCPOrSerialServer::SendData,\r\nTCP Socket exception "
                  "Send on behalf of %s\r\n",
                  m_PortName);
    logger::log(text);
    return 0;
  }
  return count;
}

void ManagedCommunicationForTCPOrSerialServer::SendData(int delay, char const *data, int count)
{
  SendData(data, count);
  Clock::SleepFor(delay);
}
} // namespace kvx
