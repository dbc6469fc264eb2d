// kvx::SanyoSerialProjector is the base of the drivers that speak the Sanyo
// ASCII command set over an older serial port ("CF" commands set, "CR"
// commands read, each ending in CR): the Sanyo EF60 and XP46 and the Eiki
// LC-X71. It holds the port, opens it at 19200 baud, and carries the
// contrast, brightness and white-balance (per-colour contrast) commands that
// all of them share; the models add their lamp and shutter texts and replies.
//
//   class SomeSanyo : public kvx::SanyoSerialProjector { ... };
//   sanyo->InitializeProjector(portName, kvx::Chooser::ChooseDeprecatedSerialPort);
//   sanyo->SetOverallContrast(5);   // "CF CONT 005\r"
#ifndef kvxSanyoSerialProjector_h
#define kvxSanyoSerialProjector_h

#include "kvxProjectorConnection.h"

#include <cstdint>

namespace kvx
{
class SanyoSerialProjector : public ProjectorConnection
{
public:
  kvxTypeMacro(SanyoSerialProjector, ProjectorConnection);

  static char const MessageGetContrast[];
  static char const MessageGetBrightness[];
  static char const MessageGetRedColor[];
  static char const MessageGetGreenColor[];
  static char const MessageGetBlueColor[];
  static char MessageSetContrast[12];
  static char MessageSetBrightness[12];
  static char MessageSetRedColor[12];
  static char MessageSetGreenColor[12];
  static char MessageSetBlueColor[12];
  static char const MessageCloseShutter[];
  static char const MessageOpenShutter[];
  static char const MessageGetShutterStatus[];
  static char const MessageGetImage[];
  static char MessageSetImage[12];
  // The names are crossed over: the first holds the read text, the second
  // the set prefix. Neither is sent.
  static char const MessageSetColorTemp[];
  static char MessageGetColorTemp[12];

  // "SanyoXF60 Projector", the name the Sanyo command set answers to.
  void GetName(wchar_t *const name) override;
  using ProjectorConnection::InitializeProjector;
  // Opens the factory's port at 19200 baud 8N1 and switches the lamp on when
  // it is off; 1 when there is no port or it would not open.
  int InitializeProjector(char *portName, DeprecatedSerialPort *(*factory)(std::string)) override;
  int SelectVideoInput(int) override { return KVX_NOT_IMPLEMENTED; }
  int GetColorTemp(int const &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetColorTemp(int const &, int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetColorTempRange(int const &, int &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int GetOverallContrast(int &value) override;
  int SetOverallContrast(int const &value) override;
  int GetOverallContrastRange(int &minimum, int &maximum) override;
  // Channels 0 red, 1 green, 2 blue; any other gives 1 with no traffic.
  int GetPerColorContrast(int const &channel, int &value) override;
  int SetPerColorContrast(int const &channel, int const &value) override;
  int GetPerColorContrastRange(int const &channel, int &minimum, int &maximum) override;
  int GetOverallBrightness(int &value) override;
  int SetOverallBrightness(int const &value) override;
  int GetOverallBrightnessRange(int &minimum, int &maximum) override;
  int GetPerColorBrightness(int const &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetPerColorBrightness(int const &, int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetPerColorBrightnessRange(int const &, int &, int &) override { return KVX_NOT_IMPLEMENTED; }

  // The shared Sanyo reply read with this model's pause.
  int GetResponse(int maximum, char *buffer);
  DeprecatedSerialPort *GetSerialPort() const { return m_SerialPort; }

  static constexpr int MaxReplyLength = 100;
  // Every level runs from 0 to 63.
  static constexpr int MaxLevel = 63;

protected:
  explicit SanyoSerialProjector(int64_t replyPause) : m_ReplyPause(replyPause) {}
  ~SanyoSerialProjector() override;

  // One exchange: `length` bytes of the command out (a pause of `waitMs`
  // after them; none at 0), the reply (at most MaxReplyLength bytes) into
  // `reply`, which starts empty. The send's result is not examined; 1
  // without a port.
  virtual int Exchange(char const *command, int length, unsigned long waitMs, char *reply);
  // The same for a command text, with the reply's status checked.
  int SetExchange(char const *command, unsigned long waitMs);
  // A query: its reply's value into `value`.
  int ReadExchange(char const *command, int &value);
  // A set prefix completed with three digits of `value`; 1 for a value
  // outside 0..999, nothing sent.
  int ValueExchange(char const *prefix, int value);
  // The defaults of the models with automatic picture control: brightness
  // 20, then `pictureControlOff`.
  int SetDefaultsWithPictureControlOff(char const *pictureControlOff);
  // After the port opened, before the lamp is asked.
  virtual void PortOpened() {}
  virtual void PortNotOpened() {}

  int64_t m_ReplyPause;
  DeprecatedSerialPort *m_SerialPort = nullptr;

private:
  kvxNoCopyMacro(SanyoSerialProjector);
};
} // namespace kvx

#endif
