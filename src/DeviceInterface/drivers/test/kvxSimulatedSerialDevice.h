// A projector played on the master side of a pseudo-terminal, for the driver
// tests. The driver opens the slave by its path; the device is installed as
// the fake clock's sleep hook, so at every wait of the driver (the send's
// pause, the receive's polls) it takes what the driver wrote, lets the
// handler consume what it understands and answers. A non-blocking read of
// the master sees every byte the slave's write has returned from, and an
// answer is in the slave's queue before the hook returns, so nothing depends
// on real time.
//
//   kvx::testing::SimulatedSerialDevice device([](std::string &in) {
//     return kvx::testing::TakeLine(in) == "~qP\r" ? "ON\r" : ""; });
//   device.Attach(*clock);
#ifndef kvxSimulatedSerialDevice_h
#define kvxSimulatedSerialDevice_h

#include "kvxFakeClock.h"

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <map>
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
// The first line of `pending` up to and including its CR, removed from it
// ("" when no CR has come yet).
inline std::string TakeLine(std::string &pending)
{
  std::string::size_type const cr = pending.find('\r');
  if (cr == std::string::npos)
  {
    return "";
  }
  std::string line = pending.substr(0, cr + 1);
  pending.erase(0, cr + 1);
  return line;
}

// A handler that answers every complete line from `replies` (read when the
// line comes, so a test may change them), or with `otherwise(line)`.
inline std::function<std::string(std::string &)>
ScriptedLines(std::map<std::string, std::string> const &replies,
              std::function<std::string(std::string const &line)> otherwise)
{
  return [&replies, otherwise](std::string &pending)
  {
    std::string answer;
    for (std::string line = TakeLine(pending); !line.empty(); line = TakeLine(pending))
    {
      auto const found = replies.find(line);
      answer += found != replies.end() ? found->second : otherwise(line);
    }
    return answer;
  };
}

class SimulatedSerialDevice
{
public:
  // Sees the bytes not yet consumed, removes what it handled, returns the
  // answer ("" for none).
  using Handler = std::function<std::string(std::string &pending)>;

  explicit SimulatedSerialDevice(Handler handler = {}) : m_Handler(std::move(handler))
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
  ~SimulatedSerialDevice()
  {
    if (m_Clock)
    {
      m_Clock->SetSleepHook({});
    }
    if (m_Master >= 0)
    {
      ::close(m_Master);
    }
    if (m_Slave >= 0)
    {
      ::close(m_Slave);
    }
  }
  SimulatedSerialDevice(SimulatedSerialDevice const &) = delete;
  SimulatedSerialDevice &operator=(SimulatedSerialDevice const &) = delete;

  bool IsValid() const { return m_Master >= 0 && m_Slave >= 0; }
  std::string const &SlavePath() const { return m_SlavePath; }
  // The path as a writable text, the form the drivers take a port name in.
  char *PortName() { return m_SlavePath.data(); }

  void SetHandler(Handler handler) { m_Handler = std::move(handler); }
  void Attach(FakeClock &clock)
  {
    m_Clock = &clock;
    clock.SetSleepHook([this](int64_t) { Serve(); });
  }

  // Takes what the driver wrote and answers through the handler.
  void Serve()
  {
    char buffer[4096];
    for (;;)
    {
      ssize_t const n = ::read(m_Master, buffer, sizeof buffer);
      if (n <= 0)
      {
        break;
      }
      m_Pending.append(buffer, static_cast<size_t>(n));
      m_Received.append(buffer, static_cast<size_t>(n));
    }
    if (m_Pending.empty() || !m_Handler)
    {
      return;
    }
    std::string const answer = m_Handler(m_Pending);
    if (!answer.empty())
    {
      Send(answer);
    }
  }
  // The device sends on its own; returns once the bytes are in the slave's queue.
  bool Send(std::string const &bytes)
  {
    int const before = Queued();
    if (::write(m_Master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    {
      return false;
    }
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Queued() < before + static_cast<int>(bytes.size()))
    {
      if (std::chrono::steady_clock::now() > end)
      {
        return false;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }

  // Everything the driver wrote so far (also what the handler consumed).
  std::string Received()
  {
    Serve();
    return m_Received;
  }
  void ClearReceived() { m_Received.clear(); }

private:
  int Queued() const
  {
    int queued = 0;
    ::ioctl(m_Slave, FIONREAD, &queued);
    return queued;
  }

  Handler m_Handler;
  FakeClock *m_Clock = nullptr;
  int m_Master = -1;
  int m_Slave = -1;
  std::string m_SlavePath;
  std::string m_Pending;
  std::string m_Received;
};
} // namespace testing
} // namespace kvx

#endif
