// Devices played by the driver tests: a peer on the master side of a
// pseudo-terminal (a serial device) or on a loopback TCP port (a network
// projector). A handler takes the complete commands off the front of what
// arrived and returns the answer. The peer runs only inside Pump, which the
// test installs as the fake clock's sleep hook, so every wait of the driver
// lets the device answer and nothing depends on real timing.
//
// Shared by the driver tests of every library.
//
//   kvx::testing::PtyDevicePeer device(handler);
//   clock->SetSleepHook([&](int64_t) { device.Pump(); });
#ifndef kvxScriptedDevicePeer_h
#define kvxScriptedDevicePeer_h

#include <arpa/inet.h>
#include <chrono>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace kvx
{
namespace testing
{
class ScriptedDevicePeer
{
public:
  // Takes what it understands off the front of `pending`; returns the answer.
  using Handler = std::function<std::string(std::string &pending)>;

  explicit ScriptedDevicePeer(Handler handler) : m_Handler(std::move(handler)) {}
  virtual ~ScriptedDevicePeer() = default;
  ScriptedDevicePeer(ScriptedDevicePeer const &) = delete;
  ScriptedDevicePeer &operator=(ScriptedDevicePeer const &) = delete;

  void SetHandler(Handler handler) { m_Handler = std::move(handler); }
  // Everything the driver sent so far.
  std::string const &Received() const { return m_Received; }
  void ClearReceived() { m_Received.clear(); }
  // Bytes the device sends on its own after `pumps` more pumps.
  void SendLater(std::string const &bytes, int pumps) { m_Later.push_back({bytes, pumps}); }
  // While silent, commands are read but never answered.
  void SetSilent(bool silent) { m_Silent = silent; }

  void Pump()
  {
    Accept();
    ReadAvailable(IdleWait());
    if (!m_Pending.empty() && !m_Silent)
    {
      std::string answer = m_Handler ? m_Handler(m_Pending) : std::string();
      // A command still on its way through the terminal layer: wait for the
      // rest of it (bounded), then answer.
      for (int i = 0; i < 50 && answer.empty() && !m_Pending.empty(); ++i)
      {
        if (!ReadAvailable(2))
        {
          break;
        }
        answer = m_Handler ? m_Handler(m_Pending) : std::string();
      }
      Deliver(answer);
    }
    else if (m_Silent)
    {
      m_Pending.clear();
    }
    for (auto it = m_Later.begin(); it != m_Later.end();)
    {
      if (it->Pumps-- <= 0)
      {
        Deliver(it->Bytes);
        it = m_Later.erase(it);
      }
      else
      {
        ++it;
      }
    }
  }

protected:
  // The descriptor the device reads and writes (-1 when none).
  virtual int Descriptor() const = 0;
  virtual void Accept() {}
  // Real milliseconds a pump waits for bytes still on their way.
  virtual int IdleWait() const { return 0; }
  // Bytes the driver's side could read now (-1: it needs no waiting for).
  virtual int DriverQueued() const { return -1; }

  // Reads what waits, polling up to `ms` real milliseconds when nothing does.
  bool ReadAvailable(int ms)
  {
    int const fd = Descriptor();
    if (fd < 0)
    {
      return false;
    }
    bool any = false;
    for (;;)
    {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, any ? 0 : ms) <= 0 || !(p.revents & POLLIN))
      {
        return any;
      }
      char buffer[4096];
      ssize_t const n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0)
      {
        return any;
      }
      m_Pending.append(buffer, static_cast<size_t>(n));
      m_Received.append(buffer, static_cast<size_t>(n));
      any = true;
    }
  }
  void Deliver(std::string const &bytes)
  {
    if (bytes.empty() || Descriptor() < 0)
    {
      return;
    }
    int const before = DriverQueued();
    if (::write(Descriptor(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        before < 0)
    {
      return;
    }
    // The terminal layer hands the bytes over asynchronously.
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (DriverQueued() < before + int(bytes.size()) && std::chrono::steady_clock::now() < end)
    {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  }

  Handler m_Handler;
  std::string m_Pending;
  std::string m_Received;
  struct Later
  {
    std::string Bytes;
    int Pumps;
  };
  std::deque<Later> m_Later;
  bool m_Silent = false;
};

// A serial device on a pseudo-terminal; the driver opens SlavePath().
class PtyDevicePeer : public ScriptedDevicePeer
{
public:
  explicit PtyDevicePeer(Handler handler = {}) : ScriptedDevicePeer(std::move(handler))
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
  ~PtyDevicePeer() override
  {
    for (int fd : {m_Master, m_Slave})
    {
      if (fd >= 0)
      {
        ::close(fd);
      }
    }
  }
  bool IsValid() const { return m_Master >= 0 && m_Slave >= 0; }
  std::string const &SlavePath() const { return m_SlavePath; }

protected:
  int Descriptor() const override { return m_Master; }
  // The terminal layer hands bytes over asynchronously.
  int IdleWait() const override { return 1; }
  int DriverQueued() const override
  {
    int queued = 0;
    ::ioctl(m_Slave, FIONREAD, &queued);
    return queued;
  }

private:
  int m_Master = -1;
  int m_Slave = -1; // kept open, so the terminal stays up between the driver's opens
  std::string m_SlavePath;
};

// A network device on a free loopback port (one connection at a time).
class LoopbackDevicePeer : public ScriptedDevicePeer
{
public:
  explicit LoopbackDevicePeer(Handler handler = {}) : ScriptedDevicePeer(std::move(handler))
  {
    m_Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(m_Listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::listen(m_Listener, 8);
    ::getsockname(m_Listener, reinterpret_cast<sockaddr *>(&address), &length);
    m_Port = ntohs(address.sin_port);
  }
  ~LoopbackDevicePeer() override
  {
    if (m_Connection >= 0)
    {
      ::close(m_Connection);
    }
    ::close(m_Listener);
  }
  int GetPort() const { return m_Port; }
  int GetConnectionCount() const { return m_Connections; }
  // Sent on every new connection before anything else (a login prompt).
  void SetGreeting(std::string const &greeting) { m_Greeting = greeting; }

protected:
  int Descriptor() const override { return m_Connection; }
  void Accept() override
  {
    for (;;)
    {
      int const client = ::accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (client < 0)
      {
        break;
      }
      if (m_Connection >= 0)
      {
        ::close(m_Connection);
      }
      m_Connection = client;
      m_Pending.clear();
      ++m_Connections;
      Deliver(m_Greeting);
    }
  }

private:
  int m_Listener = -1;
  int m_Port = 0;
  int m_Connection = -1;
  int m_Connections = 0;
  std::string m_Greeting;
};
} // namespace testing
} // namespace kvx

#endif
