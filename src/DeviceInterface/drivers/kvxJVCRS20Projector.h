// kvx::JVCRS20Projector controls a JVC DLA-RS20 projector over RS-232C. It
// switches the lamp and adjusts eight picture values with remote-control
// keys: overall contrast and brightness on their bars, gain and offset of
// red, green and blue in the gain and offset menu. Nothing is read back: the
// values start unset (a setter refuses them with 149) and are kept in a
// state file of their own, named by the projector's address.
//
//   kvx::JVCRS20Projector *rs20 = kvx::JVCRS20Projector::New();
//   int err = rs20->InitializeProjector(portName, factory);
//   if (!err) err = rs20->SetDefaults();   // Natural key, then the file or the menus
//   rs20->Release();
#ifndef kvxJVCRS20Projector_h
#define kvxJVCRS20Projector_h

#include "kvxJVCProtocol.h"
#include "kvxProjectorConnection.h"

namespace kvx
{
class JVCRS20Projector : public ProjectorConnection
{
public:
  kvxTypeMacro(JVCRS20Projector, ProjectorConnection);
  kvxNewMacro(JVCRS20Projector);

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
  static constexpr char const *MessageRemoteCTempButton = jvc::MessageRemoteCTempButton;
  static constexpr char const *MessageRemoteNaturalButton = jvc::MessageRemoteNaturalButton;
  static constexpr char const *MessageRemoteBrightUp = jvc::MessageRemoteBrightUp;
  static constexpr char const *MessageRemoteBrightDown = jvc::MessageRemoteBrightDown;
  static constexpr char const *MessageRemoteContrastUp = jvc::MessageRemoteContrastUp;
  static constexpr char const *MessageRemoteContrastDown = jvc::MessageRemoteContrastDown;

  // A value not known yet.
  static constexpr int Unset = 268435455;
  static constexpr int NumValues = 8;

  bool CanUseCommunicationClasses() override { return true; }
  void GetName(wchar_t *const name) override;
  using ProjectorConnection::InitializeProjector;
  // 143 for a transport that is not a serial port (or none).
  int InitializeProjector(char *address, CommunicationBase *(*factory)(std::string)) override;
  int VisualVerify() override { return jvc::VisualVerify(*this); }
  int SetDefaults() override;
  int InitializeProjectorColors() override;
  int ShutterProjector() override { return KVX_NOT_IMPLEMENTED; }
  int UnShutterProjector() override { return KVX_NOT_IMPLEMENTED; }
  int LightBulbOn() override;
  int LightBulbOff() override;
  int IsLightBulbOn(int &on) override;
  void SetState(int const *const state) override;
  int SelectVideoInput(int) override { return KVX_NOT_IMPLEMENTED; }
  int GetColorTemp(int const &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetColorTemp(int const &, int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetColorTempRange(int const &, int &, int &) override { return KVX_NOT_IMPLEMENTED; }
  // The getters write the stored value and give 1 while it is unset (or
  // for a channel outside 0..2).
  int GetOverallContrast(int &value) override;
  int SetOverallContrast(int const &value) override;
  int GetOverallContrastRange(int &minimum, int &maximum) override;
  int GetPerColorContrast(int const &channel, int &value) override;
  int SetPerColorContrast(int const &channel, int const &value) override;
  int GetPerColorContrastRange(int const &channel, int &minimum, int &maximum) override;
  int GetOverallBrightness(int &value) override;
  int SetOverallBrightness(int const &value) override;
  int GetOverallBrightnessRange(int &minimum, int &maximum) override;
  int GetPerColorBrightness(int const &channel, int &value) override;
  int SetPerColorBrightness(int const &channel, int const &value) override;
  int GetPerColorBrightnessRange(int const &channel, int &minimum, int &maximum) override;

  // "JVCRS20State_<sum>_<address>" in the configuration folder of the
  // information directory (empty before InitializeProjector).
  std::string GetStateFileName() const { return m_StateFileName; }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    ProjectorConnection::PrintSelf(os, indent);
  }

protected:
  JVCRS20Projector();
  ~JVCRS20Projector() override;

  int InitializeCommunicationParameters();
  int IssueCommand(char const *command);
  int IssueRepeatedCommand(char const *command, int count);
  // One send with its reply judged alone; true when a reply was received.
  bool Attempt(char const *command);
  int CheckReceived() const;
  // 0, or 1 (each logged) when a value other than Unset lies outside its
  // range; values in SetState's order.
  int CheckRanges(int const *const values, char const *source);
  int ReadJVCRS20State();
  int WriteJVCRS20State();
  int OpenMenu();
  int CloseMenu();
  // Exit, Info, Right 1, Down 6, Enter, Enter: the gain and offset rows.
  int OpenGainMenu();
  // The bar of a value: up `d` + 1 or down 1 - `d` presses.
  int StepBar(int d, char const *up, char const *down, char const *upName, char const *downName);
  int SetBarValue(int &stored, int const &value, char const *up, char const *down,
                  char const *upName, char const *downName);
  int SetMenuValue(int &stored, int const &value, int row);
  int Log(char const *text) const;

  CommunicationBase *m_Communication = nullptr;
  int m_OverallContrast = Unset;
  int m_Gain[3] = {Unset, Unset, Unset};
  int m_OverallBrightness = Unset;
  int m_Offset[3] = {Unset, Unset, Unset};
  int m_Persistence = 1;
  std::string m_StateFileName;

private:
  kvxNoCopyMacro(JVCRS20Projector);
};
} // namespace kvx

#endif
