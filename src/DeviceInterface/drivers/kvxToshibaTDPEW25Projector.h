// kvx::ToshibaTDPEW25Projector drives a Toshiba TDP-EW25 over RS-232 through a
// serial-port transport (local or in a TCP-to-serial box). Commands are three
// letters between STX and ETX, answered by ACK CR and a value byte. The
// projector has no command that sets a value: the driver selects the value
// (its mode), reads it from the answer and steps it with the remote's left
// and right keys until it reaches the target, then hides the menu again.
// Current values and ranges are cached; the ranges start as 0..32 and count
// as measured.
//
//   auto *toshiba = kvx::ToshibaTDPEW25Projector::New();
//   toshiba->InitializeProjector(portName, factory);   // factory("SerialPort")
//   toshiba->SetOverallBrightness(13);                  // VBR, ARG until 13, DOF
#ifndef kvxToshibaTDPEW25Projector_h
#define kvxToshibaTDPEW25Projector_h

#include "kvxProjectorConnection.h"

namespace kvx
{
class ToshibaTDPEW25Projector : public ProjectorConnection
{
public:
  kvxTypeMacro(ToshibaTDPEW25Projector, ProjectorConnection);
  kvxNewMacro(ToshibaTDPEW25Projector);

  enum ModeType
  {
    OverallContrast = 0,
    OverallBrightness = 1,
    RedLevel = 2,
    GreenLevel = 3,
    BlueLevel = 4,
    NumModes = 5
  };

  static char const MessageOverallContrast[5];
  static char const MessageOverallBrightness[5];
  static char const MessageRedLevel[5];
  static char const MessageGreenLevel[5];
  static char const MessageBlueLevel[5];
  static char const MessageOverallContrastReturn[2];
  static char const MessageOverallBrightnessReturn[2];
  static char const MessageRedLevelReturn[2];
  static char const MessageGreenLevelReturn[2];
  static char const MessageBlueLevelReturn[2];
  static char const MessageOn[5];
  static char const MessageOnReturn[3];
  static char const MessageOff[5];
  static char const MessageOffReturn[3];
  static char const MessageAdjustRight[5];
  static char const MessageAdjustRightReturn[2];
  static char const MessageAdjustLeft[5];
  static char const MessageAdjustLeftReturn[2];
  static char const MessageMax[4];
  static char const MessageMaxResponse[2];
  static char const MessageMin[4];
  static char const MessageMinResponse[2];
  static char const MessagePictureMode3[5];
  static char const MessagePictureMode3Return[3];
  static char const MessageOSDOff[5];
  static char const MessageOSDOffReturn[2];

  bool CanUseCommunicationClasses() override { return true; }
  void GetName(wchar_t *const name) override;
  using ProjectorConnection::InitializeProjector;
  // A serial-port transport of the driver's serial-port type; 142 for a TCP
  // transport (its port number set to 23), 143 for any other.
  int InitializeProjector(char *address, CommunicationBase *(*factory)(std::string)) override;
  int SetDefaults() override;
  int ShutterProjector() override { return KVX_NOT_IMPLEMENTED; }
  int UnShutterProjector() override { return KVX_NOT_IMPLEMENTED; }
  // Waits 25 s when the answer says the lamp is starting.
  int LightBulbOn() override;
  int LightBulbOff() override;
  // The projector cannot be asked: the lamp is switched on and reported on.
  int IsLightBulbOn(int &on) override;
  int SelectVideoInput(int) override { return KVX_NOT_IMPLEMENTED; }
  int GetColorTemp(int const &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetColorTemp(int const &, int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetColorTempRange(int const &, int &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int GetOverallContrast(int &value) override { return GetValue(OverallContrast, value); }
  int SetOverallContrast(int const &value) override;
  int GetOverallContrastRange(int &minimum, int &maximum) override
  {
    return GetRange(OverallContrast, minimum, maximum);
  }
  // Channels 0, 1, 2 are the red, green and blue levels; others give 1.
  int GetPerColorContrast(int const &channel, int &value) override;
  int SetPerColorContrast(int const &channel, int const &value) override;
  int GetPerColorContrastRange(int const &channel, int &minimum, int &maximum) override;
  int GetOverallBrightness(int &value) override { return GetValue(OverallBrightness, value); }
  int SetOverallBrightness(int const &value) override;
  int GetOverallBrightnessRange(int &minimum, int &maximum) override
  {
    return GetRange(OverallBrightness, minimum, maximum);
  }
  int GetPerColorBrightness(int const &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetPerColorBrightness(int const &, int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetPerColorBrightnessRange(int const &, int &, int &) override { return KVX_NOT_IMPLEMENTED; }

  CommunicationBase *GetCommunication() const { return m_Communication; }

protected:
  ToshibaTDPEW25Projector() = default;
  ~ToshibaTDPEW25Projector() override;

private:
  int SendMessage(char const *message, int const &length);
  int SendMessage(unsigned char const *message, int const &length);
  // Receives (once more after 150 ms when short) at least `required` bytes
  // whose first `compared` equal `expected`; else 137.
  int GetResponseAndCompare(int const &required, char const *expected, int const &compared);
  // The value byte (the third) of the last answer; 137 when it did not come.
  int AnswerValue(int &value);
  int SetMode(ModeType const &mode);
  int SetModeAndUpdateValue(ModeType const &mode);
  int GetValue(ModeType const &mode, int &value);
  int SetValue(ModeType const &mode, int const &value);
  int GetRange(ModeType const &mode, int &minimum, int &maximum);
  int GetMinMaxHelper(int &minimum, int &maximum);
  int IterateToTarget(int const &target, int &current);
  int HideOnScreenDisplay();
  int InitializeCommunicationParameters();

  CommunicationBase *m_Communication = nullptr;
  int m_Value[NumModes] = {-1, -1, -1, -1, -1};
  int m_Min[NumModes] = {0, 0, 0, 0, 0};
  int m_Max[NumModes] = {32, 32, 32, 32, 32};

  kvxNoCopyMacro(ToshibaTDPEW25Projector);
};
} // namespace kvx

#endif
