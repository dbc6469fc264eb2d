// The client side of the stand-in for .NET Remoting: a proxy of a remote
// object named by a "tcp://<address>:<port>/<object>" text. Making the proxy
// makes no connection; each Call connects, sends the call, reads the answer
// and closes, bounded by the time-out (5000 ms unless set; kvx::Clock).
//
//   kvx::remoting::Proxy display("tcp://10.0.0.5:8765/NetDisplay");
//   kvx::remoting::Message results;
//   std::string error;
//   if (!display.Call("GetVersion", {}, results, error)) ...
#ifndef kvxRemotingProxy_h
#define kvxRemotingProxy_h

#include "kvxRemotingMessage.h"

#include <string>

namespace kvx
{
namespace remoting
{
class Proxy
{
public:
  explicit Proxy(std::string const &uri);

  // False when the text is not "tcp://<address>:<port>/<object>".
  bool IsValid() const { return m_Valid; }
  std::string const &GetAddress() const { return m_Address; }
  int GetPort() const { return m_Port; }
  std::string const &GetObjectName() const { return m_Object; }
  void SetTimeOut(int ms) { m_TimeOut = ms; }

  // True with the results; false with the reason, which is the remote
  // object's own fault text when IsRemoteFault() (the call reached it).
  bool Call(std::string const &method, Message const &arguments, Message &results,
            std::string &error);
  bool IsRemoteFault() const { return m_RemoteFault; }

  static constexpr int DefaultTimeOut = 5000;

private:
  std::string m_Address;
  int m_Port = 0;
  std::string m_Object;
  bool m_Valid = false;
  bool m_RemoteFault = false;
  int m_TimeOut = DefaultTimeOut;
};
} // namespace remoting
} // namespace kvx

#endif
