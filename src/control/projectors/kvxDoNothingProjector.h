// kvx::DoNothingProjector is the common part of the two drivers that reach no
// projector (the null driver of empty places and the "FakeProjector" type):
// every command succeeds and changes nothing, and the colour temperatures and
// contrasts are only remembered, in the range 0 to 255.
#ifndef kvxDoNothingProjector_h
#define kvxDoNothingProjector_h

#include "kvxProjectorConnection.h"

namespace kvx
{
class DoNothingProjector : public ProjectorConnection
{
public:
  kvxTypeMacro(DoNothingProjector, ProjectorConnection);

  using ProjectorConnection::InitializeProjector;
  // Keeps the address (the address file lists it) and connects nothing.
  int InitializeProjector(char *address, DeprecatedSerialPort *(*)(std::string)) override;
  int SetDefaults() override { return KVX_SUCCESS; }
  int ShutterProjector() override { return KVX_SUCCESS; }
  int UnShutterProjector() override { return KVX_SUCCESS; }
  int LightBulbOn() override { return KVX_SUCCESS; }
  int LightBulbOff() override { return KVX_SUCCESS; }
  // The flag is left as the caller had it.
  int IsLightBulbOn(int &) override { return KVX_SUCCESS; }
  int SelectVideoInput(int) override { return KVX_SUCCESS; }
  // Channels 0 to 2; 1 for another channel.
  int GetColorTemp(int const &channel, int &value) override;
  int SetColorTemp(int const &channel, int const &value) override;
  int GetColorTempRange(int const &channel, int &minimum, int &maximum) override;
  int GetOverallContrast(int &value) override;
  int SetOverallContrast(int const &value) override;
  int GetOverallContrastRange(int &minimum, int &maximum) override;
  int GetPerColorContrast(int const &channel, int &value) override;
  int SetPerColorContrast(int const &channel, int const &value) override;
  int GetPerColorContrastRange(int const &channel, int &minimum, int &maximum) override;
  int GetOverallBrightness(int &) override { return KVX_SUCCESS; }
  int SetOverallBrightness(int const &) override { return KVX_SUCCESS; }
  int GetOverallBrightnessRange(int &minimum, int &maximum) override;
  int GetPerColorBrightness(int const &, int &) override { return KVX_SUCCESS; }
  int SetPerColorBrightness(int const &, int const &) override { return KVX_SUCCESS; }
  int GetPerColorBrightnessRange(int const &channel, int &minimum, int &maximum) override;

  void PrintSelf(std::ostream &, Indent) const override {}

protected:
  explicit DoNothingProjector(int contrast);
  ~DoNothingProjector() override = default;

  static bool IsChannel(int const &channel) { return channel >= 0 && channel < NumColorChannel; }
  static int FullRange(int &minimum, int &maximum);

  int m_ColorTemp[NumColorChannel] = {0, 0, 0};
  int m_PerColorContrast[NumColorChannel];
  int m_OverallContrast;

private:
  kvxNoCopyMacro(DoNothingProjector);
};
} // namespace kvx

#endif
