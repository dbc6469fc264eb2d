#include "kvxTCPBaseFunctionalityAndUtil.h"

#include "kvxClock.h"
#include "kvxErrorHelper.h"
#include "kvxServerLinkUtil.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace kvx
{
namespace
{
void CopyReply(char *const reply, char const *text)
{
  if (reply)
  {
    std::snprintf(reply, TCPBaseFunctionalityAndUtil::ReplySize, "%s", text);
  }
}

int ReplyError(int code, char *const reply, std::string const &text)
{
  CopyReply(reply, text.c_str());
  logger::log(text.c_str());
  return ErrorHelper::ErrorWithCustomMessage(code, text.c_str());
}
} // namespace

TCPBaseFunctionalityAndUtil::TCPBaseFunctionalityAndUtil(int kind) : m_CommType(kind)
{
  TCPInit(kind);
}

TCPBaseFunctionalityAndUtil::~TCPBaseFunctionalityAndUtil()
{
  CloseConnection();
}

int TCPBaseFunctionalityAndUtil::CheckForServer(char *folder, char *name, int port)
{
  return kvx::CheckForServer(folder, name, port);
}

bool TCPBaseFunctionalityAndUtil::Connect(char const *address, int port, std::string &error)
{
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<uint16_t>(port));
  // Peers are named by numeric IPv4 addresses only.
  if (!address || ::inet_pton(AF_INET, address, &peer.sin_addr) != 1 || port <= 0 || port > 65535)
  {
    error = std::string("No connection could be made: '") + (address ? address : "") +
            "' is not a numeric IPv4 address and port";
    return false;
  }
  int const fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
  {
    error = std::strerror(errno);
    return false;
  }
  if (::connect(fd, reinterpret_cast<sockaddr *>(&peer), sizeof peer) != 0)
  {
    error = std::strerror(errno);
    ::close(fd);
    return false;
  }
  int const on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  m_Socket = fd;
  return true;
}

bool TCPBaseFunctionalityAndUtil::SendAll(char const *data, int count, std::string &error)
{
  if (m_Socket < 0)
  {
    error = "not connected";
    return false;
  }
  int sent = 0;
  while (sent < count)
  {
    ssize_t const n =
        ::send(m_Socket, data + sent, static_cast<size_t>(count - sent), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR)
    {
      continue;
    }
    if (n <= 0)
    {
      error = std::strerror(errno);
      return false;
    }
    sent += static_cast<int>(n);
  }
  return true;
}

int TCPBaseFunctionalityAndUtil::Available() const
{
  int available = 0;
  if (m_Socket < 0 || ::ioctl(m_Socket, FIONREAD, &available) != 0)
  {
    return 0;
  }
  return available;
}

void TCPBaseFunctionalityAndUtil::PeerClosed()
{
  // A receive thread leaves the socket to Close, which stops it first.
  if (m_CommType == CameraServer && m_Socket >= 0)
  {
    ::close(m_Socket);
    m_Socket = -1;
  }
}

void TCPBaseFunctionalityAndUtil::CloseConnection()
{
  m_Open = false;
  {
    std::lock_guard<std::mutex> lock(m_Sync);
    m_MessageReceived = true; // a waiting reader wakes
  }
  m_Changed.notify_all();
  if (m_Socket >= 0)
  {
    // Wakes the receive thread out of its blocking read.
    ::shutdown(m_Socket, SHUT_RDWR);
  }
  if (m_ReceiveThread.joinable())
  {
    m_ReceiveThread.join();
  }
  if (m_Socket >= 0)
  {
    ::close(m_Socket);
    m_Socket = -1;
  }
}

void TCPBaseFunctionalityAndUtil::StartReceiveThread()
{
  if (m_ReceiveThread.joinable())
  {
    m_ReceiveThread.join(); // an earlier thread that already ended
  }
  {
    std::lock_guard<std::mutex> lock(m_Sync);
    m_QueueLength = m_QueueTake = m_QueuePut = 0;
    m_MessageReceived = false;
  }
  m_ReceiveThread = std::thread([this] { AsyncReceiveServer(); });
}

bool TCPBaseFunctionalityAndUtil::ReceiveFromServer()
{
  return ReceiveFromServer(0, 0);
}

