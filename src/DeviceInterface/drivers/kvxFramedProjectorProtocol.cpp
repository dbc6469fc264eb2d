#include "kvxFramedProjectorProtocol.h"

#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxSetGet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace kvx
{
unsigned char const FramedProjectorProtocol::m_ExpectedResponse[6] = {0xFE, 0x01, 0x00,
                                                                      0x06, 0x07, 0xFF};

namespace
{
// BT.709 primaries with D65 white: linear RGB to XYZ, and back.
double const RGBToXYZ[3][3] = {
    {0.412453, 0.357580, 0.180423}, {0.212671, 0.715160, 0.072169}, {0.019334, 0.119193, 0.950227}};
double const XYZToRGB[3][3] = {{3.240479, -1.537150, -0.498535},
                               {-0.969256, 1.875992, 0.041556},
                               {0.055648, -0.204043, 1.057311}};

std::string Bytes(std::initializer_list<unsigned char> bytes)
{
  return std::string(bytes.begin(), bytes.end());
}

// The bytes 80, FE and FF never appear inside a frame.
void AppendEscaped(std::string &frame, unsigned char byte)
{
  char first = 0;
  char second = 0;
  if (FramedProjectorProtocol::EscapeSpecialCharacter(char(byte), first, second))
  {
    frame += first;
    frame += second;
  }
  else
  {
    frame += char(byte);
  }
}

unsigned char const ColourCode[3] = {0x87, 0x88, 0x89};
unsigned char const PresetCode[3] = {0x8D, 0x8E, 0x8F};
} // namespace

bool FramedProjectorProtocol::EscapeSpecialCharacter(char c, char &first, char &second)
{
  unsigned char const byte = static_cast<unsigned char>(c);
  if (byte != 0x80 && byte != 0xFE && byte != 0xFF)
  {
    return false;
  }
  first = char(0x80);
  second = char(byte == 0x80 ? 0x00 : byte == 0xFE ? 0x7E : 0x7F);
  return true;
}

bool FramedProjectorProtocol::EscapeSpecialCharacter(char *frame, int &length)
{
  if (!frame || length < 1)
  {
    return false;
  }
  char first = 0;
  char second = 0;
  if (!EscapeSpecialCharacter(frame[length - 1], first, second))
  {
    return false;
  }
  frame[length - 1] = first;
  frame[length] = second;
  ++length;
  return true;
}

std::string FramedProjectorProtocol::BuildFrame(unsigned char address, std::string const &command,
                                                std::string const &data)
{
  std::string frame = Bytes({0xFE, address});
  frame += command;
  for (char c : data)
  {
    AppendEscaped(frame, static_cast<unsigned char>(c));
  }
  AppendEscaped(frame, static_cast<unsigned char>(FindChecksum(frame.data(), int(frame.size()))));
  frame += char(0xFF);
  return frame;
}

int FramedProjectorProtocol::FindChecksum(char const *frame, int length)
{
  unsigned sum = 0;
  for (int i = 1; i < length; ++i)
  {
    sum += static_cast<unsigned char>(frame[i]);
  }
  return int(sum & 0xFF);
}

unsigned char FramedProjectorProtocol::DecodeSpecialCharacter(char const *reply, int &index)
{
  unsigned char const byte = static_cast<unsigned char>(reply[index]);
  if (byte != 0x80)
  {
    return byte;
  }
  ++index;
  unsigned char const next = static_cast<unsigned char>(reply[index]);
  return next == 0x7E ? 0xFE : next == 0x7F ? 0xFF : 0x80;
}

int FramedProjectorProtocol::NotInitialized() const
{
  char text[512];
  std::snprintf(text, sizeof text, "The connection to projector %s has not been intialized.",
                FramedPeerAddress().c_str());
  return kvxCustomErrorMacro(KVX_CANNOT_CONNECT_TO_NETWORK_ID, text);
}

int FramedProjectorProtocol::Command(std::string const &command, std::string const &data,
                                     bool confirm)
{
  m_ReplyLength = 0;
  if (int const r = ExchangeFrame(BuildFrame(m_ProjectorAddress, command, data)))
  {
    return r;
  }
  if (confirm)
  {
    bool const confirmed = m_ReplyLength > 9 && m_Reply[8] == 0x00 && m_Reply[9] == 0x01;
    if (!confirmed)
    {
      kvxErrorMacro(<< "Projector " << FramedPeerAddress() << " did not confirm the command");
      return KVX_UNABLE_TO_OPEN_COMMUNICATION;
    }
  }
  return KVX_SUCCESS;
}

bool FramedProjectorProtocol::ReadValue(int &position, int &value) const
{
  if (position < 0 || position >= m_ReplyLength)
  {
    return false;
  }
  // An escape needs its second byte within the reply.
  if (static_cast<unsigned char>(m_Reply[position]) == 0x80 && position + 1 >= m_ReplyLength)
  {
    return false;
  }
  value = DecodeSpecialCharacter(m_Reply, position);
  ++position;
  return true;
}

bool FramedProjectorProtocol::ReadWord(int &position, int &value) const
{
  int high = 0;
  int low = 0;
  if (!ReadValue(position, high) || !ReadValue(position, low))
  {
    return false;
  }
  value = high * 256 + low;
  return true;
}

int FramedProjectorProtocol::ShortAnswer(char const *what) const
{
  char text[512];
  std::snprintf(text, sizeof text, "Projector %s: the answer to %s is too short (%d bytes).",
                FramedPeerAddress().c_str(), what, m_ReplyLength);
  return kvxCustomErrorMacro(KVX_DID_NOT_GET_EXPECTED_RESPONSE, text);
}

int FramedProjectorProtocol::EOPOn()
{
  return Command(Bytes({0x00, 0x01, 0x01}), "", true);
}

int FramedProjectorProtocol::SelectSource(int source)
{
  return Command(Bytes({0x38, static_cast<unsigned char>(source == 1 ? 0x05 : 0x02)}), "", true);
}

int FramedProjectorProtocol::InputWhiteBalancePreset(int const &colour)
{
  if (colour < 0 || colour > 2)
  {
    return KVX_INVALID_PARAMETERS;
  }
  return Command(Bytes({0x22, PresetCode[colour]}), Bytes({0x32}), true);
}

int FramedProjectorProtocol::InputWhiteBalanceWrite(int const &colour, int const &value)
{
  if (colour < 0 || colour > 2 || value < 0 || value > 255)
  {
    return KVX_INVALID_PARAMETERS;
  }
  return Command(Bytes({0x20, ColourCode[colour]}), Bytes({static_cast<unsigned char>(value)}),
                 true);
}

int FramedProjectorProtocol::InputWhiteBalanceRead(int const &colour, int &value)
{
  if (colour < 0 || colour > 2)
  {
    return KVX_INVALID_PARAMETERS;
  }
  if (int const r = Command(Bytes({0x21, ColourCode[colour]}), "", true))
  {
    return r;
  }
  int position = 10;
  return ReadValue(position, value) ? KVX_SUCCESS : ShortAnswer("the white balance read");
}

int FramedProjectorProtocol::ContrastSetIntensity(int const &value)
{
  if (value < 0 || value > 100)
  {
    return KVX_INVALID_PARAMETERS;
  }
  return Command(Bytes({0x20, 0x01}), Bytes({static_cast<unsigned char>(value)}), true);
}

int FramedProjectorProtocol::ContrastGetIntensity(int &value)
{
  if (int const r = Command(Bytes({0x21, 0x01}), "", true))
  {
    return r;
  }
  int position = 10;
  return ReadValue(position, value) ? KVX_SUCCESS : ShortAnswer("the contrast read");
}

int FramedProjectorProtocol::ReadDynaColorDesired(double *const x, double *const y, double *const L)
{
  if (int const r = Command(Bytes({0xFD, 0x15, 0x16, 0x01}), "", false))
  {
    return r;
  }
  int position = 12;
  for (int i = 0; i < NumDynaColorEntries; ++i)
  {
    int vx = 0, vy = 0, vL = 0;
    if (!ReadWord(position, vx) || !ReadWord(position, vy) || !ReadWord(position, vL))
    {
      return ShortAnswer("the DynaColor read");
    }
    x[i] = vx / 1000.0;
    y[i] = vy / 1000.0;
    L[i] = vL / 1000.0;
  }
  return KVX_SUCCESS;
}

int FramedProjectorProtocol::WriteDynaColorDesired(double *const x, double *const y,
                                                   double *const L)
{
  std::string data;
  for (int i = 0; i < NumDynaColorEntries; ++i)
  {
    for (double v : {x[i], y[i], L[i]})
    {
      int const word = int(v * 1000.0 + 0.5) & 0xFFFF;
      data += char(word >> 8);
      data += char(word & 0xFF);
    }
  }
  return Command(Bytes({0xFD, 0x15, 0x21, 0x01}), data, true);
}

int FramedProjectorProtocol::WriteDynaColorDefaultDesired()
{
  return Command(Bytes({0xFD, 0x15, 0x1A, 0x01}), "", true);
}

int FramedProjectorProtocol::ReadDynaColorLMax(double *const L)
{
  if (int const r = Command(Bytes({0xFD, 0x15, 0x1B, 0x01}), "", true))
  {
    return r;
  }
  int position = 12;
  for (int i = 0; i < NumDynaColorEntries; ++i)
  {
    int v = 0;
    if (!ReadWord(position, v))
    {
      return ShortAnswer("the DynaColor maximum read");
    }
    L[i] = v / 1000.0;
  }
  return KVX_SUCCESS;
}

int FramedProjectorProtocol::SendToFormatter()
{
  return Command(Bytes({0xFD, 0x15, 0x17, 0x01}), "", true);
}

int FramedProjectorProtocol::SetCLOCoordinate(int const &coordinate)
{
  if (coordinate < 0 || coordinate > 5000)
  {
    return KVX_INVALID_PARAMETERS;
  }
  return Command(Bytes({0xFD, 0x13, 0x0F}),
                 Bytes({static_cast<unsigned char>(coordinate >> 8),
                        static_cast<unsigned char>(coordinate & 0xFF)}),
                 true);
}

int FramedProjectorProtocol::GetCLOCoordinate(int &coordinate)
{
  if (int const r = Command(Bytes({0xFD, 0x13, 0x10}), "", false))
  {
    return r;
  }
  int position = 11;
  return ReadWord(position, coordinate) ? KVX_SUCCESS : ShortAnswer("the CLO read");
}

int FramedProjectorProtocol::CLOExecute()
{
  return Command(Bytes({0xFD, 0x13, 0x11}), "", true);
}

int FramedProjectorProtocol::CLOOn()
{
  return Command(Bytes({0xFD, 0x13, 0x0D}), "", true);
}

int FramedProjectorProtocol::CLOOff()
{
  return Command(Bytes({0xFD, 0x13, 0x0E}), "", true);
}

int FramedProjectorProtocol::CLOSetIntensity(int const &value)
{
  if (value < CLO_INTENSITY_MIN_VALUE || value > CLO_INTENSITY_MAX_VALUE)
  {
    return KVX_INVALID_PARAMETERS;
  }
  if (int const r = SetCLOCoordinate(CLOValueToCoordinate(value)))
  {
    return r;
  }
  if (int const r = CLOExecute())
  {
    return r;
  }
  m_CLOIntensity = value;
  return KVX_SUCCESS;
}

int FramedProjectorProtocol::CLOGetIntensity(int &value)
{
  value = m_CLOIntensity;
  return KVX_SUCCESS;
}

int FramedProjectorProtocol::DynaColorWhiteBalanceRead(int const &colour, int &value)
{
  if (colour < 0 || colour > 2)
  {
    return KVX_INVALID_PARAMETERS;
  }
  value = m_WhiteBalance[colour];
  return KVX_SUCCESS;
}

int FramedProjectorProtocol::DynaColorWhiteBalanceWrite(int const &colour, int const &value)
{
  if (colour < 0 || colour > 2)
  {
    kvxErrorMacro(<< "Projector " << FramedPeerAddress() << ": no colour " << colour);
    return KVX_INVALID_PARAMETERS;
  }
  double rgb[3];
  for (int c = 0; c < 3; ++c)
  {
    rgb[c] = RGBValueToCoordinate(c, c == colour ? value : m_WhiteBalance[c]);
  }
  double x[NumDynaColorEntries], y[NumDynaColorEntries], L[NumDynaColorEntries];
  if (int const r = ReadDynaColorDesired(x, y, L))
  {
    return r;
  }
  int const white = NumDynaColorEntries - 1;
  double luminance = 0.0;
  RGBToxyL(rgb[0], rgb[1], rgb[2], x[white], y[white], luminance);
  L[white] = 1.0;
  if (int const r = WriteDynaColorDesired(x, y, L))
  {
    return r;
  }
  if (int const r = SendToFormatter())
  {
    return r;
  }
  m_WhiteBalance[colour] = value;
  return KVX_SUCCESS;
}

int FramedProjectorProtocol::RGBToxyL(double const r, double const g, double const b, double &x,
                                      double &y, double &L) const
{
  double const X = RGBToXYZ[0][0] * r + RGBToXYZ[0][1] * g + RGBToXYZ[0][2] * b;
  double const Y = RGBToXYZ[1][0] * r + RGBToXYZ[1][1] * g + RGBToXYZ[1][2] * b;
  double const Z = RGBToXYZ[2][0] * r + RGBToXYZ[2][1] * g + RGBToXYZ[2][2] * b;
  double const sum = X + Y + Z;
  if (std::fabs(sum) <= 0.001)
  {
    x = m_DefaultX;
    y = m_DefaultY;
    L = 0.0;
    return KVX_SUCCESS;
  }
  x = X / sum;
  y = Y / sum;
  L = Y;
  return KVX_SUCCESS;
}

int FramedProjectorProtocol::xyLToRGB(double const x, double const y, double const L, double &r,
                                      double &g, double &b) const
{
  // A zero y has no colour; it is taken as black rather than divided by.
  double const X = y != 0.0 ? x * L / y : 0.0;
  double const Y = L;
  double const Z = y != 0.0 ? (1.0 - x - y) * L / y : 0.0;
  r = XYZToRGB[0][0] * X + XYZToRGB[0][1] * Y + XYZToRGB[0][2] * Z;
  g = XYZToRGB[1][0] * X + XYZToRGB[1][1] * Y + XYZToRGB[1][2] * Z;
  b = XYZToRGB[2][0] * X + XYZToRGB[2][1] * Y + XYZToRGB[2][2] * Z;
  return KVX_SUCCESS;
}

double FramedProjectorProtocol::RGBValueToCoordinate(int const &colour, int const &value) const
{
  double const v = std::clamp(value, DYNACOLOR_MIN_RGB_VALUE, DYNACOLOR_MAX_RGB_VALUE) / 100.0;
  return (v * 0.8 + 0.1) * m_LMax[colour];
}

int FramedProjectorProtocol::RGBCoordinateToValue(int const &colour, double const &coordinate) const
{
  double c = m_LMax[colour] != 0.0 ? coordinate / m_LMax[colour] : 0.0;
  c = std::clamp(c, 0.0, 1.0);
  return int((c - 0.1) / 0.8 * 100.0 + 0.5);
}

int FramedProjectorProtocol::CLOValueToCoordinate(int const &value)
{
  double const v = std::clamp(value / 100.0, 0.0, 1.0);
  return int(v * 4900.0 + 100.0 + 0.5);
}

int FramedProjectorProtocol::CLOCoordinateToValue(int const &coordinate)
{
  double const c = std::clamp((coordinate - 100) / 4900.0, 0.0, 1.0);
  return int(c * 100.0 + 0.5);
}
} // namespace kvx
