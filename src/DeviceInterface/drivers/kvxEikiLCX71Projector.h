// kvx::EikiLCX71Projector drives an Eiki LC-X71 over RS-232 with the Sanyo
// command set: "CF" commands set, "CR" commands read, each ASCII ending in CR.
// It switches the lamp and reads and sets overall contrast, brightness and
// the white balance of red, green and blue (its per-colour contrast); every
// level is read back from the projector, so the driver keeps none.
//
//   auto *eiki = kvx::EikiLCX71Projector::New();
//   eiki->InitializeProjector(portName, kvx::Chooser::ChooseDeprecatedSerialPort);
//   eiki->SetPerColorContrast(2, 7);    // "CF WBAL-B 007\r"
#ifndef kvxEikiLCX71Projector_h
#define kvxEikiLCX71Projector_h

#include "kvxSanyoSerialProjector.h"

namespace kvx
{
class EikiLCX71Projector : public SanyoSerialProjector
{
public:
  kvxTypeMacro(EikiLCX71Projector, SanyoSerialProjector);
  kvxNewMacro(EikiLCX71Projector);
  EikiLCX71Projector() : SanyoSerialProjector(ReplyPause) {}

  static char const MessageOn[];
  static char const MessageOff[];
  static char const MessageLampStatus[];
  static char const MessageAPCtrlOff[];

  int SetDefaults() override { return SetDefaultsWithPictureControlOff(MessageAPCtrlOff); }
  int ShutterProjector() override { return KVX_SUCCESS; }
  int UnShutterProjector() override { return KVX_SUCCESS; }
  int LightBulbOn() override { return SetExchange(MessageOn, 5000); }
  int LightBulbOff() override { return SetExchange(MessageOff, 100); }
  int IsLightBulbOn(int &on) override;

  static constexpr int64_t ReplyPause = 500;

protected:
  ~EikiLCX71Projector() override = default;
  // Whatever the projector sent before we spoke is of no use.
  void PortOpened() override;

private:
  kvxNoCopyMacro(EikiLCX71Projector);
};
} // namespace kvx

#endif
