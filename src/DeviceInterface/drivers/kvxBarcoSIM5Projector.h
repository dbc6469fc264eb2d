// kvx::BarcoSIM5Projector drives a Barco SIM5 projector over TCP. Every
// command is one escaped frame with a checksum (FE, address, command, data,
// checksum, FF); the projector answers with a fixed acknowledgement and then
// an answer frame. The contrast light output (CLO) serves as the overall
// contrast, the white point of the DynaColor table as the per-colour contrast.
// Each command opens the transport, exchanges its frame and closes it again.
//
//   kvx::BarcoSIM5Projector *barco = kvx::BarcoSIM5Projector::New();
//   int err = barco->InitializeProjector(address, factory); // factory("TCPPort")
//   if (!err) err = barco->SetOverallContrast(50);          // CLO coordinate 2550
//   barco->Release();
#ifndef kvxBarcoSIM5Projector_h
#define kvxBarcoSIM5Projector_h

#include "kvxProjectorConnection.h"

namespace kvx
{
class BarcoSIM5Projector : public ProjectorConnection
{
public:
  kvxTypeMacro(BarcoSIM5Projector, ProjectorConnection);
  kvxNewMacro(BarcoSIM5Projector);

  static constexpr int RECEIVE_BUFFER_SIZE = 2048;
  static constexpr int CLO_INTENSITY_MIN_VALUE = 0;
  static constexpr int CLO_INTENSITY_MAX_VALUE = 100;
  static constexpr int DYNACOLOR_MIN_RGB_VALUE = 0;
  static constexpr int DYNACOLOR_MAX_RGB_VALUE = 100;
  // Entries of the DynaColor tables; the last is white.
  static constexpr int NumDynaColorEntries = 7;
  // The acknowledgement that precedes every answer.
  static unsigned char const m_ExpectedResponse[6];

  bool CanUseCommunicationClasses() override { return true; }
  void GetName(wchar_t *const name) override;
  using ProjectorConnection::InitializeProjector;
  // 47 when the factory gives no transport; else the first failing step of
  // EOPOn, the lamp check (switching it on when off) and CLOOn.
  int InitializeProjector(char *address, CommunicationBase *(*factory)(std::string)) override;
  int SetDefaults() override;
  int ShutterProjector() override { return KVX_NOT_IMPLEMENTED; }
  int UnShutterProjector() override { return KVX_NOT_IMPLEMENTED; }
  int LightBulbOn() override;
  int LightBulbOff() override;
  int IsLightBulbOn(int &on) override;
  int SelectVideoInput(int) override { return KVX_SUCCESS; }
  int GetColorTemp(int const &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetColorTemp(int const &, int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetColorTempRange(int const &, int &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int GetOverallContrast(int &value) override;
  int SetOverallContrast(int const &value) override { return CLOSetIntensity(value); }
  int GetOverallContrastRange(int &minimum, int &maximum) override;
  int GetPerColorContrast(int const &channel, int &value) override;
  // 149 for a colour outside 0..2.
  int SetPerColorContrast(int const &channel, int const &value) override;
  int GetPerColorContrastRange(int const &channel, int &minimum, int &maximum) override;
  int GetOverallBrightness(int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetOverallBrightness(int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetOverallBrightnessRange(int &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int GetPerColorBrightness(int const &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetPerColorBrightness(int const &, int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetPerColorBrightnessRange(int const &, int &, int &) override { return KVX_NOT_IMPLEMENTED; }

  // The frame of a command: FE, address, the command bytes as they are, the
  // data bytes and the checksum escaped, FF.
  static std::string BuildFrame(unsigned char address, std::string const &command,
                                std::string const &data);

  // Colour conversions (BT.709 primaries, D65 white); always 0.
  int RGBToxyL(double const r, double const g, double const b, double &x, double &y,
               double &L) const;
  int xyLToRGB(double const x, double const y, double const L, double &r, double &g,
               double &b) const;
  double RGBValueToCoordinate(int const &colour, int const &value) const;
  int RGBCoordinateToValue(int const &colour, double const &coordinate) const;
  static int CLOValueToCoordinate(int const &value);
  static int CLOCoordinateToValue(int const &coordinate);

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    ProjectorConnection::PrintSelf(os, indent);
  }

protected:
  BarcoSIM5Projector();
  ~BarcoSIM5Projector() override;

  int EOPOn();
  int SelectSource(int source);
  int InputWhiteBalancePreset(int const &colour);
  int InputWhiteBalanceWrite(int const &colour, int const &value);
  int InputWhiteBalanceRead(int const &colour, int &value);
  int ContrastSetIntensity(int const &value);
  int ContrastGetIntensity(int &value);
  int ReadDynaColorDesired(double *const x, double *const y, double *const L);
  int WriteDynaColorDesired(double *const x, double *const y, double *const L);
  int WriteDynaColorDefaultDesired();
  int ReadDynaColorLMax(double *const L);
  int SendToFormatter();
  int SetCLOCoordinate(int const &coordinate);
  int GetCLOCoordinate(int &coordinate);
  int CLOExecute();
  int CLOOn();
  int CLOOff();
  int CLOSetIntensity(int const &value);
  int DynaColorWhiteBalanceWrite(int const &colour, int const &value);

  // One exchange: the frame out, the acknowledgement checked, the answer
  // frame collected (with `waitForData`) into `reply` (RECEIVE_BUFFER_SIZE
  // bytes); 0, 137 or the transport's code.
  int SendAndReceiveData(char const *frame, int length, char *reply, int &replyLength,
                         int waitForData);
  // A whole command: open, exchange, close. With `confirm`, the answer must
  // hold 00 01 at positions 8 and 9 (else 147).
  int Command(std::string const &command, std::string const &data, bool confirm);
  // The value byte at `position` of the last reply, escapes decoded;
  // `position` moves past it. False beyond the bytes held.
  bool ReadValue(int &position, int &value) const;
  // Two value bytes, high first, from `position`.
  bool ReadWord(int &position, int &value) const;
  // 137 for an answer too short to hold a value.
  int ShortAnswer(char const *what);

  int m_TCPPort = 6363;
  unsigned char m_ProjectorAddressByte = 0;
  CommunicationBase *m_Communication = nullptr;
  int m_WhiteBalance[3] = {50, 50, 50};
  int m_ContrastIntensity = 50;
  double m_WhiteMaximum[3] = {0.0, 0.0, 0.0};
  float m_WhiteChromaticityX = -5.0f;
  float m_WhiteChromaticityY = -5.0f;
  char m_Reply[RECEIVE_BUFFER_SIZE];
  int m_ReplyLength = 0;

private:
  kvxNoCopyMacro(BarcoSIM5Projector);
};
} // namespace kvx

#endif
