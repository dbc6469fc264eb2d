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

#include "kvxProjectorConnection.h"

namespace kvx
{
class EikiLCX71Projector : public ProjectorConnection
{
public:
  kvxTypeMacro(EikiLCX71Projector, ProjectorConnection);
  kvxNewMacro(EikiLCX71Projector);
  EikiLCX71Projector() = default;

  static char const MessageOn[];
  static char const MessageOff[];
  static char const MessageLampStatus[];
  static char const MessageGetContrast[];
  static char const MessageGetBrightness[];
  static char const MessageGetRedColor[];
  static char const MessageGetGreenColor[];
  static char const MessageGetBlueColor[];
  static char const MessageAPCtrlOff[];
  static char MessageSetContrast[12];
  static char MessageSetBrightness[12];
  static char MessageSetRedColor[12];
  static char MessageSetGreenColor[12];
  static char MessageSetBlueColor[12];
  static char const MessageGetImage[];
  static char MessageSetImage[12];
  static char const MessageSetColorTemp[];
  static char MessageGetColorTemp[12];
  static char const MessageGetShutterStatus[];
  static char const MessageOpenShutter[];
  static char const MessageCloseShutter[];

  // "SanyoXF60 Projector", the name the Sanyo command set answers to.
  void GetName(wchar_t *const name) override;
  using ProjectorConnection::InitializeProjector;
  int InitializeProjector(char *portName, DeprecatedSerialPort *(*factory)(std::string)) override;
  int SetDefaults() override;
  int ShutterProjector() override { return KVX_SUCCESS; }
  int UnShutterProjector() override { return KVX_SUCCESS; }
  int LightBulbOn() override;
  int LightBulbOff() override;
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

  // The shared Sanyo reply read with this model's 500 ms pause.
  int GetResponse(int maximum, char *buffer);
  DeprecatedSerialPort *GetSerialPort() const { return m_SerialPort; }

  static constexpr int MaxReplyLength = 100;
  static constexpr int64_t ReplyPause = 500;

protected:
  ~EikiLCX71Projector() override;

  DeprecatedSerialPort *m_SerialPort = nullptr;

private:
  int SetExchange(char const *command, unsigned long waitMs);
  int ReadExchange(char const *command, int &value);
  int ValueExchange(char const *prefix, int value);

  kvxNoCopyMacro(EikiLCX71Projector);
};
} // namespace kvx

#endif
