// kvx::projsim::NetLibSimulatorServer serves one simulated kvxNetLib projector
// (kvx::projsim::NetLibProjector) on a TCP port: every request line gets
// its reply line. One thread polls the listener and at most MaxPeers
// connections; a peer that sends an over-long line or stays idle for
// IdleMs is dropped. Silent, it reads requests and answers none (for the
// controls' time-outs).
//
//   kvx::projsim::NetLibSimulatorServer server(kvx::projsim::NetLibProjector("F3"));
//   server.Start("127.0.0.1", 0);   // any free port: server.Port()
//   server.With([](kvx::projsim::NetLibProjector &p) { p.PowerOn = true; });
#ifndef kvxNetLibSimulatorServer_h
#define kvxNetLibSimulatorServer_h

#include "kvxNetLibProjector.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace kvx
{
namespace projsim
{
class NetLibSimulatorServer
{
public:
  static constexpr int MaxPeers = 8;
  static constexpr int IdleMs = 60000;

  explicit NetLibSimulatorServer(NetLibProjector projector);
  ~NetLibSimulatorServer();

  // Listens on `address`:`port` (0: any free port); false with `error` set.
  bool Start(std::string const &address, int port, std::string *error = nullptr);
  void Stop();
  int Port() const { return m_Port; }

  // Runs `body` on the projector under the server's lock.
  template <class Body> auto With(Body body)
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    return body(m_Projector);
  }
  void SetSilent(bool silent) { m_Silent = silent; }
  // Drops every open connection (a projector that restarted); returns once
  // they are closed.
  void DropPeers();

private:
  void Run();

  NetLibProjector m_Projector;
  std::mutex m_Lock;
  int m_Listener = -1;
  int m_Wake[2] = {-1, -1};
  int m_Port = 0;
  std::atomic<bool> m_Silent{false};
  std::atomic<bool> m_Drop{false};
  std::atomic<bool> m_Quit{false};
  std::thread m_Thread;

  NetLibSimulatorServer(NetLibSimulatorServer const &) = delete;
  NetLibSimulatorServer &operator=(NetLibSimulatorServer const &) = delete;
};
} // namespace projsim
} // namespace kvx

#endif
