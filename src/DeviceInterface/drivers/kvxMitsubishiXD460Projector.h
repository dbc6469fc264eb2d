// kvx::MitsubishiXD460Projector drives a Mitsubishi XD460 over RS-232 with
// the Mitsubishi command set (see kvx::MitsubishiProjector): 100 ms after
// each command, replies of up to 100 bytes, and a shutter (5 s to close, 15
// s to open). Its defaults are the user colour temperature, colour enhancer
// 5 with its user setting, and zero brightness offsets.
//
//   auto *xd460 = kvx::MitsubishiXD460Projector::New();
//   xd460->InitializeProjector(portName, kvx::Chooser::ChooseDeprecatedSerialPort);
//   xd460->ShutterProjector();         // "00MUTE1\r"
#ifndef kvxMitsubishiXD460Projector_h
#define kvxMitsubishiXD460Projector_h

#include "kvxMitsubishiProjector.h"

namespace kvx
{
class MitsubishiXD460Projector : public MitsubishiProjector
{
public:
  kvxTypeMacro(MitsubishiXD460Projector, MitsubishiProjector);
  kvxNewMacro(MitsubishiXD460Projector);
  MitsubishiXD460Projector() : MitsubishiProjector(100, 100) {}

  static char const MessageSetColorEnhancer[];
  static char const MessageSetColorEnhancerUser[];

  void GetName(wchar_t *const name) override;
  int SetDefaults() override;
  int ShutterProjector() override { return Exchange(MessageCloseShutter, 5000); }
  int UnShutterProjector() override { return Exchange(MessageOpenShutter, 15000); }

protected:
  ~MitsubishiXD460Projector() override = default;

private:
  kvxNoCopyMacro(MitsubishiXD460Projector);
};
} // namespace kvx

#endif
