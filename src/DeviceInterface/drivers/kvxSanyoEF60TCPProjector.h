// kvx::SanyoEF60TCPProjector drives a Sanyo EF60 over the LAN. One TCP
// connection carries the password login the projector asks for when it
// opens, the ASCII commands of the serial EF60 (lamp, contrast, per-colour
// contrast) and the framed byte protocol of the colour engine shared with
// the Barco SIM5 (DynaColor white balance, CLO light output, input white
// balance). The transport connects on its first send.
//
//   auto *ef60 = kvx::SanyoEF60TCPProjector::New();
//   int err = ef60->InitializeProjector(address, factory);  // factory("TCPPort")
//   if (!err) err = ef60->SetOverallContrast(32);           // "CF CONT 032\r"
#ifndef kvxSanyoEF60TCPProjector_h
#define kvxSanyoEF60TCPProjector_h

#include "kvxFramedProjectorProtocol.h"
#include "kvxSanyoEF60Projector.h"

namespace kvx
{
class SanyoEF60TCPProjector : public SanyoEF60Projector, public FramedProjectorProtocol
{
public:
  kvxTypeMacro(SanyoEF60TCPProjector, SanyoEF60Projector);
  kvxNewMacro(SanyoEF60TCPProjector);

  static char const PasswordQuery[];
  static char const HelloQuery[];

  bool CanUseCommunicationClasses() override { return true; }
  void GetName(wchar_t *const name) override;
  using SanyoEF60Projector::InitializeProjector;
  // The transport for "TCPPort" on "BarcoTCPPortNumber" (10000 unless set),
  // the login, then the lamp switched on when off; 201 when it stays off.
  int InitializeProjector(char *address, CommunicationBase *(*factory)(std::string)) override;
  int ShutterProjector() override { return KVX_NOT_IMPLEMENTED; }
  int UnShutterProjector() override { return KVX_NOT_IMPLEMENTED; }
  int SelectVideoInput(int) override { return KVX_SUCCESS; }
  int GetOverallBrightness(int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetOverallBrightness(int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetOverallBrightnessRange(int &, int &) override { return KVX_NOT_IMPLEMENTED; }
  // The greeting must be exactly PasswordQuery, the answer to the password
  // ("SanyoEF60TCP_Password", empty unless set) begin with HelloQuery; else -1.
  virtual int AuthenticateProjector();

  CommunicationBase *GetCommunication() const { return m_Communication; }
  int GetTCPPortNumber() const { return m_TCPPortNumber; }

protected:
  SanyoEF60TCPProjector();
  ~SanyoEF60TCPProjector() override;

  // Sends `length` bytes, pauses 100 ms, receives once (at most
  // RECEIVE_BUFFER_SIZE bytes) into `reply`.
  int SendAndReceiveData(char const *data, int length, char *reply, int &replyLength, int);
  // The ASCII commands travel unframed over the connection.
  int Exchange(char const *command, int length, unsigned long waitMs, char *reply) override;
  int ExchangeFrame(std::string const &frame) override;
  std::string FramedPeerAddress() const override { return m_Address; }

  int m_TCPPortNumber = 10000;
  CommunicationBase *m_Communication = nullptr;

private:
  kvxNoCopyMacro(SanyoEF60TCPProjector);
};
} // namespace kvx

#endif
