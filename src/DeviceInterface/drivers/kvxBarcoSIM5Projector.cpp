#include "kvxBarcoSIM5Projector.h"

#include "kvxClassInitializer.h"
#include "kvxCommunicationBase.h"
#include "kvxErrorHelper.h"
#include "kvxTCPCommunication.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace kvx
{
unsigned char const BarcoSIM5Projector::m_ExpectedResponse[6] = {0xFE, 0x01, 0x00,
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
  if (byte == 0x80)
  {
    frame += Bytes({0x80, 0x00});
  }
  else if (byte == 0xFE)
  {
    frame += Bytes({0x80, 0x7E});
  }
  else if (byte == 0xFF)
  {
    frame += Bytes({0x80, 0x7F});
  }
  else
  {
    frame += char(byte);
  }
}

std::string HexDump(unsigned char const *bytes, int count)
{
  std::string text;
  char one[8];
  for (int i = 0; i < count; ++i)
  {
    std::snprintf(one, sizeof one, "\\x%02x", unsigned(bytes[i]));
    text += one;
  }
  return text;
}

unsigned char const ColourCode[3] = {0x87, 0x88, 0x89};
unsigned char const PresetCode[3] = {0x8D, 0x8E, 0x8F};
} // namespace

BarcoSIM5Projector::BarcoSIM5Projector()
{
  ClassInitializer::Get("MaxGainStep", m_MaxGainStep, 8, 1, 100);
}

BarcoSIM5Projector::~BarcoSIM5Projector()
{
  if (m_Communication)
  {
    m_Communication->Close();
    m_Communication->Release();
    m_Communication = nullptr;
  }
}

void BarcoSIM5Projector::GetName(wchar_t *const name)
{
  std::wcscpy(name, L"Barco SIM5 Projector");
}

std::string BarcoSIM5Projector::BuildFrame(unsigned char address, std::string const &command,
                                           std::string const &data)
{
  std::string frame = Bytes({0xFE, address});
  frame += command;
  for (char c : data)
  {
    AppendEscaped(frame, static_cast<unsigned char>(c));
  }
  unsigned sum = 0;
  for (size_t i = 1; i < frame.size(); ++i)
  {
    sum += static_cast<unsigned char>(frame[i]);
  }
  AppendEscaped(frame, static_cast<unsigned char>(sum & 0xFF));
  frame += char(0xFF);
  return frame;
}

int BarcoSIM5Projector::SendAndReceiveData(char const *frame, int length, char *reply,
                                           int &replyLength, int waitForData)
{
  replyLength = 0;
  int result =
      m_Communication->SendDataAndWait(reinterpret_cast<unsigned char const *>(frame), length, 100);
  if (result)
  {
    return result;
  }
  result = m_Communication->ReceiveData(RECEIVE_BUFFER_SIZE);
  if (result)
  {
    return result;
  }
  int received = std::min(m_Communication->GetNumBytesReceived(), RECEIVE_BUFFER_SIZE);
  unsigned char const *bytes = m_Communication->GetReceivedBuffer();
  kvxMessageAtLineMacro(153, << "Initial number of bytes received: " << received);

  // Whatever came before the start of the acknowledgement is dropped.
  int start = 0;
  while (start < received && bytes[start] != 0xFE)
  {
    ++start;
  }
  replyLength = received - start;
  std::memcpy(reply, bytes + start, static_cast<size_t>(replyLength));

  int const expected = int(sizeof m_ExpectedResponse);
  if (replyLength < expected || std::memcmp(reply, m_ExpectedResponse, expected) != 0)
  {
    char text[1024];
    std::snprintf(
        text, sizeof text, "Projector %s: response %s disagrees with expected response %s.",
        m_Address.c_str(),
        HexDump(reinterpret_cast<unsigned char const *>(reply), std::min(replyLength, 100)).c_str(),
        HexDump(m_ExpectedResponse, expected).c_str());
    return kvxCustomErrorMacro(KVX_DID_NOT_GET_EXPECTED_RESPONSE, text);
  }
  if (!waitForData)
  {
    return KVX_SUCCESS;
  }
  // The answer frame is complete once more than the acknowledgement is held
  // and the last byte ends a frame; a reply that never completes is kept as
  // far as it came, and the commands find their positions missing.
  auto complete = [&]
  { return replyLength > expected && static_cast<unsigned char>(reply[replyLength - 1]) == 0xFF; };
  for (int tries = 0; !complete() && tries < 100 && replyLength < RECEIVE_BUFFER_SIZE; ++tries)
  {
    if (m_Communication->ReceiveData(RECEIVE_BUFFER_SIZE) != KVX_SUCCESS)
    {
      // Nothing more comes: the answer stays as far as it came.
      kvxWarningMacro(<< "Projector " << m_Address << ": the answer ended after " << replyLength
                      << " bytes");
      break;
    }
    int const more =
        std::min(m_Communication->GetNumBytesReceived(), RECEIVE_BUFFER_SIZE - replyLength);
    std::memcpy(reply + replyLength, m_Communication->GetReceivedBuffer(),
                static_cast<size_t>(more));
    replyLength += more;
  }
  kvxMessageAtLineMacro(217, << "Total number of bytes received: " << replyLength);
  return KVX_SUCCESS;
}

