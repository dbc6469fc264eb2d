// kvx::TCPSocket2 is the TCP transport on one connected socket with a
// polling receive: the port name is the peer's numeric IPv4 address, the
// port number its TCP port. Every send connects first when not connected; a
// receive that times out closes, so the next send reconnects.
//
//   kvx::TCPSocket2 *tcp = kvx::TCPSocket2::New();
//   tcp->SetPortName("192.168.0.40"); tcp->SetPortNumber(6363);
//   tcp->SetDeviceNameForErrorMessages("Barco SIM5");
//   int err = tcp->SendData(bytes, n);  if (!err) err = tcp->ReceiveData(64);
#ifndef kvxTCPSocket2_h
#define kvxTCPSocket2_h

#include "kvxTCPCommunication.h"

namespace kvx
{
class TCPSocket2 : public TCPCommunication
{
public:
  kvxTypeMacro(TCPSocket2, TCPCommunication);
  kvxNewMacro(TCPSocket2);

  // 0, the parameter check's code, or 104 after two failed connects.
  int Open() override;
  // 0, or 106 when the socket would not close.
  int Close() override;

protected:
  TCPSocket2() = default;
  ~TCPSocket2() override;

  int SendDataInternal(unsigned char const *bytes, int const &count) override;
  // What has arrived, at most `count` bytes, polling every step up to the
  // time-out; 105 (closing) when nothing came, 106 on a receive failure.
  int ReceiveDataInternal(int const &count) override;

  int m_Socket = -1;

private:
  kvxNoCopyMacro(TCPSocket2);
};
} // namespace kvx

#endif
