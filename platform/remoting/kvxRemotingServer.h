// The serving side of the stand-in for .NET Remoting, for the display
// program's stand-in: listens on one TCP port, serves every connection on a
// thread of its own and hands each call to the handler. A connection whose
// first byte does not begin a call goes to the second handler (another
// protocol on the same port). Its reads and writes block on the socket and
// never wait on kvx::Clock, so a test's fake clock sees none of them; Stop()
// ends every connection.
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
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvx
{
namespace remoting
{
// One accepted connection with blocking, unbounded reads and writes.
class Connection
{
public:
  explicit Connection(int fd) : m_Socket(fd) {}
  // False when the peer closed or the connection was ended.
  bool Read(void *bytes, size_t count);
  bool Write(void const *bytes, size_t count);
  int GetSocket() const { return m_Socket; }

private:
  int m_Socket;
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
  // Stops accepting, ends every open connection and waits for their threads.
  void Stop();

private:
  void Accept();
  void Serve(int fd);
  void ServeCalls(Connection &connection);

  CallHandler m_Calls;
  OtherProtocolHandler m_Other;
  int m_Listener = -1;
  int m_Wake[2] = {-1, -1};
  int m_Port = 0;
  std::atomic<bool> m_Stopping{false};
  std::thread m_Acceptor;
  std::mutex m_Mutex;
  std::vector<int> m_Open;
  std::vector<std::thread> m_Workers;
};
} // namespace remoting
} // namespace kvx

#endif
