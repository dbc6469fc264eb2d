// kvx::DeltaProjector drives a Delta projector over RS-232 with its short
// tilde commands. Only the lamp and the user colour setting have commands of
// their own; contrast, brightness and the user colours are changed by walking
// the on-screen menu with remote-control keys. The projector is never read
// back: the driver keeps the values it drove the menu to, and SetDefaults
// brings the projector and that record into step.
//
//   kvx::DeltaProjector *delta = kvx::DeltaProjector::New();
//   delta->InitializeProjector(portName, kvx::Chooser::ChooseDeprecatedSerialPort);
//   delta->SetDefaults();
//   delta->SetOverallContrast(60);   // Menu, Down x3, Right x10, Up x2, Menu, Menu
#ifndef kvxDeltaProjector_h
#define kvxDeltaProjector_h

#include "kvxProjectorConnection.h"

namespace kvx
{
class DeltaProjector : public ProjectorConnection
{
public:
  kvxTypeMacro(DeltaProjector, ProjectorConnection);
  kvxNewMacro(DeltaProjector);

  static char const MessageRemoteUp[8];
  static char const MessageRemoteDown[8];
  static char const MessageRemoteRight[8];
  static char const MessageRemoteLeft[8];
  static char const MessageRemoteMenu[8];
  static char const MessageOn[8];
  static char const MessageOff[8];
  static char const MessageIsLightBulbOn[8];
  static char const MessageUserColor[8];
  static char const MessageGetContrast[8];
  static char const MessageSetContrast[8];
  static char const MessageGetBrightness[8];
  static char const MessageSetBrightness[8];

  void GetName(wchar_t *const name) override;
  using ProjectorConnection::InitializeProjector;
  // Opens the port at 9600 8N1 and switches the lamp on when it is off.
  int InitializeProjector(char *portName, DeprecatedSerialPort *(*factory)(std::string)) override;
  int SetDefaults() override;
  int ShutterProjector() override;
  int UnShutterProjector() override;
  int LightBulbOn() override;
  int LightBulbOff() override;
  // "ON" (or "ON" after one character) is on, "OFF" off; any other reply 1.
  int IsLightBulbOn(int &on) override;
  int SelectVideoInput(int) override { return KVX_NOT_IMPLEMENTED; }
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

  DeprecatedSerialPort *GetSerialPort() const { return m_SerialPort; }

  // Milliseconds a key waits after it is sent.
  static constexpr unsigned long NavigationWait = 200;
  static constexpr unsigned long ValueKeyWait = 100;
  // The largest reply read, in bytes.
  static constexpr int MaxReplyLength = 100;

protected:
  DeltaProjector() = default;
  ~DeltaProjector() override;

  void GetToUserColor();
  void GetToColorChannel(int channel);
  void BackToStart(int channel);
  void SetColorMax(int channel);
  void ResetColor();
  void ResetContrastBrightness();
  void InternalSetColor(int channel, unsigned short value);
  // 1 (nothing copied) when more than `maximum` bytes wait, else 0.
  int GetResponse(int maximum, char *buffer);

  DeprecatedSerialPort *m_SerialPort = nullptr;
  unsigned char m_PerColorContrast[3] = {0, 0, 0};
  unsigned char m_OverallBrightness = 0;
  unsigned char m_OverallContrast = 0;

private:
  // A navigation key (or command) `times` times.
  void Key(char const *key, int times = 1);
  // Right for each step up from `from` to `to`, Left for each step down,
  // each followed by a reply read.
  void ValueKeys(int from, int to);
  void Reply();

  kvxNoCopyMacro(DeltaProjector);
};
} // namespace kvx

#endif
