// kvx::TCPSocket is a small TCP client for projectors that answer with an
// acknowledgement byte: ReadData accepts only an answer that starts with 6
// or 29 and drops any other. Every send connects first when not connected;
// a receive that gets no accepted answer closes, so the next send reconnects.
//
//   kvx::TCPSocket *socket = kvx::TCPSocket::New();
//   socket->SetAddress("192.168.0.30");            // numeric IPv4; port 23 unless set
//   int err = socket->SendData(command, n);
//   if (!err) err = socket->ReadData(answer, sizeof answer);
#ifndef kvxTCPSocket_h
#define kvxTCPSocket_h

#include "kvxObject.h"

#include <string>

namespace kvx
{
class TCPSocket : public Object
{
public:
  kvxTypeMacro(TCPSocket, Object);
  kvxNewMacro(TCPSocket);

  void SetPort(int const &port) { m_Port = port; }
  int GetPort() const { return m_Port; }
  void SetAddress(std::string const &address) { m_Address = address; }
  std::string GetAddress() const { return m_Address; }
  void SetWaitTime(int const &ms) { m_WaitTime = ms; }
  int GetWaitTime() const { return m_WaitTime; }

  // 0, or 104 after two failed connects.
  int Open();
  // Always 0.
  int Close();
  // 0, the connect's code, or 106 after a send failed twice.
  int SendData(unsigned char *bytes, int count);
  // 0 with an accepted answer of at most `count` bytes in `buffer`; 105
  // (closing the connection) when none came within the wait time.
  int ReadData(unsigned char *buffer, int count);
  // The same; `received` (when given) gets the accepted answer's length.
  int ReadData(unsigned char *buffer, int count, int *received);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  TCPSocket() = default;
  ~TCPSocket() override;

  int NoResponse();

  int m_Port = 23;
  std::string m_Address;
  int m_WaitTime = 1000;
  int m_PollStep = 10;
  int m_Socket = -1;

private:
  kvxNoCopyMacro(TCPSocket);
};
} // namespace kvx

#endif
