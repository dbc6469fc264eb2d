#include "kvxToshibaTDPEW25Projector.h"

#include "kvxClock.h"
#include "kvxCommunicationBase.h"
#include "kvxDriverSteps.h"
#include "kvxErrorHelper.h"
#include "kvxSerialPortCommunication.h"
#include "kvxTCPCommunication.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

namespace kvx
{
char const ToshibaTDPEW25Projector::MessageOverallContrast[5] = {0x02, 'V', 'C', 'N', 0x03};
char const ToshibaTDPEW25Projector::MessageOverallBrightness[5] = {0x02, 'V', 'B', 'R', 0x03};
char const ToshibaTDPEW25Projector::MessageRedLevel[5] = {0x02, 'V', 'L', 'R', 0x03};
char const ToshibaTDPEW25Projector::MessageGreenLevel[5] = {0x02, 'V', 'L', 'G', 0x03};
char const ToshibaTDPEW25Projector::MessageBlueLevel[5] = {0x02, 'V', 'L', 'B', 0x03};
char const ToshibaTDPEW25Projector::MessageOverallContrastReturn[2] = {0x06, 0x0D};
char const ToshibaTDPEW25Projector::MessageOverallBrightnessReturn[2] = {0x06, 0x0D};
char const ToshibaTDPEW25Projector::MessageRedLevelReturn[2] = {0x06, 0x0D};
char const ToshibaTDPEW25Projector::MessageGreenLevelReturn[2] = {0x06, 0x0D};
char const ToshibaTDPEW25Projector::MessageBlueLevelReturn[2] = {0x06, 0x0D};
char const ToshibaTDPEW25Projector::MessageOn[5] = {0x02, 'P', 'O', 'N', 0x03};
char const ToshibaTDPEW25Projector::MessageOnReturn[3] = {0x06, 0x1B, 0x01};
char const ToshibaTDPEW25Projector::MessageOff[5] = {0x02, 'P', 'S', 'D', 0x03};
char const ToshibaTDPEW25Projector::MessageOffReturn[3] = {0x06, 0x0D, 0x02};
char const ToshibaTDPEW25Projector::MessageAdjustRight[5] = {0x02, 'A', 'R', 'G', 0x03};
char const ToshibaTDPEW25Projector::MessageAdjustRightReturn[2] = {0x06, 0x0D};
char const ToshibaTDPEW25Projector::MessageAdjustLeft[5] = {0x02, 'A', 'L', 'F', 0x03};
char const ToshibaTDPEW25Projector::MessageAdjustLeftReturn[2] = {0x06, 0x0D};
char const ToshibaTDPEW25Projector::MessageMax[4] = {'*', 'M', 'A', 0x03};
char const ToshibaTDPEW25Projector::MessageMaxResponse[2] = {0x06, 0x0D};
char const ToshibaTDPEW25Projector::MessageMin[4] = {'*', 'M', 'I', 0x03};
char const ToshibaTDPEW25Projector::MessageMinResponse[2] = {0x06, 0x0D};
char const ToshibaTDPEW25Projector::MessagePictureMode3[5] = {0x02, 'M', 'V', '3', 0x03};
char const ToshibaTDPEW25Projector::MessagePictureMode3Return[3] = {0x06, 0x0D, 0x03};
char const ToshibaTDPEW25Projector::MessageOSDOff[5] = {0x02, 'D', 'O', 'F', 0x03};
char const ToshibaTDPEW25Projector::MessageOSDOffReturn[2] = {0x06, 0x0D};

namespace
{
struct Mode
{
  char const *Select;
  char const *Return;
};
Mode const Modes[ToshibaTDPEW25Projector::NumModes] = {
    {ToshibaTDPEW25Projector::MessageOverallContrast,
     ToshibaTDPEW25Projector::MessageOverallContrastReturn},
    {ToshibaTDPEW25Projector::MessageOverallBrightness,
     ToshibaTDPEW25Projector::MessageOverallBrightnessReturn},
    {ToshibaTDPEW25Projector::MessageRedLevel, ToshibaTDPEW25Projector::MessageRedLevelReturn},
    {ToshibaTDPEW25Projector::MessageGreenLevel, ToshibaTDPEW25Projector::MessageGreenLevelReturn},
    {ToshibaTDPEW25Projector::MessageBlueLevel, ToshibaTDPEW25Projector::MessageBlueLevelReturn},
};

// The lamp needs this long to strike once the projector says it is starting.
int64_t const LampStartMs = 25000;
} // namespace

ToshibaTDPEW25Projector::~ToshibaTDPEW25Projector()
{
  drivers::ReleaseTransport(m_Communication);
}

void ToshibaTDPEW25Projector::GetName(wchar_t *const name)
{
  std::wcscpy(name, L"Toshiba TDP EW25 Projector");
}

int ToshibaTDPEW25Projector::SendMessage(char const *message, int const &length)
{
  kvxMessageMacro(<< "Send: " << std::string(message, static_cast<size_t>(length)));
  std::vector<unsigned char> const copy(message, message + length);
  return SendMessage(copy.data(), length);
}

int ToshibaTDPEW25Projector::SendMessage(unsigned char const *message, int const &length)
{
  if (!m_Communication)
  {
    return KVX_NO_SERIAL_PORT_SET;
  }
  return m_Communication->SendData(message, length);
}

int ToshibaTDPEW25Projector::GetResponseAndCompare(int const &required, char const *expected,
                                                   int const &compared)
{
  if (!m_Communication)
  {
    return KVX_NO_SERIAL_PORT_SET;
  }
  if (int const r = m_Communication->ReceiveData())
  {
    return r;
  }
  if (m_Communication->GetNumBytesReceived() < required)
  {
    kvxMessageMacro(<< "Not enough Bytes Received. Will wait somemore");
    Clock::SleepFor(150);
    m_Communication->TryToReceiveMoreBytes();
  }
  int const received = m_Communication->GetNumBytesReceived();
  if (received < required)
  {
    if (received == 0)
    {
      return kvxCustomErrorMacro(KVX_DID_NOT_GET_EXPECTED_RESPONSE,
                                 "No Response from the Toshiba TDP EW25 Projector.");
    }
    return KVX_DID_NOT_GET_EXPECTED_RESPONSE;
  }
  int const count = std::min(compared, required);
  if (std::memcmp(m_Communication->GetReceivedBuffer(), expected, static_cast<size_t>(count)))
  {
    return KVX_DID_NOT_GET_EXPECTED_RESPONSE;
  }
  return KVX_SUCCESS;
}

int ToshibaTDPEW25Projector::AnswerValue(int &value)
{
  if (m_Communication->GetNumBytesReceived() < 3)
  {
    kvxErrorMacro(<< "Projector " << m_Address << " answered without a value");
    return KVX_DID_NOT_GET_EXPECTED_RESPONSE;
  }
  value = m_Communication->GetReceivedBuffer()[2];
  return KVX_SUCCESS;
}

int ToshibaTDPEW25Projector::InitializeCommunicationParameters()
{
  if (SerialPortCommunication *serial = dynamic_cast<SerialPortCommunication *>(m_Communication))
  {
    serial->SetBaud(9600);
    serial->SetStopBits(1.0f);
    serial->SetParity("None");
    serial->SetNumDataBits(8);
    serial->SetTimeOutStepInMilliSeconds(20);
    return KVX_SUCCESS;
  }
  if (TCPCommunication *tcp = dynamic_cast<TCPCommunication *>(m_Communication))
  {
    tcp->SetPortNumber(23);
    return KVX_TCP_COMMUNICATION_NOT_SUPPORTED;
  }
  return KVX_UNKNOWN_COMMUNICATION_TYPE;
}

int ToshibaTDPEW25Projector::InitializeProjector(char *address,
                                                 CommunicationBase *(*factory)(std::string))
{
  m_Address = address ? address : "";
  m_Communication = drivers::NewTransport(m_Communication, factory, GetSerialPortType(), m_Address,
                                          -1, "Toshiba TDP EW25 Projector");
  if (!m_Communication)
  {
    return KVX_NO_SERIAL_PORT_SET;
  }
  if (int const r = InitializeCommunicationParameters())
  {
    return r;
  }
  if (int const r = m_Communication->Open())
  {
    return r;
  }
  if (int const r = drivers::SwitchLampOnWhenOff(*this))
  {
    return r;
  }
  for (int mode = 0; mode < NumModes; ++mode)
  {
    if (int const r = SetModeAndUpdateValue(ModeType(mode)))
    {
      return r;
    }
  }
  HideOnScreenDisplay();
  return KVX_SUCCESS;
}

int ToshibaTDPEW25Projector::SetMode(ModeType const &mode)
{
  if (mode < 0 || mode >= NumModes)
  {
    return KVX_FAILURE;
  }
  if (int const r = SendMessage(Modes[mode].Select, 5))
  {
    return r;
  }
  return GetResponseAndCompare(3, Modes[mode].Return, 2);
}

int ToshibaTDPEW25Projector::SetModeAndUpdateValue(ModeType const &mode)
{
  if (int const r = SetMode(mode))
  {
    return r;
  }
  return AnswerValue(m_Value[mode]);
}

int ToshibaTDPEW25Projector::GetValue(ModeType const &mode, int &value)
{
  if (mode < 0 || mode >= NumModes)
  {
    return KVX_FAILURE;
  }
  if (m_Value[mode] == -1)
  {
    if (int const r = SetModeAndUpdateValue(mode))
    {
      return r;
    }
  }
  value = m_Value[mode];
  return KVX_SUCCESS;
}

int ToshibaTDPEW25Projector::GetRange(ModeType const &mode, int &minimum, int &maximum)
{
  if (mode < 0 || mode >= NumModes)
  {
    return KVX_FAILURE;
  }
  if (m_Min[mode] >= m_Max[mode])
  {
    // Measuring moves the picture value: it is put back afterwards.
    int current = 0;
    if (int const r = GetValue(mode, current))
    {
      return r;
    }
    if (int const r = SetMode(mode))
    {
      return r;
    }
    if (int const r = GetMinMaxHelper(m_Min[mode], m_Max[mode]))
    {
      return r;
    }
    if (int const r = SetValue(mode, current))
    {
      return r;
    }
  }
  minimum = m_Min[mode];
  maximum = m_Max[mode];
  return KVX_SUCCESS;
}

int ToshibaTDPEW25Projector::GetMinMaxHelper(int &minimum, int &maximum)
{
  if (int const r = SendMessage(MessageMax, 4))
  {
    return r;
  }
  if (int const r = GetResponseAndCompare(2, MessageMaxResponse, 2))
  {
    return r;
  }
  if (int const r = AnswerValue(maximum))
  {
    return r;
  }
  if (int const r = SendMessage(MessageMin, 4))
  {
    return r;
  }
  if (int const r = GetResponseAndCompare(2, MessageMinResponse, 2))
  {
    return r;
  }
  return AnswerValue(minimum);
}

int ToshibaTDPEW25Projector::SetValue(ModeType const &mode, int const &value)
{
  int minimum = 0;
  int maximum = 0;
  if (int const r = GetRange(mode, minimum, maximum))
  {
    return r;
  }
  int const target = std::clamp(value, minimum, maximum);
  if (int const r = SetModeAndUpdateValue(mode))
  {
    return r;
  }
  int current = 0;
  if (int const r = GetValue(mode, current))
  {
    return r;
  }
  return IterateToTarget(target, m_Value[mode]);
}

int ToshibaTDPEW25Projector::IterateToTarget(int const &target, int &current)
{
  int d = target - current;
  for (; d > 0 && target > current; --d)
  {
    if (int const r = SendMessage(MessageAdjustRight, 5))
    {
      return r;
    }
    if (int const r = GetResponseAndCompare(2, MessageAdjustRightReturn, 2))
    {
      return r;
    }
    if (int const r = AnswerValue(current))
    {
      return r;
    }
  }
  for (; d < 0 && target < current; ++d)
  {
    if (int const r = SendMessage(MessageAdjustLeft, 5))
    {
      return r;
    }
    if (int const r = GetResponseAndCompare(2, MessageAdjustLeftReturn, 2))
    {
      return r;
    }
    if (int const r = AnswerValue(current))
    {
      return r;
    }
  }
  return KVX_SUCCESS;
}

int ToshibaTDPEW25Projector::HideOnScreenDisplay()
{
  if (int const r = SendMessage(MessageOSDOff, 5))
  {
    return r;
  }
  return GetResponseAndCompare(3, MessageOSDOffReturn, 2);
}

int ToshibaTDPEW25Projector::LightBulbOn()
{
  if (int const r = SendMessage(MessageOn, 5))
  {
    return r;
  }
  if (int const r = GetResponseAndCompare(2, MessageOnReturn, 1))
  {
    return r;
  }
  if (m_Communication->GetNumBytesReceived() >= 2 &&
      m_Communication->GetReceivedBuffer()[1] == '\r')
  {
    Clock::SleepFor(LampStartMs);
  }
  return KVX_SUCCESS;
}

int ToshibaTDPEW25Projector::LightBulbOff()
{
  if (int const r = SendMessage(MessageOff, 5))
  {
    return r;
  }
  return GetResponseAndCompare(3, MessageOffReturn, 3);
}

int ToshibaTDPEW25Projector::IsLightBulbOn(int &on)
{
  if (int const r = LightBulbOn())
  {
    return r;
  }
  on = 1;
  return KVX_SUCCESS;
}

int ToshibaTDPEW25Projector::SetDefaults()
{
  if (int const r = SendMessage(MessagePictureMode3, 5))
  {
    return r;
  }
  if (int const r = GetResponseAndCompare(3, MessagePictureMode3Return, 3))
  {
    return r;
  }
  HideOnScreenDisplay();
  return KVX_SUCCESS;
}

int ToshibaTDPEW25Projector::SetOverallContrast(int const &value)
{
  if (int const r = SetValue(OverallContrast, value))
  {
    return r;
  }
  return HideOnScreenDisplay();
}

int ToshibaTDPEW25Projector::SetOverallBrightness(int const &value)
{
  if (int const r = SetValue(OverallBrightness, value))
  {
    return r;
  }
  return HideOnScreenDisplay();
}

int ToshibaTDPEW25Projector::GetPerColorContrast(int const &channel, int &value)
{
  if (channel < ColorRed || channel > ColorBlue)
  {
    return KVX_FAILURE;
  }
  return GetValue(ModeType(RedLevel + channel), value);
}

int ToshibaTDPEW25Projector::SetPerColorContrast(int const &channel, int const &value)
{
  if (channel < ColorRed || channel > ColorBlue)
  {
    return KVX_FAILURE;
  }
  if (int const r = SetValue(ModeType(RedLevel + channel), value))
  {
    return r;
  }
  return HideOnScreenDisplay();
}

int ToshibaTDPEW25Projector::GetPerColorContrastRange(int const &channel, int &minimum,
                                                      int &maximum)
{
  if (channel < ColorRed || channel > ColorBlue)
  {
    return KVX_FAILURE;
  }
  return GetRange(ModeType(RedLevel + channel), minimum, maximum);
}
} // namespace kvx
