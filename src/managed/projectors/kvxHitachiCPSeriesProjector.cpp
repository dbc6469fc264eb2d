#include "kvxHitachiCPSeriesProjector.h"

#include "kvxClassInitializer.h"
#include "kvxClock.h"
#include "kvxDriverSteps.h"
#include "kvxErrorHelper.h"
#include "kvxTCPSocket.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace kvx
{
namespace
{
// Bytes 5 to 12 of each packet: check code, action, item, value.
using Packet = unsigned char[8];
Packet const LampOff = {0x2A, 0xD3, 0x01, 0x00, 0x00, 0x60, 0x00, 0x00};
Packet const LampOn = {0xBA, 0xD2, 0x01, 0x00, 0x00, 0x60, 0x01, 0x00};
Packet const LampStatus = {0x19, 0xD3, 0x02, 0x00, 0x00, 0x60, 0x00, 0x00};
Packet const BrightnessGet = {0x89, 0xD2, 0x02, 0x00, 0x03, 0x20, 0x00, 0x00};
Packet const BrightnessUp = {0xEF, 0xD2, 0x04, 0x00, 0x03, 0x20, 0x00, 0x00};
Packet const BrightnessDown = {0x3E, 0xD3, 0x05, 0x00, 0x03, 0x20, 0x00, 0x00};
Packet const ContrastGet = {0xFD, 0xD3, 0x02, 0x00, 0x04, 0x20, 0x00, 0x00};
Packet const ContrastUp = {0x9B, 0xD3, 0x04, 0x00, 0x04, 0x20, 0x00, 0x00};
Packet const ContrastDown = {0x4A, 0xD2, 0x05, 0x00, 0x04, 0x20, 0x00, 0x00};
// Red, green, blue.
Packet const ColorContrastGet[3] = {{0x01, 0xD2, 0x02, 0x00, 0x05, 0x20, 0x00, 0x00},
                                    {0xB5, 0xD7, 0x02, 0x00, 0x12, 0x20, 0x00, 0x00},
                                    {0x45, 0xD2, 0x02, 0x00, 0x06, 0x20, 0x00, 0x00}};
Packet const ColorContrastUp[3] = {{0x67, 0xD2, 0x04, 0x00, 0x05, 0x20, 0x00, 0x00},
                                   {0xD3, 0xD7, 0x04, 0x00, 0x12, 0x20, 0x00, 0x00},
                                   {0x23, 0xD2, 0x04, 0x00, 0x06, 0x20, 0x00, 0x00}};
Packet const ColorContrastDown[3] = {{0xB6, 0xD3, 0x05, 0x00, 0x05, 0x20, 0x00, 0x00},
                                     {0x02, 0xD6, 0x05, 0x00, 0x12, 0x20, 0x00, 0x00},
                                     {0xF2, 0xD3, 0x05, 0x00, 0x06, 0x20, 0x00, 0x00}};
struct Step
{
  Packet const *Bytes;
  char const *Failure;
};
Packet const GammaCustom = {0x07, 0xFD, 0x01, 0x00, 0xA1, 0x30, 0x10, 0x00};
Packet const ColorTempUser = {0x3B, 0xF8, 0x01, 0x00, 0xB0, 0x30, 0x10, 0x00};
Packet const CustomRed = {0xF7, 0xF4, 0x01, 0x00, 0xB1, 0x30, 0x03, 0x00};
Packet const CustomGreen = {0xB3, 0xF4, 0x01, 0x00, 0xB2, 0x30, 0x03, 0x00};
Packet const CustomBlue = {0x4F, 0xF5, 0x01, 0x00, 0xB3, 0x30, 0x03, 0x00};

int64_t const LampOnWait = 30000;
int64_t const LampOffWait = 90000;
int const MaxLevel = 64;

bool IsChannel(int channel)
{
  return channel >= 0 && channel <= 2;
}
} // namespace

HitachiCPSeriesProjector::HitachiCPSeriesProjector() : m_PacketHeader{0xBE, 0xEF, 0x03, 0x06, 0x00}
{
}

HitachiCPSeriesProjector::~HitachiCPSeriesProjector()
{
  if (m_Socket)
  {
    ReleaseCountedObject(m_Socket);
  }
}

void HitachiCPSeriesProjector::GetName(wchar_t *const name)
{
  std::wcscpy(name, L"Hitachi CP Series Projector");
}

int HitachiCPSeriesProjector::SendCommand(unsigned char const *packet, int length,
                                          unsigned char *reply, int replyLength)
{
  int64_t const start = Clock::Now();
  m_LastReplyLength = 0;
  if (!m_Socket)
  {
    kvxMessageMacro(<< "New socket" << m_Address);
    m_Socket = TCPSocket::New();
    int port = 23;
    ClassInitializer::Get("HitachiCPPortNumber", port, 23, 0, 65535);
    m_Socket->SetPort(port);
    m_Socket->SetAddress(m_Address);
    m_Socket->SetWaitTime(2000);
  }
  unsigned char whole[PacketLength];
  std::memcpy(whole, m_PacketHeader, sizeof m_PacketHeader);
  std::memcpy(whole + sizeof m_PacketHeader, packet,
              static_cast<size_t>(std::min<int>(length, PacketLength - sizeof m_PacketHeader)));
  kvxMessageMacro(<< "Open" << m_Address);
  if (int const r = m_Socket->Open())
  {
    return r;
  }
  kvxMessageMacro(<< "Send" << m_Address);
  if (int const r = m_Socket->SendData(whole, PacketLength))
  {
    return r;
  }
  kvxMessageMacro(<< "read" << m_Address);
  std::memset(reply, 0, static_cast<size_t>(replyLength));
  if (int const r = m_Socket->ReadData(reply, replyLength, &m_LastReplyLength))
  {
    return r;
  }
  kvxMessageMacro(<< "done" << m_Address);
  kvxMessageMacro(<< "done time " << Clock::Now() - start << m_Address);
  return KVX_SUCCESS;
}

int HitachiCPSeriesProjector::ReadValue(unsigned char const *packet, int &value)
{
  unsigned char reply[ReplyLength];
  if (int const r = SendCommand(packet, 8, reply, ReplyLength))
  {
    return r;
  }
  if (m_LastReplyLength < 2)
  {
    kvxErrorMacro(<< "Projector " << m_Address << " answered a get with " << m_LastReplyLength
                  << " bytes");
    return KVX_DID_NOT_GET_EXPECTED_RESPONSE;
  }
  value = reply[1] - ValueOffset;
  return KVX_SUCCESS;
}

int HitachiCPSeriesProjector::LightBulbOn()
{
  unsigned char reply[ReplyLength];
  int const r = SendCommand(LampOn, 8, reply, ReplyLength);
  Clock::SleepFor(LampOnWait);
  return r;
}

int HitachiCPSeriesProjector::LightBulbOff()
{
  unsigned char reply[ReplyLength];
  int const r = SendCommand(LampOff, 8, reply, ReplyLength);
  Clock::SleepFor(LampOffWait);
  return r;
}

int HitachiCPSeriesProjector::IsLightBulbOn(int &on)
{
  int state = 0;
  if (int const r = ReadValue(LampStatus, state))
  {
    return r;
  }
  on = state + ValueOffset == 1 ? 1 : 0;
  return KVX_SUCCESS;
}

int HitachiCPSeriesProjector::GetOverallContrast(int &value)
{
  if (m_Contrast >= 0)
  {
    value = m_Contrast;
    return KVX_SUCCESS;
  }
  if (ReadValue(ContrastGet, value) == KVX_SUCCESS)
  {
    return KVX_SUCCESS;
  }
  kvxErrorMacro(<< "Failed to get contrast, retry.");
  return ReadValue(ContrastGet, value);
}

int HitachiCPSeriesProjector::GetOverallBrightness(int &value)
{
  if (m_Brightness >= 0)
  {
    value = m_Brightness;
    return KVX_SUCCESS;
  }
  return ReadValue(BrightnessGet, value);
}

int HitachiCPSeriesProjector::GetPerColorContrast(int const &channel, int &value)
{
  if (!IsChannel(channel))
  {
    return KVX_FAILURE;
  }
  if (m_ColorContrast[channel] >= 0)
  {
    value = m_ColorContrast[channel];
    return KVX_SUCCESS;
  }
  return ReadValue(ColorContrastGet[channel], value);
}

int HitachiCPSeriesProjector::StepCache(unsigned char const *up, unsigned char const *down,
                                        int const &target, int &cache)
{
  int const step = target > cache ? 1 : -1;
  unsigned char const *packet = step > 0 ? up : down;
  int const count = std::abs(target - cache);
  int failure = KVX_SUCCESS;
  for (int i = 0; i < count; ++i)
  {
    unsigned char reply[ReplyLength];
    if (int const r = SendCommand(packet, 8, reply, ReplyLength))
    {
      failure = r;
    }
    cache += step;
  }
  if (failure)
  {
    // Where the projector stands is unknown now: the next run reads it.
    cache = -1;
  }
  return failure;
}

int HitachiCPSeriesProjector::SetOverallContrastHelper(int const &target)
{
  if (int const r = GetOverallContrast(m_Contrast))
  {
    return r;
  }
  return StepCache(ContrastUp, ContrastDown, target, m_Contrast);
}

int HitachiCPSeriesProjector::SetPerColorContrastHelper(int const &channel, int const &target)
{
  if (int const r = GetPerColorContrast(channel, m_ColorContrast[channel]))
  {
    return r;
  }
  return StepCache(ColorContrastUp[channel], ColorContrastDown[channel], target,
                   m_ColorContrast[channel]);
}

template <class Run> int HitachiCPSeriesProjector::RunWithRetries(Run run, char const *retry2)
{
  if (run() == KVX_SUCCESS)
  {
    return KVX_SUCCESS;
  }
  kvxMessageMacro(<< "failed setting overall contrast, retrying");
  if (run() == KVX_SUCCESS)
  {
    return KVX_SUCCESS;
  }
  kvxMessageMacro(<< retry2);
  return run();
}

int HitachiCPSeriesProjector::SetOverallContrast(int const &value)
{
  if (int const r = GetOverallContrast(m_Contrast))
  {
    return r;
  }
  if (value == m_Contrast)
  {
    return KVX_SUCCESS;
  }
  return RunWithRetries([&] { return SetOverallContrastHelper(value); },
                        "failed setting overall contrast, retrying 2");
}

int HitachiCPSeriesProjector::SetPerColorContrast(int const &channel, int const &value)
{
  if (!IsChannel(channel))
  {
    return KVX_FAILURE;
  }
  if (int const r = GetPerColorContrast(channel, m_ColorContrast[channel]))
  {
    return r;
  }
  if (value == m_ColorContrast[channel])
  {
    return KVX_SUCCESS;
  }
  return RunWithRetries([&] { return SetPerColorContrastHelper(channel, value); },
                        "failed setting overall contrast, retry 2");
}

int HitachiCPSeriesProjector::SetOverallBrightness(int const &value)
{
  if (int const r = GetOverallBrightness(m_Brightness))
  {
    return r;
  }
  int const step = value > m_Brightness ? 1 : -1;
  unsigned char const *packet = step > 0 ? BrightnessUp : BrightnessDown;
  while (m_Brightness != value)
  {
    unsigned char reply[ReplyLength];
    // A failed step leaves the cache at the value reached.
    if (int const r = SendCommand(packet, 8, reply, ReplyLength))
    {
      return r;
    }
    m_Brightness += step;
  }
  return KVX_SUCCESS;
}

int HitachiCPSeriesProjector::GetOverallContrastRange(int &minimum, int &maximum)
{
  minimum = 0;
  maximum = MaxLevel;
  return KVX_SUCCESS;
}

int HitachiCPSeriesProjector::GetPerColorContrastRange(int const &, int &minimum, int &maximum)
{
  return GetOverallContrastRange(minimum, maximum);
}

int HitachiCPSeriesProjector::GetOverallBrightnessRange(int &minimum, int &maximum)
{
  return GetOverallContrastRange(minimum, maximum);
}

int HitachiCPSeriesProjector::SetCustomGammaAndColorTemp()
{
  Step const steps[] = {{&GammaCustom, "Failed to set Gamma mode to Custom"},
                        {&ColorTempUser, "Failed to set Custom Color Temp mode to User"},
                        {&CustomRed, "Failed to set Custom Color Temp Red Value"},
                        {&CustomGreen, "Failed to set Custom Color Temp Green Value"},
                        {&CustomBlue, "Failed to set Custom Color Temp Blue Value"}};
  for (Step const &step : steps)
  {
    unsigned char reply[ReplyLength];
    if (int const r = SendCommand(*step.Bytes, 8, reply, ReplyLength))
    {
      kvxErrorMacro(<< step.Failure);
      return r;
    }
  }
  return KVX_SUCCESS;
}

int HitachiCPSeriesProjector::SetDefaults()
{
  kvxMessageMacro(<< "Setting projector defaults.");
  if (int const r = SetOverallBrightness(25))
  {
    kvxErrorMacro(<< "Failed to set Overall Brightness.");
    return r;
  }
  if (int const r = SetCustomGammaAndColorTemp())
  {
    kvxErrorMacro(<< "Failed to set Custom Gamma and Color Temp.");
    return r;
  }
  if (m_Socket)
  {
    m_Socket->Close();
  }
  return KVX_SUCCESS;
}

int HitachiCPSeriesProjector::InitializeProjector(char *address,
                                                  DeprecatedSerialPort *(*)(std::string))
{
  m_Address = address ? address : "";
  if (int const r = drivers::SwitchLampOnWhenOff(*this))
  {
    return r;
  }
  auto twice = [](char const *retry, auto read) -> int
  {
    if (read() == KVX_SUCCESS)
    {
      return KVX_SUCCESS;
    }
    kvxErrorMacro(<< retry);
    return read();
  };
  if (int const r = twice("failed on overall brightness get. retry",
                          [&] { return GetOverallBrightness(m_Brightness); }))
  {
    return r;
  }
  if (int const r = twice("failed on overall contrast get. retry",
                          [&] { return GetOverallContrast(m_Contrast); }))
  {
    return r;
  }
  for (int channel = 0; channel < 3; ++channel)
  {
    if (int const r = twice("failed on per color contrast get. retry",
                            [&] { return GetPerColorContrast(channel, m_ColorContrast[channel]); }))
    {
      return r;
    }
  }
  return KVX_SUCCESS;
}
} // namespace kvx
