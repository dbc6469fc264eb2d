// kvx::MitsubishiProjector is the base of the Mitsubishi drivers (HD1000,
// XD460): ASCII commands over an older serial port, each beginning with the
// projector number "00" and ending in CR, answered by the projector's echo of
// the command followed by its data. Levels are the projector's -30..+30 plus
// 30, so every range is 0..60. The models give their waits, their reply
// limit and their default picture state.
//
//   auto *hd1000 = kvx::MitsubishiHD1000Projector::New();
//   hd1000->InitializeProjector(portName, kvx::Chooser::ChooseDeprecatedSerialPort);
//   hd1000->SetOverallContrast(35);    // "00PP+05\r"
#ifndef kvxMitsubishiProjector_h
#define kvxMitsubishiProjector_h

#include "kvxProjectorConnection.h"

#include <string>

namespace kvx
{
class MitsubishiProjector : public ProjectorConnection
{
public:
  kvxTypeMacro(MitsubishiProjector, ProjectorConnection);

  static char const MessageOn[];
  static char const MessageOff[];
  static char const MessageLampStatus[];
  static char const MessageSetGetContrast[];
  static char const MessageSetGetBrightness[];
  static char const MessageSetGetColorTempContrast[];
  static char const MessageSetGetColorTempBrightness[];
  static char const MessageSetColorTempUser[];
  static char const MessageCloseShutter[];
  static char const MessageOpenShutter[];
  static char const MessageGetShutterStatus[];
  static char const MessageResetAll[];
  static char const MessageSetInputComputer1[];
  static char const MessageSetInputComputer2[];
  static char const MessageSetInputDVI[];
  static char const MessageSetInputVideo[];
  static char const MessageSetInputSVideo[];

  using ProjectorConnection::InitializeProjector;
  // Opens the factory's port at 9600 baud 8N1 and switches the lamp on when
  // it is off; 1 when there is no port or it would not open.
  int InitializeProjector(char *portName, DeprecatedSerialPort *(*factory)(std::string)) override;
  int LightBulbOn() override;
  int LightBulbOff() override;
  int IsLightBulbOn(int &on) override;
  // Inputs 1 computer 1, 2 computer 2, 3 DVI, 4 video, 5 S-video; other
  // inputs 1 with no traffic.
  int SelectVideoInput(int input) override;
  int GetColorTemp(int const &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetColorTemp(int const &, int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetColorTempRange(int const &, int &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int GetOverallContrast(int &value) override;
  int SetOverallContrast(int const &value) override;
  int GetOverallContrastRange(int &minimum, int &maximum) override;
  int GetPerColorContrast(int const &channel, int &value) override;
  // Reads all three, replaces the channel's and sends them back.
  int SetPerColorContrast(int const &channel, int const &value) override;
  int GetPerColorContrastRange(int const &channel, int &minimum, int &maximum) override;
  int GetOverallBrightness(int &value) override;
  int SetOverallBrightness(int const &value) override;
  int GetOverallBrightnessRange(int &minimum, int &maximum) override;
  int GetPerColorBrightness(int const &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetPerColorBrightness(int const &, int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetPerColorBrightnessRange(int const &, int &, int &) override { return KVX_NOT_IMPLEMENTED; }

  // Collects a reply ending in CR in up to ten reads 10 ms apart, at most
  // `maximum` bytes of it (the excess is dropped); 137 with a hex dump of
  // what came when none ended in CR.
  int GetResponse(int maximum, char *reply);
  // 0 when the reply holds the command's echo (its text without the CR).
  static int CheckError(char const *command, char const *reply);
  DeprecatedSerialPort *GetSerialPort() const { return m_SerialPort; }

  // The projector's level that the driver's 0 stands for.
  static constexpr int LevelOffset = 30;

protected:
  MitsubishiProjector(unsigned long commandWait, int replyLimit)
      : m_CommandWait(commandWait), m_ReplyLimit(replyLimit)
  {
  }
  ~MitsubishiProjector() override;

  // The command out (a pause of `waitMs` after it), the reply into `reply`
  // (m_ReplyLimit bytes and a terminator); 1 without a port, else
  // GetResponse's code.
  int Collect(char const *command, int length, unsigned long waitMs, std::string &reply);
  // Collect, then the echo checked.
  int Exchange(char const *command, unsigned long waitMs);
  // The numbers after the echo of `command`; 1 when fewer came.
  int ReadNumbers(char const *command, int *numbers, int count);
  // The command's text without its CR followed by each value less the
  // offset, signed, two digits at least, and a CR.
  static std::string Compose(char const *command, int const *values, int count);
  // The default colour state of both models: user colour temperature,
  // then the model's steps, then the per-colour brightness offsets at 0.
  int SetDefaultsAround(char const *const *steps, int count, char const *last);

  unsigned long const m_CommandWait;
  int const m_ReplyLimit;
  DeprecatedSerialPort *m_SerialPort = nullptr;

private:
  kvxNoCopyMacro(MitsubishiProjector);
};
} // namespace kvx

#endif
