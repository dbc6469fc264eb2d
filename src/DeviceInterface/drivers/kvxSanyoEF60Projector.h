// kvx::SanyoEF60Projector drives a Sanyo EF60 over RS-232 with the Sanyo
// command set: the lamp, the shutter, overall contrast and brightness and the
// white balance of red, green and blue (its per-colour contrast). Set
// commands and the lamp answer with a status ("000" or "101" accepted), reads
// with "000 045\r" (status, value). The TCP driver of the EF60 derives from it.
//
//   auto *ef60 = kvx::SanyoEF60Projector::New();
//   ef60->InitializeProjector(portName, kvx::Chooser::ChooseDeprecatedSerialPort);
//   ef60->ShutterProjector();          // "CF SHUTLVL ON\r", then 5 s
#ifndef kvxSanyoEF60Projector_h
#define kvxSanyoEF60Projector_h

#include "kvxSanyoSerialProjector.h"

namespace kvx
{
class SanyoEF60Projector : public SanyoSerialProjector
{
public:
  kvxTypeMacro(SanyoEF60Projector, SanyoSerialProjector);
  kvxNewMacro(SanyoEF60Projector);
  SanyoEF60Projector() : SanyoSerialProjector(ReplyPause) {}

  static char const MessageOn[];
  static char const MessageOff[];
  static char const MessageLampStatus[];

  int SetDefaults() override { return KVX_SUCCESS; }
  int ShutterProjector() override { return SetExchange(MessageCloseShutter, 5000); }
  int UnShutterProjector() override { return SetExchange(MessageOpenShutter, 15000); }
  int LightBulbOn() override { return SetExchange(MessageOn, 5000); }
  int LightBulbOff() override { return SetExchange(MessageOff, 100); }
  // 'I' as the sixth or seventh character of the status reply is on, 'O' in
  // both off; anything else 1 with `on` untouched.
  int IsLightBulbOn(int &on) override;

  static constexpr int64_t ReplyPause = 200;

protected:
  ~SanyoEF60Projector() override = default;

private:
  kvxNoCopyMacro(SanyoEF60Projector);
};
} // namespace kvx

#endif