bool TCPBaseFunctionalityAndUtil::ReceiveFromServer(int pollTime, int timeOut)
{
  m_RXLength = 0;
  if (m_Socket < 0)
  {
    return false;
  }
  if (pollTime > 0 && timeOut > 0)
  {
    int waited = 0;
    while (Available() < 4)
    {
      if (waited >= timeOut)
      {
        return false;
      }
      Clock::SleepFor(pollTime);
      waited += pollTime;
    }
  }
  // The length field is looked at, not taken: a bad one stays on the stream.
  char digits[5] = {};
  ssize_t const peeked = ::recv(m_Socket, digits, 4, MSG_PEEK | MSG_WAITALL);
  if (peeked < 4)
  {
    PeerClosed();
    return false;
  }
  unsigned length = 0;
  if (std::sscanf(digits, "%4x", &length) != 1 || length < 1 || length > MaximumFrame)
  {
    logger::log("In Module kvxTCPBaseFunctionalityAndUtil, in member method: "
                "TCPBaseFunctionalityAndUtil::receive \r\nInvalid length field in received "
                "message");
    return false;
  }
  ssize_t const got = ::recv(m_Socket, m_Buffer, length, MSG_WAITALL);
  if (got != static_cast<ssize_t>(length))
  {
    PeerClosed();
    return false;
  }
  std::memcpy(m_RXMessage, m_Buffer, length);
  m_RXMessage[length] = '\0';
  m_RXLength = static_cast<int>(length);
  return true;
}

bool TCPBaseFunctionalityAndUtil::ReceiveFromPeer()
{
  // A burst ends after `looks` silent looks of `lookTime` ms each.
  int const looks = m_CheckTime > 0 ? m_InterCharGapMsec / m_CheckTime : 1;
  int const lookTime = m_CheckTime > 0 ? m_CheckTime : m_InterCharGapMsec;
  int const room = QueueSize - 1;
  int held = 0;
  while (m_Open && held < room)
  {
    ssize_t const n = ::recv(m_Socket, m_Buffer + held, static_cast<size_t>(room - held), 0);
    if (n < 0 && errno == EINTR)
    {
      continue;
    }
    if (n <= 0)
    {
      return false; // the peer closed, or the link was shut down
    }
    held += static_cast<int>(n);
    bool more = false;
    for (int look = 0; look < looks && held < room; ++look)
    {
      Clock::SleepFor(lookTime);
      if (Available() > 0)
      {
        more = true;
        break;
      }
    }
    if (!more)
    {
      break;
    }
  }
  if (!m_Open)
  {
    return false;
  }
  std::memcpy(m_RXMessage, m_Buffer, static_cast<size_t>(held));
  m_RXMessage[held] = '\0';
  m_RXLength = held;
  return true;
}

void TCPBaseFunctionalityAndUtil::QueueBytes(unsigned char const *bytes, int count)
{
  std::unique_lock<std::mutex> lock(m_Sync);
  for (int i = 0; i < count; ++i)
  {
    if (m_QueueLength >= QueueSize)
    {
      // Full: hold the data back until a reader makes room, dropping it only
      // when the link closes.
      m_MessageReceived = true;
      m_Changed.notify_all();
      while (m_QueueLength >= QueueSize && m_Open)
      {
        Clock::WaitFor(m_Changed, lock, 1000,
                       [this] { return m_QueueLength < QueueSize || !m_Open; });
      }
      if (!m_Open)
      {
        return;
      }
    }
    m_QueueBuffer[m_QueuePut] = bytes[i];
    m_QueuePut = (m_QueuePut + 1) % QueueSize;
    ++m_QueueLength;
  }
}

