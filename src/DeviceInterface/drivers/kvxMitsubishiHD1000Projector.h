// kvx::MitsubishiHD1000Projector drives a Mitsubishi HD1000 over RS-232 with
// the Mitsubishi command set (see kvx::MitsubishiProjector): 200 ms after
// each command, replies of up to 600 bytes, no shutter. Its defaults are the
// user colour temperature, gamma mode 2, no white boost, zero brightness
// offsets and full overscan.
//
//   auto *hd1000 = kvx::MitsubishiHD1000Projector::New();
//   hd1000->InitializeProjector(portName, kvx::Chooser::ChooseDeprecatedSerialPort);
//   hd1000->SetDefaults();
#ifndef kvxMitsubishiHD1000Projector_h
#define kvxMitsubishiHD1000Projector_h

#include "kvxMitsubishiProjector.h"

namespace kvx
{
class MitsubishiHD1000Projector : public MitsubishiProjector
{
public:
  kvxTypeMacro(MitsubishiHD1000Projector, MitsubishiProjector);
  kvxNewMacro(MitsubishiHD1000Projector);
  MitsubishiHD1000Projector() : MitsubishiProjector(200, 600) {}

  static char const MessageSetGammaMode[];
  static char const MessageSetWhiteBoost[];
  static char const MessageSetOverscanFull[];

  void GetName(wchar_t *const name) override;
  int SetDefaults() override;
  // The HD1000 has no shutter command: 1 without a port, else 0.
  int ShutterProjector() override { return m_SerialPort ? KVX_SUCCESS : KVX_FAILURE; }
  int UnShutterProjector() override { return m_SerialPort ? KVX_SUCCESS : KVX_FAILURE; }

protected:
  ~MitsubishiHD1000Projector() override = default;

private:
  kvxNoCopyMacro(MitsubishiHD1000Projector);
};
} // namespace kvx

#endif
