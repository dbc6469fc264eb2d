// kvx::EikiEIP3000NProjector drives an Eiki EIP-3000N over RS-232: four-letter
// ASCII commands with an optional argument and CR, answered "OK" or "ERR".
// It switches lamp, shutter and input and sets overall contrast, brightness
// and the red and blue contrast. Levels are never read back: the driver keeps
// what it sent (callers see 0..60, the projector -30..+30). Green has no
// control: a gain step on green moves red and blue the other way and the
// overall contrast the same way.
//
//   auto *eiki = kvx::EikiEIP3000NProjector::New();
//   eiki->InitializeProjector(portName, kvx::Chooser::ChooseDeprecatedSerialPort);
//   eiki->SetDefaults();                 // movie mode, every level at 30
//   eiki->SetOverallBrightness(5);       // "RABR-25\r"
#ifndef kvxEikiEIP3000NProjector_h
#define kvxEikiEIP3000NProjector_h

#include "kvxProjectorConnection.h"

namespace kvx
{
class EikiEIP3000NProjector : public ProjectorConnection
{
public:
  kvxTypeMacro(EikiEIP3000NProjector, ProjectorConnection);
  kvxNewMacro(EikiEIP3000NProjector);

  static char const MessageOn[];
  static char const MessageOff[];
  static char const MessageLampStatus[];
  static char const MessageSetInput1[];
  static char const MessageSetInput2[];
  static char const MessageSetInput3[];
  static char const MessageSetInput4[];
  static char const MessageShutterOn[];
  static char const MessageShutterOff[];
  static char const MessageSetMovieMode[];
  static char const MessageSetContrast[];
  static char const MessageSetBrightness[];
  static char const MessageSetRedContrast[];
  static char const MessageSetBlueContrast[];
  static char const MessageResetInput[];
  static char const MessageResetAll[];
  // "PJS1", the access code of the setting "EikiRS232AccessCode" (default
  // empty) and CR. No operation sends it.
  static std::string MessageInitRS232();

  void GetName(wchar_t *const name) override;
  using ProjectorConnection::InitializeProjector;
  int InitializeProjector(char *portName, DeprecatedSerialPort *(*factory)(std::string)) override;
  int SetDefaults() override;
  int ShutterProjector() override;
  int UnShutterProjector() override;
  int LightBulbOn() override;
  int LightBulbOff() override;
  int IsLightBulbOn(int &on) override;
  int IncreaseGain(int const &channel, int const &step) override;
  int DecreaseGain(int const &channel, int const &step) override;
  int SelectVideoInput(int input) override;
  int GetColorTemp(int const &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetColorTemp(int const &, int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetColorTempRange(int const &, int &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int GetOverallContrast(int &value) override;
  int SetOverallContrast(int const &value) override;
  int GetOverallContrastRange(int &minimum, int &maximum) override;
  int GetPerColorContrast(int const &channel, int &value) override;
  int SetPerColorContrast(int const &channel, int const &value) override;
  int GetPerColorContrastRange(int const &channel, int &minimum, int &maximum) override;
  int GetOverallBrightness(int &value) override;
  int SetOverallBrightness(int const &value) override;
  int GetOverallBrightnessRange(int &minimum, int &maximum) override;
  int GetPerColorBrightness(int const &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetPerColorBrightness(int const &, int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetPerColorBrightnessRange(int const &, int &, int &) override { return KVX_NOT_IMPLEMENTED; }

  // Reads what has arrived; unless the port is a Crestron passthrough, pauses
  // 400 ms first. 1 (nothing copied) past `maximum` bytes, else 0.
  int GetResponse(int maximum, char *buffer);
  DeprecatedSerialPort *GetSerialPort() const { return m_SerialPort; }

  // The projector's scale is the callers' level minus this.
  static constexpr int LevelOffset = 30;
  static constexpr int MaxReplyLength = 100;
  static constexpr int64_t ReplyPause = 400;

protected:
  EikiEIP3000NProjector() = default;
  ~EikiEIP3000NProjector() override;

  DeprecatedSerialPort *m_SerialPort = nullptr;
  // Last values sent, on the projector's scale (0 is level 30).
  int m_OverallBrightness = 0;
  int m_OverallContrast = 0;
  int m_RedContrast = 0;
  int m_BlueContrast = 0;

private:
  // 1 for "ERR" + CR or an unknown first character; 0 for "OK" + CR or a blank.
  static int CheckError(char const *reply);
  // Timed send, reply, check.
  int Exchange(char const *command, unsigned long waitMs);
  // Prefix and the projector value as "%+0.2d" and CR.
  int LevelCommand(char const *prefix, int projectorValue);
  int StepGain(int const &channel, int const &step, bool increase);
  // Moves one level by `delta` within its range; 1 with an error line past it.
  int MoveLevel(int const &requested, int which, int delta, bool increase);

  kvxNoCopyMacro(EikiEIP3000NProjector);
};
} // namespace kvx

#endif
