// Support for the transport tests:
//  - PtyPair: a pseudo-terminal whose slave a local serial port opens by its
//    path, with the test playing the device on the master.
//  - ScriptedTransport: a transport whose receives hand out scripted bytes or
//    codes and whose sends are recorded (or fail with a chosen code).
#ifndef kvxTransportTestSupport_h
#define kvxTransportTestSupport_h

#include "kvxCommunicationBase.h"
#include "kvxErrorCode.h"

#include <chrono>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kvx
{
namespace testing
{
class PtyPair
{
public:
  PtyPair()
  {
    char name[256] = "";
    if (::openpty(&m_Master, &m_Slave, name, nullptr, nullptr) == 0)
    {
      m_SlavePath = name;
      termios raw;
      ::tcgetattr(m_Slave, &raw);
      cfmakeraw(&raw);
      ::tcsetattr(m_Slave, TCSANOW, &raw);
      ::fcntl(m_Master, F_SETFL, ::fcntl(m_Master, F_GETFL) | O_NONBLOCK);
    }
  }
  ~PtyPair()
  {
    CloseMaster();
    if (m_Slave >= 0)
    {
      ::close(m_Slave);
    }
  }
  PtyPair(PtyPair const &) = delete;
  PtyPair &operator=(PtyPair const &) = delete;

  bool IsValid() const { return m_Master >= 0 && m_Slave >= 0; }
  std::string const &SlavePath() const { return m_SlavePath; }
  int SlaveDescriptor() const { return m_Slave; }

  // The device sends: the bytes are written to the master, and the call
  // returns once the slave's input queue holds `expectQueued` bytes (the
  // terminal layer hands them over asynchronously).
  bool DeviceSends(std::string const &bytes, int expectQueued)
  {
    if (::write(m_Master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    {
      return false;
    }
    return WaitForQueued(expectQueued);
  }
  bool WaitForQueued(int expected) const
  {
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end)
    {
      int queued = 0;
      ::ioctl(m_Slave, FIONREAD, &queued);
      if (queued == expected)
      {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // Everything the port wrote that has reached the master so far.
  std::string DeviceReceives(size_t expected)
  {
    std::string got;
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (got.size() < expected && std::chrono::steady_clock::now() < end)
    {
      char buffer[4096];
      ssize_t const n = ::read(m_Master, buffer, sizeof buffer);
      if (n > 0)
      {
        got.append(buffer, static_cast<size_t>(n));
      }
      else
      {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    return got;
  }
  void CloseMaster()
  {
    if (m_Master >= 0)
    {
      ::close(m_Master);
      m_Master = -1;
    }
  }

private:
  int m_Master = -1;
  int m_Slave = -1;
  std::string m_SlavePath;
};

class ScriptedTransport : public CommunicationBase
{
public:
  kvxTypeMacro(ScriptedTransport, CommunicationBase);
  kvxNewMacro(ScriptedTransport);

  // The next receive delivers `bytes` (at most the count asked for).
  void QueueReceive(std::string const &bytes) { m_Receives.push_back({bytes, KVX_SUCCESS}); }
  // The next receive fails with `code`.
  void QueueFailure(int code) { m_Receives.push_back({"", code}); }
  void SetSendResult(int code) { m_SendResult = code; }
  std::string const &GetSent() const { return m_Sent; }
  std::vector<int> const &GetReceiveCounts() const { return m_ReceiveCounts; }

  int Open() override
  {
    m_IsOpen = true;
    return KVX_SUCCESS;
  }
  int Close() override
  {
    m_IsOpen = false;
    return KVX_SUCCESS;
  }
  using CommunicationBase::GenerateErrorMessage;
  using CommunicationBase::ResizeReceivedBuffer;

protected:
  ScriptedTransport() = default;

  int SendDataInternal(unsigned char const *bytes, int const &count) override
  {
    if (m_SendResult == KVX_SUCCESS)
    {
      m_Sent.append(reinterpret_cast<char const *>(bytes), static_cast<size_t>(count));
    }
    return m_SendResult;
  }
  int ReceiveDataInternal(int const &count) override
  {
    m_ReceiveCounts.push_back(count);
    if (m_ReceivedBufferSize < count)
    {
      ResizeReceivedBuffer(count);
    }
    if (m_Receives.empty())
    {
      return KVX_WAITED_TOO_LONG;
    }
    Receive const next = m_Receives.front();
    m_Receives.pop_front();
    if (next.Code != KVX_SUCCESS)
    {
      // A failing receive may have scribbled over the buffer.
      std::memset(m_ReceivedBuffer, 0xEE, static_cast<size_t>(m_ReceivedBufferSize));
      m_NumBytesReceived = 0;
      return next.Code;
    }
    size_t const n = std::min(next.Bytes.size(), static_cast<size_t>(count));
    std::memcpy(m_ReceivedBuffer, next.Bytes.data(), n);
    m_NumBytesReceived = static_cast<int>(n);
    return KVX_SUCCESS;
  }

private:
  struct Receive
  {
    std::string Bytes;
    int Code;
  };
  std::deque<Receive> m_Receives;
  std::string m_Sent;
  int m_SendResult = KVX_SUCCESS;
  std::vector<int> m_ReceiveCounts;
};

inline std::string ReceivedText(CommunicationBase const &transport)
{
  return std::string(reinterpret_cast<char const *>(transport.GetReceivedBuffer()),
                     static_cast<size_t>(transport.GetNumBytesReceived()));
}
} // namespace testing
} // namespace kvx

#endif
