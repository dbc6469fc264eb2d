// kvx::LightspeedInfocusProjector switches the lamp of a Lightspeed Infocus
// projector and reads its state over TCP (the setting "LightspeedPortNumber",
// 6363 unless set) with fixed frames: FE, the address 01, the command, a
// checksum and FF. It offers nothing else: every picture operation answers
// 50. Exported for applications; the projector chooser has no row for it.
//
//   auto *lamp = kvx::LightspeedInfocusProjector::New();
//   lamp->InitializeProjector(address, factory);   // factory("TCPPort")
//   int on = 0; lamp->IsLightBulbOn(on);
#ifndef kvxLightspeedInfocusProjector_h
#define kvxLightspeedInfocusProjector_h

#include "kvxProjectorConnection.h"

namespace kvx
{
class LightspeedInfocusProjector : public ProjectorConnection
{
public:
  kvxTypeMacro(LightspeedInfocusProjector, ProjectorConnection);
  kvxNewMacro(LightspeedInfocusProjector);

  static constexpr int PortNumber = 6363;
  // The acknowledgement frame.
  static unsigned char const m_ExpectedResponse[6];

  bool CanUseCommunicationClasses() override { return true; }
  void GetName(wchar_t *const name) override;
  using ProjectorConnection::InitializeProjector;
  int InitializeProjector(char *address, CommunicationBase *(*factory)(std::string)) override;
  int SetDefaults() override { return KVX_NOT_IMPLEMENTED; }
  int ShutterProjector() override { return KVX_NOT_IMPLEMENTED; }
  int UnShutterProjector() override { return KVX_NOT_IMPLEMENTED; }
  int LightBulbOn() override;
  int LightBulbOff() override;
  // Bit 0 of the reply's 10th byte; 137 for a reply without one.
  int IsLightBulbOn(int &on) override;
  int SelectVideoInput(int) override { return KVX_SUCCESS; }
  int GetColorTemp(int const &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetColorTemp(int const &, int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetColorTempRange(int const &, int &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int GetOverallContrast(int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetOverallContrast(int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetOverallContrastRange(int &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int GetPerColorContrast(int const &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetPerColorContrast(int const &, int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetPerColorContrastRange(int const &, int &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int GetOverallBrightness(int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetOverallBrightness(int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetOverallBrightnessRange(int &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int GetPerColorBrightness(int const &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetPerColorBrightness(int const &, int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetPerColorBrightnessRange(int const &, int &, int &) override { return KVX_NOT_IMPLEMENTED; }

protected:
  LightspeedInfocusProjector() = default;
  ~LightspeedInfocusProjector() override;

  // Sends the frame, receives once; `reply` points at the transport's bytes.
  // 137 when they hold no FE 01, else 0 or the transport's code.
  int SendAndReceiveData(char const *frame, int length, char const *&reply, int &replyLength);

  CommunicationBase *m_Communication = nullptr;

private:
  // 47 with "The connection to projector <address> has not been intialized.".
  int NotInitialized() const;

  kvxNoCopyMacro(LightspeedInfocusProjector);
};
} // namespace kvx

#endif
