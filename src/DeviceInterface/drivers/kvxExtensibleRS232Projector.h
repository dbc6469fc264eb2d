// kvx::ExtensibleRS232Projector drives any projector model described by a
// projector command file in the "Projectors" folder of the information
// directory: the model name, the serial settings, text or byte framing with
// an optional OR checksum, and for every operation the command to send, the
// reply to expect, where numbers go and where they are found, and the range
// of every level. A new model needs only a new file. Levels are exchanged
// with callers on a scale that starts at 0 (the range minimum is added before
// sending and taken off after reading).
//
//   auto *p = kvx::ExtensibleRS232Projector::New();
//   p->SetProjectorConfigFile("OptomaEP910Projector.txt");
//   p->InitializeProjector(portName, kvx::Chooser::ChooseDeprecatedSerialPort);
//   p->SetOverallContrast(60);
//
// Only a plain file name is accepted: a name with a path separator or ".."
// reads like a missing file (24). Formats of numbers must hold exactly one
// integer conversion (d, i, u, x, X or o with flags, width and precision).
#ifndef kvxExtensibleRS232Projector_h
#define kvxExtensibleRS232Projector_h

#include "kvxProjectorConnection.h"

#include <istream>
#include <string>
#include <vector>

namespace kvx
{
class ExtensibleRS232Projector : public ProjectorConnection
{
public:
  kvxTypeMacro(ExtensibleRS232Projector, ProjectorConnection);
  kvxNewMacro(ExtensibleRS232Projector);

  // Room of a pattern's text (79 characters and the terminator), of the
  // values of a pattern, and of the command and reply buffers.
  static constexpr int CodeTextSize = 80;
  static constexpr int MaxValues = 10;
  static constexpr int BufferSize = 100;
  // Room of the caller's buffer that GetName fills, terminator included.
  static constexpr int NameSize = 256;

  struct SerialParams
  {
    int BaudRate = 0;
    std::string Parity;
    int DataBits = 0;
    float StopBits = 0.0f;
    std::string LastSetting;
  };

  struct ProjectorCommandConfig
  {
    unsigned char Present = 0; // 1: byte framing ("CommandConfig")
    int ChecksumType = 0;      // 1: OR checksum
    int ChecksumPosition = 0;
    int LastByte = 0;
    int FirstByte = 0;
  };

  // One byte pattern: a command to send or the reply to expect.
  struct ProjectorCode
  {
    char Text[CodeTextSize] = {};
    int Length = 0;
    int Wait = 0; // ms after sending a command, before reading a reply
    int ValueCount = 0;
    std::string Format;
    int Position = 0; // negative: after the pattern
    char Separator = 0;
    int Width = 0;
    int Signed = 0;
    int Values[MaxValues] = {};
  };

  struct ProjectorCommand
  {
    std::string Name;
    int Available = 0;
    int ByteCommand = 0;
    std::string Note;
    int AddCR = 0;
    unsigned char AddByte = 0;
    unsigned char TrailingByte = 0;
    ProjectorCode Code;
    ProjectorCode Reply;
  };

  void SetProjectorConfigFile(std::string const &name) { m_ProjectorConfigFile = name; }
  std::string GetProjectorConfigFile() const { return m_ProjectorConfigFile; }
  // Reads the whole command file; 24 for a missing, truncated or malformed
  // file, 161 for an unknown framing word, 1 for a wrong default label.
  int ReadCommandSet();
  int ReadSerialParameters(std::istream &in, SerialParams &params);
  int ReadCommandConfig(std::istream &in, ProjectorCommandConfig &config);
  int ReadCommand(std::istream &in, ProjectorCommand &command);
  // A failure (a pattern, count, width or format beyond the records) is left
  // in the stream's state, logged.
  void ReadCode(std::istream &in, ProjectorCode &code);
  // Composes, sends and checks one command (three attempts); the reply's
  // numbers land in command.Reply.Values. 0; 1 for no port, a missing or
  // unreadable reply; 24 for a command the framing cannot send.
  int ExecuteCommand(ProjectorCommand &command);

  // The model name of the file, at most NameSize - 1 characters.
  void GetName(wchar_t *const name) override;
  using ProjectorConnection::InitializeProjector;
  int InitializeProjector(char *portName, DeprecatedSerialPort *(*factory)(std::string)) override;
  // The default commands in file order; those marked "NotAvailable" are skipped.
  int SetDefaults() override;
  int InitializeProjectorColors() override;
  int ShutterProjector() override;
  int UnShutterProjector() override;
  int LightBulbOn() override;
  int LightBulbOff() override;
  int IsLightBulbOn(int &on) override;
  int SelectVideoInput(int) override { return KVX_SUCCESS; }
  int GetColorTemp(int const &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetColorTemp(int const &, int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetColorTempRange(int const &, int &, int &) override { return KVX_NOT_IMPLEMENTED; }
  // Level operations on a command marked "NotAvailable" give 50; a colour
  // channel outside 0..2 gives 1.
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

  DeprecatedSerialPort *GetSerialPort() const { return m_SerialPort; }
  std::string const &GetModelName() const { return m_ModelName; }
  SerialParams const &GetSerialParams() const { return m_SerialParams; }
  ProjectorCommandConfig const &GetCommandConfig() const { return m_CommandConfig; }
  std::vector<ProjectorCommand> const &GetDefaultCommands() const { return m_DefaultCommands; }
  int GetDefaultCommandCount() const { return m_DefaultCommandCount; }

  // Pause between attempts of a command, ms.
  static constexpr int64_t RetryPause = 100;

protected:
  ExtensibleRS232Projector() = default;
  ~ExtensibleRS232Projector() override;

  // One level: its range on the projector's scale and its two commands.
  struct Level
  {
    int Minimum = 0;
    int Maximum = 0;
    ProjectorCommand Set;
    ProjectorCommand Get;
  };

  DeprecatedSerialPort *m_SerialPort = nullptr;
  std::string m_ProjectorConfigFile = "OptomaEP910Projector.txt";
  std::string m_ModelName;
  SerialParams m_SerialParams;
  ProjectorCommand m_LampOn;
  ProjectorCommand m_LampOff;
  ProjectorCommand m_LampState;
  int m_DefaultCommandCount = -1;
  std::vector<ProjectorCommand> m_DefaultCommands;
  Level m_OverallContrast;
  Level m_PerColorContrast[3];
  Level m_OverallBrightness;
  Level m_PerColorBrightness[3];
  ProjectorCommandConfig m_CommandConfig;
  ProjectorCommand m_ShutterClose;
  ProjectorCommand m_ShutterOpen;
  int m_InitialColorsGiven = 0;
  int m_RememberedOverallContrast = 0;
  int m_RememberedPerColorContrast[3] = {0, 0, 0};
  int m_InitialColorsApplied = 0;

private:
  // Range, set command and get command of one level.
  int ReadLevel(std::istream &in, Level &level);
  int RunLampStyle(ProjectorCommand &command, char const *text);
  int ExecuteText(ProjectorCommand &command);
  int ExecuteBytes(ProjectorCommand &command);
  int GetOverallLevel(Level &level, bool contrast, int &value);
  int SetOverallLevel(Level &level, bool contrast, int const &value);
  int GetColorLevel(Level *levels, bool contrast, int const &channel, int &value);
  int SetColorLevel(Level *levels, bool contrast, int const &channel, int const &value);

  kvxNoCopyMacro(ExtensibleRS232Projector);
};
} // namespace kvx

#endif
