// kvx::SanyoXP46Projector drives a Sanyo XP46 over RS-232 with the Sanyo
// command set; its lamp commands are short codes answered by ACK CR, its
// lamp status a two-digit code ("00\r" on). It has no shutter command; its
// defaults set the brightness to 20 and turn automatic picture control off.
//
//   auto *xp46 = kvx::SanyoXP46Projector::New();
//   xp46->InitializeProjector(portName, kvx::Chooser::ChooseDeprecatedSerialPort);
//   xp46->SetDefaults();               // "CF BRIGHT 020\r", "CF APCTRL OFF\r"
#ifndef kvxSanyoXP46Projector_h
#define kvxSanyoXP46Projector_h

#include "kvxSanyoSerialProjector.h"

namespace kvx
{
class SanyoXP46Projector : public SanyoSerialProjector
{
public:
  kvxTypeMacro(SanyoXP46Projector, SanyoSerialProjector);
  kvxNewMacro(SanyoXP46Projector);
  SanyoXP46Projector() : SanyoSerialProjector(ReplyPause) {}

  static char const MessageOn[];
  static char const MessageOff[];
  static char const MessageLampStatus[];
  static char const MessageAPCtrlOff[];

  int SetDefaults() override { return SetDefaultsWithPictureControlOff(MessageAPCtrlOff); }
  int ShutterProjector() override { return KVX_SUCCESS; }
  int UnShutterProjector() override { return KVX_SUCCESS; }
  int LightBulbOn() override { return AcknowledgedExchange(MessageOn, 5000); }
  int LightBulbOff() override { return AcknowledgedExchange(MessageOff, 100); }
  // "00\r" is on; "80\r", "40\r" and "20\r" off; anything else 1.
  int IsLightBulbOn(int &on) override;

  static constexpr int64_t ReplyPause = 500;

protected:
  ~SanyoXP46Projector() override = default;
  // Whatever the projector sent before we spoke is of no use.
  void PortOpened() override;
  void PortNotOpened() override;

private:
  // 0 when the reply begins with ACK CR, else 1.
  int AcknowledgedExchange(char const *command, unsigned long waitMs);

  kvxNoCopyMacro(SanyoXP46Projector);
};
} // namespace kvx

#endif
