// kvx::helmwire::TcpChannel is a LAN connection of the communication
// library: a non-blocking POSIX TCP socket to an IPv4 address and port.
// POSIX errors become the numbers the control library's recovery relies on:
// LastSocketError gives 10054 for a reset and 10061 for a refusal (the last
// failure stays until another one: a connect that works does not clear it,
// as the recovery reconnects several times in a row on its strength), a
// connect in progress is state 2009, and every other errno goes through one
// table to a transport state (StateForErrno).
//
//   auto channel = kvx::helmwire::TcpChannel::Create("127.0.0.2", "7142");
//   if (channel && channel->Connect(true) == 0) channel->Send(frame, length);
#ifndef kvxTcpChannel_h
#define kvxTcpChannel_h

#include "kvxHelmwire.h"
#include "kvxWireChannel.h"

#include <memory>
#include <netinet/in.h>

namespace kvx
{
namespace helmwire
{
class TcpChannel : public WireChannel
{
public:
  // Null when the address is no dotted IPv4 address or the port no number
  // from 1 to 65535.
  static std::unique_ptr<TcpChannel> Create(char const *address, char const *port);
  ~TcpChannel() override;

  int Connect(bool wait) override;
  int PollConnect() override;
  int Disconnect() override;
  bool Active() const override { return m_Socket >= 0; }
  int Send(std::uint8_t const *bytes, int length) override;
  void CancelConnect() override;

  // The transport state of an errno of connect, send or receive.
  static int StateForErrno(int error);
  // The socket error number LastSocketError reports for an errno.
  static int SocketErrorForErrno(int error);

  // How long a connect with wait set may take before it counts as timed out.
  static constexpr int ConnectWaitMs = 5000;

protected:
  int ReadAvailable() override;

private:
  TcpChannel() = default;
  int Fail(int error);
  void CloseSocket();

  sockaddr_in m_Peer{};
  int m_Socket = -1;
  bool m_Connected = false;
  int m_State = StateNoDevice;
};
} // namespace helmwire
} // namespace kvx

#endif
