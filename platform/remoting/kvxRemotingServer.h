// The serving side of the stand-in for .NET Remoting, for the display
// program's stand-in: listens on one TCP port, serves every connection on a
// thread of its own and hands each call to the handler. At most
// GetMaxConnections() connections are served at once (setting
// "RemotingMaxConnections", default 64); further ones wait in the listen queue
// until one ends, and the first that waits is logged. A finished connection's
// thread is joined as it ends. A frame longer than the protocol allows closes
// the connection, and a frame's buffer grows only as its bytes arrive. A connection whose
// first byte does not begin a call goes to the second handler (another
// protocol on the same port). Its reads and writes wait on the socket, each
// at most GetIdleTimeout() (4 s) for a byte to come or room to send: a client
// that sends nothing, stops half-way or does not read its answer is closed,
// so idle clients cannot hold every slot. The waits never use kvx::Clock, so
// a test's fake clock sees none of them; Stop() ends every connection.
//
//   kvx::remoting::Server server(
//       [](kvx::remoting::Server::Call &call) { call.Results.AddText("1.0"); return true; });
//   std::string error;
//   server.Listen("127.0.0.1", 0, error);   // port 0: a free one, see GetPort()
#ifndef kvxRemotingServer_h
#define kvxRemotingServer_h

#include "kvxRemotingMessage.h"

#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvx
{
namespace remoting
{
// One accepted connection; each read and write waits at most `timeoutMs`
// (-1: without end) for the peer.
class Connection
{
public:
  explicit Connection(int fd, int timeoutMs = -1) : m_Socket(fd), m_TimeoutMs(timeoutMs) {}
  // False when the peer closed, stayed silent past the time-out or the
  // connection was ended.
  bool Read(void *bytes, size_t count);
  // Appends `count` bytes, the buffer growing only as they arrive, so a
  // length that no data follows costs no memory.
  bool ReadAppend(std::vector<uint8_t> &bytes, size_t count);
  bool ReadAppend(std::string &bytes, size_t count);
  bool Write(void const *bytes, size_t count);
  int GetSocket() const { return m_Socket; }

private:
  // Waits for `events`; false when the time-out passed first.
  bool Wait(short events) const;

  int m_Socket;
  int m_TimeoutMs;
};

class Server
{
public:
  struct Call
  {
    std::string Object;
    std::string Method;
    Message Arguments;
    Message Results;
    // Set with a false return: the caller receives it as the remote fault.
    std::string Fault;
  };
  using CallHandler = std::function<bool(Call &call)>;
  // The connection and the first byte, already read.
  using OtherProtocolHandler = std::function<void(Connection &connection, uint8_t first)>;

  explicit Server(CallHandler calls, OtherProtocolHandler other = {});
  ~Server();
  Server(Server const &) = delete;
  Server &operator=(Server const &) = delete;

  // Binds a numeric IPv4 address (port 0: a free port) and starts serving.
  bool Listen(std::string const &address, int port, std::string &error);
  int GetPort() const { return m_Port; }
  // Connections served at once (at least 1); set before Listen.
  void SetMaxConnections(int count);
  int GetMaxConnections() const { return m_MaxConnections; }
  // How long a read or write of a connection waits for its peer
  // (milliseconds, at least 1); set before Listen.
  void SetIdleTimeout(int ms) { m_IdleTimeoutMs = ms < 1 ? 1 : ms; }
  int GetIdleTimeout() const { return m_IdleTimeoutMs; }
  // Stops accepting, ends every open connection and waits for their threads.
  void Stop();

private:
  struct Worker
  {
    std::thread Thread;
    int Socket = -1;
    bool Done = false;
  };
  void Accept();
  void Serve(Worker *worker);
  void ServeCalls(Connection &connection);
  // Joins the threads of the connections that ended; the number still open.
  size_t JoinFinished();

  CallHandler m_Calls;
  OtherProtocolHandler m_Other;
  int m_Listener = -1;
  int m_Wake[2] = {-1, -1};
  int m_Port = 0;
  std::atomic<bool> m_Stopping{false};
  std::thread m_Acceptor;
  int m_MaxConnections = 64;
  int m_IdleTimeoutMs = 4000;
  std::mutex m_Mutex;
  std::list<Worker> m_Workers;
};
} // namespace remoting
} // namespace kvx

#endif