int BarcoSIM5Projector::Command(std::string const &command, std::string const &data, bool confirm)
{
  m_ReplyLength = 0;
  if (!m_Communication)
  {
    char text[512];
    std::snprintf(text, sizeof text, "The connection to projector %s has not been intialized.",
                  m_Address.c_str());
    return kvxCustomErrorMacro(KVX_CANNOT_CONNECT_TO_NETWORK_ID, text);
  }
  int result = m_Communication->Open();
  if (result)
  {
    return result;
  }
  std::string const frame = BuildFrame(m_ProjectorAddressByte, command, data);
  result = SendAndReceiveData(frame.data(), int(frame.size()), m_Reply, m_ReplyLength, 1);
  if (result)
  {
    // The connection stays as it is; the next command opens it again.
    return result;
  }
  m_Communication->Close();
  if (confirm)
  {
    bool const confirmed = m_ReplyLength > 9 && m_Reply[8] == 0x00 && m_Reply[9] == 0x01;
    if (!confirmed)
    {
      kvxErrorMacro(<< "Projector " << m_Address << " did not confirm the command");
      return KVX_UNABLE_TO_OPEN_COMMUNICATION;
    }
  }
  return KVX_SUCCESS;
}

bool BarcoSIM5Projector::ReadValue(int &position, int &value) const
{
  if (position < 0 || position >= m_ReplyLength)
  {
    return false;
  }
  unsigned char const byte = static_cast<unsigned char>(m_Reply[position]);
  if (byte != 0x80)
  {
    value = byte;
    ++position;
    return true;
  }
  if (position + 1 >= m_ReplyLength)
  {
    return false;
  }
  unsigned char const next = static_cast<unsigned char>(m_Reply[position + 1]);
  value = next == 0x7E ? 0xFE : next == 0x7F ? 0xFF : 0x80;
  position += 2;
  return true;
}

bool BarcoSIM5Projector::ReadWord(int &position, int &value) const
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

int BarcoSIM5Projector::ShortAnswer(char const *what)
{
  char text[512];
  std::snprintf(text, sizeof text, "Projector %s: the answer to %s is too short (%d bytes).",
                m_Address.c_str(), what, m_ReplyLength);
  return kvxCustomErrorMacro(KVX_DID_NOT_GET_EXPECTED_RESPONSE, text);
}

int BarcoSIM5Projector::InitializeProjector(char *address,
                                            CommunicationBase *(*factory)(std::string))
{
  m_Address = address ? address : "";
  ClassInitializer::Get("BarcoTCPPortNumber", m_TCPPort, 6363, 0, 100000);
  if (m_Communication)
  {
    m_Communication->Close();
    m_Communication->Release();
    m_Communication = nullptr;
  }
  m_Communication = factory ? factory("TCPPort") : nullptr;
  if (!m_Communication)
  {
    char text[512];
    std::snprintf(text, sizeof text, "The connection to projector %s has not been intialized.",
                  m_Address.c_str());
    return kvxCustomErrorMacro(KVX_CANNOT_CONNECT_TO_NETWORK_ID, text);
  }
  m_Communication->SetPortName(m_Address);
  if (TCPCommunication *tcp = dynamic_cast<TCPCommunication *>(m_Communication))
  {
    tcp->SetPortNumber(m_TCPPort);
  }
  m_Communication->SetDeviceNameForErrorMessages("Barco SIM5 Projector");
  m_Communication->SetTimeOutInMilliSeconds(60000);
  m_Communication->SetTimeOutStepInMilliSeconds(100);

  if (int const r = EOPOn())
  {
    return r;
  }
  int on = 0;
  if (int const r = IsLightBulbOn(on))
  {
    return r;
  }
  if (!on)
  {
    if (int const r = LightBulbOn())
    {
      return r;
    }
  }
  return CLOOn();
}

int BarcoSIM5Projector::EOPOn()
{
  return Command(Bytes({0x00, 0x01, 0x01}), "", true);
}

int BarcoSIM5Projector::IsLightBulbOn(int &on)
{
  if (int const r = Command(Bytes({0x67}), "", false))
  {
    return r;
  }
  int position = 9;
  int value = 0;
  if (!ReadValue(position, value))
  {
    return ShortAnswer("the lamp query");
  }
  on = value & 1;
  return KVX_SUCCESS;
}

