// kvx::TCPCommunication is the abstract TCP transport: a byte transport whose
// port name is the peer's numeric IPv4 address and which adds the TCP port
// number. Its implementations (the managed sockets) connect on Open and on a
// send when not connected.
//
//   tcp->SetPortName("192.168.0.20"); tcp->SetPortNumber(6363);
#ifndef kvxTCPCommunication_h
#define kvxTCPCommunication_h

#include "kvxCommunicationBase.h"

namespace kvx
{
class TCPCommunication : public CommunicationBase
{
public:
  kvxTypeMacro(TCPCommunication, CommunicationBase);

  void SetPortNumber(int const &port) { m_PortNumber = port; }
  int GetPortNumber() const { return m_PortNumber; }

  // A port number below 0 gives 149; then the base's check.
  int AreParametersSet() override;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  TCPCommunication() = default;
  ~TCPCommunication() override = default;

  int m_PortNumber = -1;

private:
  kvxNoCopyMacro(TCPCommunication);
};
} // namespace kvx

#endif
