// kvx::ProjectorConnection is the base of every projector driver: the
// projector's address and transport kind, the driver interface (shutter,
// lamp, input, colour temperature, contrast and brightness), and what all
// drivers share on top of it: gain as contrast with range-checked steps, a
// visual check that makes the projector flash, and saving and restoring the
// picture settings in a state file of the information directory.
//
//   driver->InitializeProjector(address, factory);
//   driver->WriteState();  ...calibrate...  driver->ReadState();
#ifndef kvxProjectorConnection_h
#define kvxProjectorConnection_h

#include "kvxErrorCode.h"
#include "kvxHardwareObject.h"

#include <string>

namespace kvx
{
class CommunicationBase;
class DeprecatedSerialPort;

class ProjectorConnection : public HardwareObject
{
public:
  kvxTypeMacro(ProjectorConnection, HardwareObject);

  static constexpr int AllChannels = -1;
  static constexpr int ColorRed = 0;
  static constexpr int ColorGreen = 1;
  static constexpr int ColorBlue = 2;
  static constexpr int NumColorChannel = 3;
  // Overall contrast, contrast of red, green, blue, overall brightness,
  // brightness of red, green, blue, colour temperature of channels 0, 1, 2.
  static constexpr int NumStateValues = 11;

  virtual bool CanUseCommunicationClasses() { return false; }
  virtual void GetName(wchar_t *const name) = 0;
  virtual int InitializeProjector(char *, CommunicationBase *(*)(std::string))
  {
    return KVX_NOT_IMPLEMENTED;
  }
  virtual int InitializeProjector(char *, DeprecatedSerialPort *(*)(std::string))
  {
    return KVX_NOT_IMPLEMENTED;
  }
  // Flashes the projector: every gain to its minimum, then its maximum (100
  // ms each), then back. The first failure is returned.
  virtual int VisualVerify();
  virtual int SetDefaults() = 0;
  virtual int InitializeProjectorColors() { return KVX_NOT_IMPLEMENTED; }
  virtual int ShutterProjector() = 0;
  virtual int UnShutterProjector() = 0;
  virtual int LightBulbOn() = 0;
  virtual int LightBulbOff() = 0;
  virtual int IsLightBulbOn(int &on) = 0;
  // Contrast steps; 1 (logged, nothing set) past the range or for a negative
  // step, else the driver's result.
  virtual int IncreaseGain(int const &channel, int const &step);
  virtual int DecreaseGain(int const &channel, int const &step);
  virtual int GetGain(int const &channel, int &value);
  virtual int SetGain(int const &channel, int const &value);
  virtual int GetGainRange(int const &channel, int &minimum, int &maximum);
  virtual int GetMaxGainStep() { return m_MaxGainStep; }
  virtual void SetState(int const *const state);
  virtual int SelectVideoInput(int input) = 0;
  virtual int GetColorTemp(int const &channel, int &value) = 0;
  virtual int SetColorTemp(int const &channel, int const &value) = 0;
  virtual int GetColorTempRange(int const &channel, int &minimum, int &maximum) = 0;
  virtual int GetOverallContrast(int &value) = 0;
  virtual int SetOverallContrast(int const &value) = 0;
  virtual int GetOverallContrastRange(int &minimum, int &maximum) = 0;
  virtual int GetPerColorContrast(int const &channel, int &value) = 0;
  virtual int SetPerColorContrast(int const &channel, int const &value) = 0;
  virtual int GetPerColorContrastRange(int const &channel, int &minimum, int &maximum) = 0;
  virtual int GetOverallBrightness(int &value) = 0;
  virtual int SetOverallBrightness(int const &value) = 0;
  virtual int GetOverallBrightnessRange(int &minimum, int &maximum) = 0;
  virtual int GetPerColorBrightness(int const &channel, int &value) = 0;
  virtual int SetPerColorBrightness(int const &channel, int const &value) = 0;
  virtual int GetPerColorBrightnessRange(int const &channel, int &minimum, int &maximum) = 0;

  void SetSerialPortType(std::string const &type) { m_SerialPortType = type; }
  std::string GetSerialPortType() const { return m_SerialPortType; }
  std::string GetAddress() const { return m_Address; }
  // True only for the driver that stands for no projector.
  bool IsNull() const;
  // The sum of the address's characters as signed bytes (0 when empty).
  int GetUniqueIDFromPort() const;

  // The 11 state values in table order; the drivers' results are not
  // collected.
  void GetState(int *const state);
  int WriteState(char const *const file);
  // 0; the reader's code; 1 for a list of other than 11 values.
  int ReadState(char const *const file);
  // The state file of this projector in the information directory.
  int WriteState();
  int ReadState();
  // "ProjectorStateProjector_<id>_<address>": named by the whole address,
  // so two addresses with one character sum keep separate files. Characters
  // other than letters, digits, '.' and '-' are written as "_" and two hex
  // digits, so the name stays inside the folder and is one name per address.
  std::string GetStateFileName() const;
  // The address as it stands in state file names: letters, digits, '.' and
  // '-' kept, every other character "_" and two hex digits.
  std::string GetAddressForFileName() const;

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    HardwareObject::PrintSelf(os, indent);
  }

protected:
  ProjectorConnection() = default;
  ~ProjectorConnection() override = default;

  void *m_Transport = nullptr; // the driver's, which also releases it
  std::string m_Address;
  std::string m_SerialPortType = "SerialPort";
  int m_MaxGainStep = -1;

private:
  int StepGain(int const &channel, int const &step, bool increase);

  kvxNoCopyMacro(ProjectorConnection);
};
} // namespace kvx

#endif
