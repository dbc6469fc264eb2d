#include "kvxBarcoSIM5Projector.h"

#include "kvxByteDump.h"
#include "kvxClassInitializer.h"
#include "kvxCommunicationBase.h"
#include "kvxDriverSteps.h"
#include "kvxErrorHelper.h"
#include "kvxTCPCommunication.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace kvx
{
namespace
{
std::string Bytes(std::initializer_list<unsigned char> bytes)
{
  return std::string(bytes.begin(), bytes.end());
}
} // namespace

BarcoSIM5Projector::BarcoSIM5Projector()
{
  // No maximum luminance until the defaults read the projector's white.
  std::fill(std::begin(m_LMax), std::end(m_LMax), 0.0);
  ClassInitializer::Get("MaxGainStep", m_MaxGainStep, 8, 1, 100);
}

BarcoSIM5Projector::~BarcoSIM5Projector()
{
  drivers::ReleaseTransport(m_Communication);
}

void BarcoSIM5Projector::GetName(wchar_t *const name)
{
  std::wcscpy(name, L"Barco SIM5 Projector");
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
        ByteDump(reinterpret_cast<unsigned char const *>(reply), std::min(replyLength, 100))
            .c_str(),
        ByteDump(m_ExpectedResponse, expected).c_str());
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

int BarcoSIM5Projector::ExchangeFrame(std::string const &frame)
{
  if (!m_Communication)
  {
    return NotInitialized();
  }
  if (int const result = m_Communication->Open())
  {
    return result;
  }
  if (int const result =
          SendAndReceiveData(frame.data(), int(frame.size()), m_Reply, m_ReplyLength, 1))
  {
    return result;
  }
  m_Communication->Close();
  return KVX_SUCCESS;
}

int BarcoSIM5Projector::InitializeProjector(char *address,
                                            CommunicationBase *(*factory)(std::string))
{
  m_Address = address ? address : "";
  ClassInitializer::Get("BarcoTCPPortNumber", m_TCPPort, 6363, 0, 100000);
  m_Communication = drivers::NewTransport(m_Communication, factory, "TCPPort", m_Address, m_TCPPort,
                                          "Barco SIM5 Projector");
  if (!m_Communication)
  {
    return NotInitialized();
  }
  m_Communication->SetTimeOutInMilliSeconds(60000);
  m_Communication->SetTimeOutStepInMilliSeconds(100);

  if (int const r = EOPOn())
  {
    return r;
  }
  if (int const r = drivers::SwitchLampOnWhenOff(*this))
  {
    return r;
  }
  return CLOOn();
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

int BarcoSIM5Projector::GetOverallContrast(int &value)
{
  value = m_CLOIntensity;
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
  m_DefaultX = float(x[white]);
  m_DefaultY = float(y[white]);
  xyLToRGB(x[white], y[white], L[white], m_LMax[0], m_LMax[1], m_LMax[2]);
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

} // namespace kvx
