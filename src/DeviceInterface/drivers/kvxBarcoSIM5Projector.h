// kvx::BarcoSIM5Projector drives a Barco SIM5 projector over TCP. Every
// command is one escaped frame with a checksum (FE, address, command, data,
// checksum, FF); the projector answers with a fixed acknowledgement and then
// an answer frame. The contrast light output (CLO) serves as the overall
// contrast, the white point of the DynaColor table as the per-colour contrast.
// Each command opens the transport, exchanges its frame and closes it again.
//
//   kvx::BarcoSIM5Projector *barco = kvx::BarcoSIM5Projector::New();
//   int err = barco->InitializeProjector(address, factory); // factory("TCPPort")
//   if (!err) err = barco->SetOverallContrast(50);          // CLO coordinate 2550
//   barco->Release();
#ifndef kvxBarcoSIM5Projector_h
#define kvxBarcoSIM5Projector_h

#include "kvxFramedProjectorProtocol.h"
#include "kvxProjectorConnection.h"

namespace kvx
{
class BarcoSIM5Projector : public ProjectorConnection, public FramedProjectorProtocol
{
public:
  kvxTypeMacro(BarcoSIM5Projector, ProjectorConnection);
  kvxNewMacro(BarcoSIM5Projector);

  bool CanUseCommunicationClasses() override { return true; }
  void GetName(wchar_t *const name) override;
  using ProjectorConnection::InitializeProjector;
  // 47 when the factory gives no transport; else the first failing step of
  // EOPOn, the lamp check (switching it on when off) and CLOOn.
  int InitializeProjector(char *address, CommunicationBase *(*factory)(std::string)) override;
  int SetDefaults() override;
  int ShutterProjector() override { return KVX_NOT_IMPLEMENTED; }
  int UnShutterProjector() override { return KVX_NOT_IMPLEMENTED; }
  int LightBulbOn() override;
  int LightBulbOff() override;
  int IsLightBulbOn(int &on) override;
  int SelectVideoInput(int) override { return KVX_SUCCESS; }
  int GetColorTemp(int const &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetColorTemp(int const &, int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetColorTempRange(int const &, int &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int GetOverallContrast(int &value) override;
  int SetOverallContrast(int const &value) override { return CLOSetIntensity(value); }
  int GetOverallContrastRange(int &minimum, int &maximum) override;
  int GetPerColorContrast(int const &channel, int &value) override;
  // 149 for a colour outside 0..2.
  int SetPerColorContrast(int const &channel, int const &value) override;
  int GetPerColorContrastRange(int const &channel, int &minimum, int &maximum) override;
  int GetOverallBrightness(int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetOverallBrightness(int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetOverallBrightnessRange(int &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int GetPerColorBrightness(int const &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetPerColorBrightness(int const &, int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetPerColorBrightnessRange(int const &, int &, int &) override { return KVX_NOT_IMPLEMENTED; }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    ProjectorConnection::PrintSelf(os, indent);
  }

protected:
  BarcoSIM5Projector();
  ~BarcoSIM5Projector() override;

  // One exchange: the frame out, the acknowledgement checked, the answer
  // frame collected (with `waitForData`) into `reply` (RECEIVE_BUFFER_SIZE
  // bytes); 0, 137 or the transport's code.
  int SendAndReceiveData(char const *frame, int length, char *reply, int &replyLength,
                         int waitForData);
  // Opens the transport, exchanges the frame, closes it again (after a
  // failure the connection stays as it is; the next command opens it again).
  int ExchangeFrame(std::string const &frame) override;
  std::string FramedPeerAddress() const override { return m_Address; }

  int m_TCPPort = 6363;
  CommunicationBase *m_Communication = nullptr;

private:
  kvxNoCopyMacro(BarcoSIM5Projector);
};
} // namespace kvx

#endif
