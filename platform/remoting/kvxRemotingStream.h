// Stands in for the stream under the .NET Remoting TCP channel: one TCP
// connection whose connect, writes and reads are bounded in time, every wait
// polling through kvx::Clock (so tests with a kvx::FakeClock run a time-out
// in no real time). The socket connector of the remote displays uses it too.
//
//   kvx::remoting::Stream stream;
//   std::string error;
//   if (stream.Connect("10.0.0.5", 8765, 5000, error) && stream.Write(bytes, n, 5000, error))
//     stream.Read(answer, 4, 5000, error);
#ifndef kvxRemotingStream_h
#define kvxRemotingStream_h

#include <cstddef>
#include <string>

namespace kvx
{
namespace remoting
{
class Stream
{
public:
  Stream() = default;
  // Takes over a connected socket (a server's accepted connection).
  explicit Stream(int fd) : m_Socket(fd) {}
  ~Stream() { Close(); }
  Stream(Stream const &) = delete;
  Stream &operator=(Stream const &) = delete;

  // Connects to a numeric IPv4 address within `timeOut` ms; false with the
  // reason (a host name is refused without any traffic).
  bool Connect(std::string const &address, int port, int timeOut, std::string &error);
  // Sends every byte; false with the reason, also when the peer took no
  // byte for `timeOut` ms.
  bool Write(void const *bytes, size_t count, int timeOut, std::string &error);
  // Reads exactly `count` bytes; false with the reason when the peer closed,
  // failed, or sent nothing for `timeOut` ms.
  bool Read(void *bytes, size_t count, int timeOut, std::string &error);
  bool IsOpen() const { return m_Socket >= 0; }
  int GetSocket() const { return m_Socket; }
  void Close();

  // Poll step of every wait (ms).
  static constexpr int PollStep = 1;

private:
  int m_Socket = -1;
};
} // namespace remoting
} // namespace kvx

#endif