int BarcoSIM5Projector::LightBulbOn()
{
  if (!m_Communication)
  {
    return Command(Bytes({0x65}), "", true);
  }
  // The lamp takes its time to strike before the projector answers.
  int const timeOut = m_Communication->GetTimeOutInMilliSeconds();
  m_Communication->SetTimeOutInMilliSeconds(120000);
  int const result = Command(Bytes({0x65}), "", true);
  if (!result)
  {
    m_Communication->SetTimeOutInMilliSeconds(timeOut);
  }
  return result;
}

int BarcoSIM5Projector::LightBulbOff()
{
  return Command(Bytes({0x66}), "", true);
}

int BarcoSIM5Projector::SelectSource(int source)
{
  return Command(Bytes({0x38, static_cast<unsigned char>(source == 1 ? 0x05 : 0x02)}), "", true);
}

int BarcoSIM5Projector::InputWhiteBalancePreset(int const &colour)
{
  if (colour < 0 || colour > 2)
  {
    return KVX_INVALID_PARAMETERS;
  }
  return Command(Bytes({0x22, PresetCode[colour]}), Bytes({0x32}), true);
}

int BarcoSIM5Projector::InputWhiteBalanceWrite(int const &colour, int const &value)
{
  if (colour < 0 || colour > 2 || value < 0 || value > 255)
  {
    return KVX_INVALID_PARAMETERS;
  }
  return Command(Bytes({0x20, ColourCode[colour]}), Bytes({static_cast<unsigned char>(value)}),
                 true);
}

int BarcoSIM5Projector::InputWhiteBalanceRead(int const &colour, int &value)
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

int BarcoSIM5Projector::ContrastSetIntensity(int const &value)
{
  if (value < 0 || value > 100)
  {
    return KVX_INVALID_PARAMETERS;
  }
  return Command(Bytes({0x20, 0x01}), Bytes({static_cast<unsigned char>(value)}), true);
}

int BarcoSIM5Projector::ContrastGetIntensity(int &value)
{
  if (int const r = Command(Bytes({0x21, 0x01}), "", true))
  {
    return r;
  }
  int position = 10;
  return ReadValue(position, value) ? KVX_SUCCESS : ShortAnswer("the contrast read");
}

int BarcoSIM5Projector::ReadDynaColorDesired(double *const x, double *const y, double *const L)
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

int BarcoSIM5Projector::WriteDynaColorDesired(double *const x, double *const y, double *const L)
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

int BarcoSIM5Projector::WriteDynaColorDefaultDesired()
{
  return Command(Bytes({0xFD, 0x15, 0x1A, 0x01}), "", true);
}

int BarcoSIM5Projector::ReadDynaColorLMax(double *const L)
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

int BarcoSIM5Projector::SendToFormatter()
{
  return Command(Bytes({0xFD, 0x15, 0x17, 0x01}), "", true);
}

int BarcoSIM5Projector::SetCLOCoordinate(int const &coordinate)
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

int BarcoSIM5Projector::GetCLOCoordinate(int &coordinate)
{
  if (int const r = Command(Bytes({0xFD, 0x13, 0x10}), "", false))
  {
    return r;
  }
  int position = 11;
  return ReadWord(position, coordinate) ? KVX_SUCCESS : ShortAnswer("the CLO read");
}

int BarcoSIM5Projector::CLOExecute()
{
  return Command(Bytes({0xFD, 0x13, 0x11}), "", true);
}

int BarcoSIM5Projector::CLOOn()
{
  return Command(Bytes({0xFD, 0x13, 0x0D}), "", true);
}

int BarcoSIM5Projector::CLOOff()
{
  return Command(Bytes({0xFD, 0x13, 0x0E}), "", true);
}

int BarcoSIM5Projector::CLOSetIntensity(int const &value)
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
  m_ContrastIntensity = value;
  return KVX_SUCCESS;
}

int BarcoSIM5Projector::GetOverallContrast(int &value)
{
  value = m_ContrastIntensity;
  return KVX_SUCCESS;
}

int BarcoSIM5Projector::GetOverallContrastRange(int &minimum, int &maximum)
{
  minimum = CLO_INTENSITY_MIN_VALUE;
  maximum = CLO_INTENSITY_MAX_VALUE;
  return KVX_SUCCESS;
}

int BarcoSIM5Projector::GetPerColorContrast(int const &channel, int &value)
{
  if (channel < 0 || channel > 2)
  {
    return KVX_INVALID_PARAMETERS;
  }
  value = m_WhiteBalance[channel];
  return KVX_SUCCESS;
}

