// kvx::FramedProjectorProtocol is the framed byte protocol that the Barco SIM5
// and the Sanyo EF60 share for their colour engine: frames FE, address,
// command bytes, escaped data bytes, escaped checksum, FF; the DynaColor
// colour targets and white balance, the CLO light-output regulation, the
// input white balance, the source and a framed contrast. A driver mixes it in
// and supplies the exchange of one frame over its transport; the commands,
// the checks of their answers and the colour conversions are here.
//
//   class SomeProjector : public kvx::ProjectorConnection, public kvx::FramedProjectorProtocol
//   { int ExchangeFrame(std::string const &frame) override; ... };
//   int err = EOPOn();             // FE 00 00 01 01 02 FF, answered 00 01 at bytes 8, 9
#ifndef kvxFramedProjectorProtocol_h
#define kvxFramedProjectorProtocol_h

#include <string>

namespace kvx
{
class FramedProjectorProtocol
{
public:
  static constexpr int RECEIVE_BUFFER_SIZE = 2048;
  static constexpr int CLO_INTENSITY_MIN_VALUE = 0;
  static constexpr int CLO_INTENSITY_MAX_VALUE = 100;
  static constexpr int DYNACOLOR_MIN_RGB_VALUE = 0;
  static constexpr int DYNACOLOR_MAX_RGB_VALUE = 100;
  // Entries of the DynaColor tables; the last is white.
  static constexpr int NumDynaColorEntries = 7;
  // The acknowledgement of the Barco SIM5 that precedes every answer.
  static unsigned char const m_ExpectedResponse[6];

  // The frame of a command: FE, address, the command bytes as they are, the
  // data bytes and the checksum escaped, FF.
  static std::string BuildFrame(unsigned char address, std::string const &command,
                                std::string const &data);
  // True when `c` must be escaped, with the two bytes that replace it: 80
  // as 80 00, FE as 80 7E, FF as 80 7F.
  static bool EscapeSpecialCharacter(char c, char &first, char &second);
  // Replaces the last byte of the frame by its escaped form when needed,
  // lengthening the frame by one (the frame has room for it).
  static bool EscapeSpecialCharacter(char *frame, int &length);
  // The sum of the bytes from position 1 to `length` - 1, modulo 256.
  static int FindChecksum(char const *frame, int length);
  // The byte at `index`, an escape pair decoded; `index` is left on the last
  // byte read, so the caller steps past it.
  static unsigned char DecodeSpecialCharacter(char const *reply, int &index);

  // Colour conversions (BT.709 primaries, D65 white); always 0. Black has no
  // chromaticity: it gives the default (-5, -5) and luminance 0.
  int RGBToxyL(double const r, double const g, double const b, double &x, double &y,
               double &L) const;
  int xyLToRGB(double const x, double const y, double const L, double &r, double &g,
               double &b) const;
  double RGBValueToCoordinate(int const &colour, int const &value) const;
  int RGBCoordinateToValue(int const &colour, double const &coordinate) const;
  static int CLOValueToCoordinate(int const &value);
  static int CLOCoordinateToValue(int const &coordinate);

protected:
  FramedProjectorProtocol() = default;
  virtual ~FramedProjectorProtocol() = default;
  FramedProjectorProtocol(FramedProjectorProtocol const &) = delete;
  FramedProjectorProtocol &operator=(FramedProjectorProtocol const &) = delete;

  // Sends one frame and leaves the answer in m_Reply and m_ReplyLength; 0 or
  // the transport's code.
  virtual int ExchangeFrame(std::string const &frame) = 0;
  // The projector's address, for the texts of errors.
  virtual std::string FramedPeerAddress() const = 0;
  // 47 with "The connection to projector <address> has not been intialized.".
  int NotInitialized() const;

  // A whole command. With `confirm`, the answer must hold 00 01 at
  // positions 8 and 9 (else 147).
  int Command(std::string const &command, std::string const &data, bool confirm);
  // The value byte at `position` of the last reply, escapes decoded;
  // `position` moves past it. False beyond the bytes held.
  bool ReadValue(int &position, int &value) const;
  // Two value bytes, high first, from `position`.
  bool ReadWord(int &position, int &value) const;
  // 137 for an answer too short to hold a value.
  int ShortAnswer(char const *what) const;

  // The framed commands; a preset, colour or value out of range gives 149
  // before anything is sent.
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
  // 149 outside 0..100; on success the intensity is remembered.
  int CLOSetIntensity(int const &value);
  int CLOGetIntensity(int &value);
  // The white point of the DynaColor table from the remembered white
  // balance with `colour` replaced by `value`; 149 for a colour outside 0..2.
  int DynaColorWhiteBalanceWrite(int const &colour, int const &value);
  int DynaColorWhiteBalanceRead(int const &colour, int &value);

  unsigned char m_ProjectorAddress = 0;
  // The last white balance written per channel (0..100), the middle of the
  // range until then.
  int m_WhiteBalance[3] = {50, 50, 50};
  // The last light-output intensity set, in percent; the middle until then.
  int m_CLOIntensity = 50;
  // The maximum luminance per channel, the scale of the white balance. Only
  // the ratios matter for the white point's chromaticity, so equal scales
  // stand in until a driver measures them.
  double m_LMax[3] = {1.0, 1.0, 1.0};
  float m_DefaultX = -5.0f;
  float m_DefaultY = -5.0f;
  char m_Reply[RECEIVE_BUFFER_SIZE];
  int m_ReplyLength = 0;
};
} // namespace kvx

#endif
