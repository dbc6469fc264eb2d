// kvx::TCPSocket3 is the TCP transport that carries its bytes through a raw
// server link: a background thread receives everything the peer sends into
// a 2048-byte queue, and a receive takes what has arrived (at most count - 1
// bytes, so part of an answer may come first). When the link's thread ends
// (the peer closed), the next operation connects anew.
//
//   kvx::TCPSocket3 *tcp = kvx::TCPSocket3::New();
//   tcp->SetPortName("192.168.0.40"); tcp->SetPortNumber(4001);
//   tcp->SetDeviceNameForErrorMessages("Sanyo EF60");
//   int err = tcp->SendData(bytes, n);  if (!err) err = tcp->ReceiveData(64);
#ifndef kvxTCPSocket3_h
#define kvxTCPSocket3_h

#include "kvxManagedCommunicationForTCPOrSerialServer.h"
#include "kvxTCPCommunication.h"

namespace kvx
{
class TCPSocket3 : public TCPCommunication
{
public:
  kvxTypeMacro(TCPSocket3, TCPCommunication);
  kvxNewMacro(TCPSocket3);

  // 0, the parameter check's code or the link's (136). An inter-character
  // gap of 0 or less becomes 50 ms.
  int Open() override;
  int Close() override;
  // Waits for one peer on the port number instead of connecting out; 1 when
  // one connected, else 0.
  int OpenTCPServer();

  ManagedCommunicationForTCPOrSerialServer *GetLink() { return &m_Link; }

protected:
  TCPSocket3() : m_Link(TCPBaseFunctionalityAndUtil::RawTCP) {}
  ~TCPSocket3() override;

  int SendDataInternal(unsigned char const *bytes, int const &count) override;
  int ReceiveDataInternal(int const &count) override;

  ManagedCommunicationForTCPOrSerialServer m_Link;
  bool m_Opened = false;

private:
  kvxNoCopyMacro(TCPSocket3);
};
} // namespace kvx

#endif