int BarcoSIM5Projector::SetPerColorContrast(int const &channel, int const &value)
{
  return DynaColorWhiteBalanceWrite(channel, value);
}

int BarcoSIM5Projector::GetPerColorContrastRange(int const &, int &minimum, int &maximum)
{
  minimum = DYNACOLOR_MIN_RGB_VALUE;
  maximum = DYNACOLOR_MAX_RGB_VALUE;
  return KVX_SUCCESS;
}

int BarcoSIM5Projector::DynaColorWhiteBalanceWrite(int const &colour, int const &value)
{
  if (colour < 0 || colour > 2)
  {
    kvxErrorMacro(<< "Projector " << m_Address << ": no colour " << colour);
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

int BarcoSIM5Projector::SetDefaults()
{
  int select = 0;
  ClassInitializer::Get("SelectBarcoSource", select, 0, 0, 1);
  if (select)
  {
    int source = 0;
    ClassInitializer::Get("BarcoSourceSignal", source, 0, 0, 1);
    if (int const r = SelectSource(source))
    {
      return r;
    }
  }
  if (int const r = WriteDynaColorDefaultDesired())
  {
    return r;
  }
  if (int const r = SendToFormatter())
  {
    return r;
  }
  double x[NumDynaColorEntries], y[NumDynaColorEntries], L[NumDynaColorEntries];
  if (int const r = ReadDynaColorDesired(x, y, L))
  {
    return r;
  }
  int const white = NumDynaColorEntries - 1;
  if (std::fabs(L[white] - 1.0) > 0.001)
  {
    kvxWarningAtLineMacro(1183, << "Expected the Luminance coordinate to be 1.0.");
  }
  m_WhiteChromaticityX = float(x[white]);
  m_WhiteChromaticityY = float(y[white]);
  xyLToRGB(x[white], y[white], L[white], m_WhiteMaximum[0], m_WhiteMaximum[1], m_WhiteMaximum[2]);
  double half[3];
  xyLToRGB(x[white], y[white], 0.5, half[0], half[1], half[2]);
  for (int c = 0; c < 3; ++c)
  {
    m_WhiteBalance[c] = RGBCoordinateToValue(c, half[c]);
  }
  int minimum = 0;
  int maximum = 0;
  GetOverallContrastRange(minimum, maximum);
  int intensity = 0;
  ClassInitializer::Get("BarcoDefaultIntensity", intensity, (minimum + maximum) / 2, minimum,
                        maximum);
  return CLOSetIntensity(intensity);
}

int BarcoSIM5Projector::RGBToxyL(double const r, double const g, double const b, double &x,
                                 double &y, double &L) const
{
  double const X = RGBToXYZ[0][0] * r + RGBToXYZ[0][1] * g + RGBToXYZ[0][2] * b;
  double const Y = RGBToXYZ[1][0] * r + RGBToXYZ[1][1] * g + RGBToXYZ[1][2] * b;
  double const Z = RGBToXYZ[2][0] * r + RGBToXYZ[2][1] * g + RGBToXYZ[2][2] * b;
  double const sum = X + Y + Z;
  if (std::fabs(sum) <= 0.001)
  {
    x = m_WhiteChromaticityX;
    y = m_WhiteChromaticityY;
    L = 0.0;
    return KVX_SUCCESS;
  }
  x = X / sum;
  y = Y / sum;
  L = Y;
  return KVX_SUCCESS;
}

int BarcoSIM5Projector::xyLToRGB(double const x, double const y, double const L, double &r,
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

double BarcoSIM5Projector::RGBValueToCoordinate(int const &colour, int const &value) const
{
  double const v = std::clamp(value, DYNACOLOR_MIN_RGB_VALUE, DYNACOLOR_MAX_RGB_VALUE) / 100.0;
  return (v * 0.8 + 0.1) * m_WhiteMaximum[colour];
}

int BarcoSIM5Projector::RGBCoordinateToValue(int const &colour, double const &coordinate) const
{
  double c = m_WhiteMaximum[colour] != 0.0 ? coordinate / m_WhiteMaximum[colour] : 0.0;
  c = std::clamp(c, 0.0, 1.0);
  return int((c - 0.1) / 0.8 * 100.0 + 0.5);
}

int BarcoSIM5Projector::CLOValueToCoordinate(int const &value)
{
  double const v = std::clamp(value / 100.0, 0.0, 1.0);
  return int(v * 4900.0 + 100.0 + 0.5);
}

int BarcoSIM5Projector::CLOCoordinateToValue(int const &coordinate)
{
  double const c = std::clamp((coordinate - 100) / 4900.0, 0.0, 1.0);
  return int(c * 100.0 + 0.5);
}
} // namespace kvx
