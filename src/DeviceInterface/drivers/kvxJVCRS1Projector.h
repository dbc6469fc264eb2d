// kvx::JVCRS1Projector controls a JVC RS1 projector over RS-232C. It
// switches the lamp and steps the overall contrast with the remote contrast
// keys and the contrast of each colour through the projector's menus, one
// key command per step. Nothing is read back: the driver keeps the values it
// set (and, when so configured, the base's state file).
//
//   kvx::JVCRS1Projector *rs1 = kvx::JVCRS1Projector::New();
//   int err = rs1->InitializeProjector(portName, factory); // factory(GetSerialPortType())
//   if (!err) err = rs1->SetPerColorContrast(kvx::ProjectorConnection::ColorGreen, 200);
//   rs1->Release();
#ifndef kvxJVCRS1Projector_h
#define kvxJVCRS1Projector_h

#include "kvxJVCProtocol.h"
#include "kvxProjectorConnection.h"

namespace kvx
{
class JVCRS1Projector : public ProjectorConnection
{
public:
  kvxTypeMacro(JVCRS1Projector, ProjectorConnection);
  kvxNewMacro(JVCRS1Projector);

  static constexpr char const *MessageOn = jvc::MessageOn;
  static constexpr char const *MessageOff = jvc::MessageOff;
  static constexpr char const *MessageLampStatus = jvc::MessageLampStatus;
  static constexpr char const *MessageRemoteMenuButton = jvc::MessageRemoteMenuButton;
  static constexpr char const *MessageRemoteLeftArrow = jvc::MessageRemoteLeftArrow;
  static constexpr char const *MessageRemoteRightArrow = jvc::MessageRemoteRightArrow;
  static constexpr char const *MessageRemoteUpArrow = jvc::MessageRemoteUpArrow;
  static constexpr char const *MessageRemoteDownArrow = jvc::MessageRemoteDownArrow;
  static constexpr char const *MessageRemoteEnterButton = jvc::MessageRemoteEnterButton;
  static constexpr char const *MessageRemoteExitButton = jvc::MessageRemoteExitButton;
  static constexpr char const *MessageRemoteInfoButton = jvc::MessageRemoteInfoButton;
  static constexpr char const *MessageRemoteContrastUp = jvc::MessageRemoteContrastUp;
  static constexpr char const *MessageRemoteContrastDown = jvc::MessageRemoteContrastDown;

  // Room of a reply.
  static constexpr int ReplySize = 100;

  bool CanUseCommunicationClasses() override { return true; }
  void GetName(wchar_t *const name) override;
  using ProjectorConnection::InitializeProjector;
  // 143 when the factory gives no serial port.
  int InitializeProjector(char *address, CommunicationBase *(*factory)(std::string)) override;
  int VisualVerify() override { return jvc::VisualVerify(*this); }
  int SetDefaults() override;
  int ShutterProjector() override { return KVX_NOT_IMPLEMENTED; }
  int UnShutterProjector() override { return KVX_NOT_IMPLEMENTED; }
  int LightBulbOn() override;
  int LightBulbOff() override;
  // 1 for an acknowledged reply too short to hold the lamp state.
  int IsLightBulbOn(int &on) override;
  void SetState(int const *const state) override;
  int SelectVideoInput(int) override { return KVX_NOT_IMPLEMENTED; }
  int GetColorTemp(int const &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetColorTemp(int const &, int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetColorTempRange(int const &, int &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int GetOverallContrast(int &value) override;
  int SetOverallContrast(int const &value) override;
  int GetOverallContrastRange(int &minimum, int &maximum) override;
  // Channels outside 0..2 give 1.
  int GetPerColorContrast(int const &channel, int &value) override;
  int SetPerColorContrast(int const &channel, int const &value) override;
  int GetPerColorContrastRange(int const &channel, int &minimum, int &maximum) override;
  int GetOverallBrightness(int &value) override;
  int SetOverallBrightness(int const &value) override;
  int GetOverallBrightnessRange(int &minimum, int &maximum) override;
  int GetPerColorBrightness(int const &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetPerColorBrightness(int const &, int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetPerColorBrightnessRange(int const &, int &, int &) override { return KVX_NOT_IMPLEMENTED; }

  // Collects one reply of at most `maximum` bytes into `buffer` (up to ten
  // receives, until it ends with 0A); 1 when it would not fit.
  int GetResponse(int maximum, char *buffer);

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    ProjectorConnection::PrintSelf(os, indent);
  }

protected:
  JVCRS1Projector();
  ~JVCRS1Projector() override;

  int GetResponse(int maximum, char *buffer, int &length);
  // Presses a key `count` times (a counted key) or once (`counted` false):
  // up to ten attempts a press, then the acknowledgement check.
  int PressKey(char const *command, int count, bool counted);
  int PressKey(char const *command) { return PressKey(command, 1, false); }
  int OpenColorMenu();
  int CloseColorMenu();
  // A single command with one reply; its check's code.
  int SendOnce(char const *command, unsigned long wait, char *reply, int &length);

  CommunicationBase *m_Communication = nullptr;
  int m_PerColorContrast[3] = {0, 0, 0};
  int m_OverallContrast = 0;
  int m_ReadStateFromDisk = 0;
  int m_WriteStateToDisk = 0;

private:
  kvxNoCopyMacro(JVCRS1Projector);
};
} // namespace kvx

#endif