void TCPBaseFunctionalityAndUtil::AsyncReceiveServer()
{
  for (;;)
  {
    bool const serial = m_CommType == SerialServer;
    if (!(serial ? ReceiveFromServer() : ReceiveFromPeer()))
    {
      break;
    }
    int start = 0;
    unsigned expected = 0;
    if (serial)
    {
      // The first three comma-ended fields: length, kind, checksum.
      std::vector<std::string> fields;
      int at = 0;
      while (fields.size() < 3)
      {
        char const *comma = static_cast<char const *>(
            std::memchr(m_RXMessage + at, ',', static_cast<size_t>(m_RXLength - at)));
        if (!comma)
        {
          break;
        }
        int const end = static_cast<int>(comma - m_RXMessage);
        fields.emplace_back(m_RXMessage + at, static_cast<size_t>(end - at));
        at = end + 1;
      }
      if (fields.size() < 3 || fields[1] != "DATA")
      {
        std::string const text = std::string("Error message from the server:\r\n") +
                                 (m_RXLength > 5 ? m_RXMessage + 5 : "");
        logger::log(text.c_str());
        continue;
      }
      if (std::sscanf(fields[2].c_str(), "%2x", &expected) != 1)
      {
        logger::log("Thread ended in kvxTCPBaseFunctionalityAndUtil, in member "
                    "TCPBaseFunctionalityAndUtil::Async_Receive_Server\r\nInvalid checksum "
                    "received inside DATA command");
        break;
      }
      start = at;
    }
    unsigned sum = 0;
    for (int i = start; i < m_RXLength; ++i)
    {
      sum += reinterpret_cast<unsigned char const *>(m_RXMessage)[i];
    }
    QueueBytes(reinterpret_cast<unsigned char const *>(m_RXMessage) + start, m_RXLength - start);
    {
      std::lock_guard<std::mutex> lock(m_Sync);
      m_MessageReceived = true;
    }
    m_Changed.notify_all();
    if (serial && sum % 256 != expected)
    {
      logger::log("In kvxTCPBaseFunctionalityAndUtil, in member:"
                  "TCPBaseFunctionalityAndUtil::Async_Receive_Server \r\nChecksum error:");
    }
  }
  m_Open = false;
  {
    std::lock_guard<std::mutex> lock(m_Sync);
    m_MessageReceived = true;
  }
  m_Changed.notify_all();
}

int TCPBaseFunctionalityAndUtil::SendAndWait(char *command, int length, char *const reply)
{
  CopyReply(reply, "");
  char const *text = command ? command : "";
  int const count = length == 0 ? static_cast<int>(std::strlen(text)) : length;
  char header[16];
  std::snprintf(header, sizeof header, "%04X,", count + 5);
  std::string frame = header;
  frame.append(text, static_cast<size_t>(count));
  std::string const shown(text, static_cast<size_t>(count));

  if (m_Socket < 0)
  {
    return ReplyError(
        KVX_CONNECTION_CLOSED, reply,
        "No TCP/IP Connection to a server, the server is not active.\r\nIn "
        "kvxTCPBaseFunctionalityAndUtil, TCPBaseFunctionalityAndUtil::SendAndWait\r\n, "
        "Command to send was:," +
            shown);
  }
  std::string error;
  if (!SendAll(frame.data(), static_cast<int>(frame.size()), error))
  {
    return ReplyError(KVX_SOCKET_ERROR_IN_COMMAND, reply,
                      "In Module kvxTCPBaseFunctionalityAndUtil, in member "
                      "methodTCPBaseFunctionalityAndUtil::SendAndWait\r\nTCP/IP Connection failed "
                      "with error:\r\n " +
                          error);
  }
  if (!ReceiveFromServer(m_CheckTime, m_TimeOut))
  {
    return ReplyError(
        KVX_COMMAND_TIMEOUT, reply,
        "Timeout waiting for camera server response in "
        "kvxTCPBaseFunctionalityAndUtil, TCPBaseFunctionalityAndUtil::SendAndWait\r\n, "
        "Command sent was:," +
            shown);
  }

  // The payload after the digits and comma: "code,text".
  char const *payload = m_RXLength > 5 ? m_RXMessage + 5 : "";
  size_t const payloadLength = std::strlen(payload);
  int code = 0;
  char const *replyText = payloadLength > 8 ? payload + 8 : "";
  char const *comma =
      static_cast<char const *>(std::memchr(payload, ',', std::min<size_t>(8, payloadLength)));
  if (comma)
  {
    std::string const field(payload, static_cast<size_t>(comma - payload));
    if (std::sscanf(field.c_str(), "%i", &code) != 1)
    {
      return KVX_SOCKET_BAD_RESPONSE;
    }
    code %= 32768;
    replyText = comma + 1;
  }
  CopyReply(reply, replyText);
  if (code == 0)
  {
    return KVX_SUCCESS;
  }
  if (replyText[0] != '\0')
  {
    char cut[ReplySize];
    std::snprintf(cut, sizeof cut, "%s", replyText);
    return ErrorHelper::ErrorWithCustomMessage(code, cut);
  }
  return code;
}

int TCPBaseFunctionalityAndUtil::SendNoWait(char *command, int length)
{
  char const *text = command ? command : "";
  int const count = length == 0 ? static_cast<int>(std::strlen(text)) : length;
  char header[16];
  std::snprintf(header, sizeof header, "%04X,", count + 5);
  std::string frame = header;
  frame.append(text, static_cast<size_t>(count));
  std::string error;
  SendAll(frame.data(), static_cast<int>(frame.size()), error);
  return KVX_SUCCESS;
}
} // namespace kvx
