#include "kvxHitachiCPA100Projector.h"

#include "kvxClassInitializer.h"
#include "kvxClock.h"
#include "kvxCommunicationBase.h"
#include "kvxErrorHelper.h"
#include "kvxTCPCommunication.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <sstream>

namespace kvx
{
namespace
{
using Packet = unsigned char[HitachiCPA100Projector::PacketLength];

// Check bytes, action, item and value of each packet after the header; the
// check bytes are the projector's and fixed per command.
#define KVX_HITACHI(c0, c1, a, i0, i1, v)                                                          \
  {                                                                                                \
    0xBE, 0xEF, 0x03, 0x06, 0x00, c0, c1, a, 0x00, i0, i1, v, 0x00                                 \
  }

Packet const PowerOn = KVX_HITACHI(0xBA, 0xD2, 0x01, 0x00, 0x60, 0x01);
Packet const PowerOff = KVX_HITACHI(0x2A, 0xD3, 0x01, 0x00, 0x60, 0x00);
Packet const PowerGet = KVX_HITACHI(0x19, 0xD3, 0x02, 0x00, 0x60, 0x00);
Packet const BrightnessGet = KVX_HITACHI(0x89, 0xD2, 0x02, 0x03, 0x20, 0x00);
Packet const BrightnessIncrease = KVX_HITACHI(0xEF, 0xD2, 0x04, 0x03, 0x20, 0x00);
Packet const BrightnessDecrease = KVX_HITACHI(0x3E, 0xD3, 0x05, 0x03, 0x20, 0x00);
Packet const ContrastGet = KVX_HITACHI(0xFD, 0xD3, 0x02, 0x04, 0x20, 0x00);
Packet const ContrastIncrease = KVX_HITACHI(0x9B, 0xD3, 0x04, 0x04, 0x20, 0x00);
Packet const ContrastDecrease = KVX_HITACHI(0x4A, 0xD2, 0x05, 0x04, 0x20, 0x00);
Packet const ColourContrastGet[3] = {KVX_HITACHI(0x34, 0xF4, 0x02, 0xB1, 0x30, 0x00),
                                     KVX_HITACHI(0x70, 0xF4, 0x02, 0xB2, 0x30, 0x00),
                                     KVX_HITACHI(0x8C, 0xF5, 0x02, 0xB3, 0x30, 0x00)};
Packet const ColourContrastIncrease[3] = {KVX_HITACHI(0x52, 0xF4, 0x04, 0xB1, 0x30, 0x00),
                                          KVX_HITACHI(0x16, 0xF4, 0x04, 0xB2, 0x30, 0x00),
                                          KVX_HITACHI(0xEA, 0xF5, 0x04, 0xB3, 0x30, 0x00)};
Packet const ColourContrastDecrease[3] = {KVX_HITACHI(0x83, 0xF5, 0x05, 0xB1, 0x30, 0x00),
                                          KVX_HITACHI(0xC7, 0xF5, 0x05, 0xB2, 0x30, 0x00),
                                          KVX_HITACHI(0x3B, 0xF4, 0x05, 0xB3, 0x30, 0x00)};
Packet const GammaCustom = KVX_HITACHI(0x97, 0xFC, 0x01, 0xA1, 0x30, 0x11);
Packet const ColourTemperatureUser = KVX_HITACHI(0x5B, 0xF9, 0x01, 0xB0, 0x30, 0x12);

// The eight custom gamma points 0x3090..0x3097: get, increase, decrease.
Packet const GammaPoint[8][3] = {
    {KVX_HITACHI(0x08, 0xFE, 0x02, 0x90, 0x30, 0x00),
     KVX_HITACHI(0x6E, 0xFE, 0x04, 0x90, 0x30, 0x00),
     KVX_HITACHI(0xBF, 0xFF, 0x05, 0x90, 0x30, 0x00)},
    {KVX_HITACHI(0xF4, 0xFF, 0x02, 0x91, 0x30, 0x00),
     KVX_HITACHI(0x92, 0xFF, 0x04, 0x91, 0x30, 0x00),
     KVX_HITACHI(0x43, 0xFE, 0x05, 0x91, 0x30, 0x00)},
    {KVX_HITACHI(0xB0, 0xFF, 0x02, 0x92, 0x30, 0x00),
     KVX_HITACHI(0xD6, 0xFF, 0x04, 0x92, 0x30, 0x00),
     KVX_HITACHI(0x07, 0xFE, 0x05, 0x92, 0x30, 0x00)},
    {KVX_HITACHI(0x4C, 0xFE, 0x02, 0x93, 0x30, 0x00),
     KVX_HITACHI(0x2A, 0xFE, 0x04, 0x93, 0x30, 0x00),
     KVX_HITACHI(0xFB, 0xFF, 0x05, 0x93, 0x30, 0x00)},
    {KVX_HITACHI(0x38, 0xFF, 0x02, 0x94, 0x30, 0x00),
     KVX_HITACHI(0x5E, 0xFF, 0x04, 0x94, 0x30, 0x00),
     KVX_HITACHI(0x8F, 0xFE, 0x05, 0x94, 0x30, 0x00)},
    {KVX_HITACHI(0xC4, 0xFE, 0x02, 0x95, 0x30, 0x00),
     KVX_HITACHI(0xA2, 0xFE, 0x04, 0x95, 0x30, 0x00),
     KVX_HITACHI(0x73, 0xFF, 0x05, 0x95, 0x30, 0x00)},
    {KVX_HITACHI(0x80, 0xFE, 0x02, 0x96, 0x30, 0x00),
     KVX_HITACHI(0xE6, 0xFE, 0x04, 0x96, 0x30, 0x00),
     KVX_HITACHI(0x37, 0xFF, 0x05, 0x96, 0x30, 0x00)},
    {KVX_HITACHI(0x7C, 0xFF, 0x02, 0x97, 0x30, 0x00),
     KVX_HITACHI(0x1A, 0xFF, 0x04, 0x97, 0x30, 0x00),
     KVX_HITACHI(0xCB, 0xFE, 0x05, 0x97, 0x30, 0x00)},
};
signed char const GammaTarget[8] = {-11, -9, -8, -7, -6, -5, 0, 2};
#undef KVX_HITACHI

std::string Dump(unsigned char const *bytes, int count)
{
  std::string text;
  char one[4];
  for (int i = 0; i < count; ++i)
  {
    std::snprintf(one, sizeof one, "%02x ", unsigned(bytes[i]));
    text += one;
  }
  return text;
}
} // namespace

HitachiCPA100Projector::HitachiCPA100Projector()
{
  kvxMessageMacro(<< this << " Constructing projector.");
}

HitachiCPA100Projector::~HitachiCPA100Projector()
{
  kvxMessageMacro(<< this << " Destroying projector.");
  if (m_Communication)
  {
    kvxMessageMacro(<< this << " Closing communications.");
    m_Communication->Close();
    m_Communication->Release();
    m_Communication = nullptr;
  }
}

void HitachiCPA100Projector::GetName(wchar_t *const name)
{
  std::wcscpy(name, L"Hitachi CP-A100 Projector");
}

int HitachiCPA100Projector::SendCommand(unsigned char const *packet, int length,
                                        unsigned char *reply, int replyLength) const
{
  Clock::SleepFor(40);
  if (!m_Communication)
  {
    return KVX_NO_SERIAL_PORT_SET;
  }
  kvxMessageMacro(<< this << " calling " << m_Communication << " SendData");
  int result = m_Communication->SendData(packet, length);
  kvxMessageMacro(<< " SEND: " << Dump(packet, length));
  if (result)
  {
    return result;
  }
  Clock::SleepFor(40);
  result = m_Communication->ReceiveData();
  kvxMessageMacro(<< this << " calling " << m_Communication << " SendData");
  if (result)
  {
    return result;
  }
  if (m_Communication->GetNumBytesReceived() < replyLength)
  {
    kvxMessageMacro(<< "Not enough Bytes Received. Will wait somemore");
    Clock::SleepFor(160);
    m_Communication->TryToReceiveMoreBytes();
  }
  int const received = m_Communication->GetNumBytesReceived();
  if (received < replyLength)
  {
    // The transport stays open: the next send finds it connected.
    if (received == 0)
    {
      return ErrorHelper::ErrorWithCustomMessage(KVX_DID_NOT_GET_EXPECTED_RESPONSE,
                                                 "No Response from the projector.");
    }
    kvxErrorMacro(<< this << " Expected " << replyLength << " reply bytes, received " << received);
    return KVX_DID_NOT_GET_EXPECTED_RESPONSE;
  }
  std::memcpy(reply, m_Communication->GetReceivedBuffer(), static_cast<size_t>(replyLength));
  m_Communication->Close();
  kvxMessageMacro(<< " RECV: " << Dump(reply, replyLength));
  return KVX_SUCCESS;
}

int HitachiCPA100Projector::InitializeCommunicationParameters()
{
  TCPCommunication *tcp = dynamic_cast<TCPCommunication *>(m_Communication);
  if (!tcp)
  {
    kvxErrorMacro(<< this << " The Hitachi CP-A100 is reached over TCP only.");
    return KVX_UNKNOWN_COMMUNICATION_TYPE;
  }
  int port = 23;
  ClassInitializer::Get("HitachiCPA100PortNumber", port, 23, 0, 65535);
  tcp->SetPortNumber(port);
  return KVX_SUCCESS;
}

int HitachiCPA100Projector::InitializeProjector(char *address,
                                                CommunicationBase *(*factory)(std::string))
{
  std::string const where = address ? address : "";
  kvxMessageMacro(<< this << " Initializing projector " << where << ".");
  m_Address = where;
  if (m_Communication)
  {
    kvxMessageMacro(<< this << " Already initialized " << where << ".");
  }
  else
  {
    m_Communication = factory ? factory(std::string(m_SerialPortType)) : nullptr;
    if (!m_Communication)
    {
      kvxErrorMacro(<< this << " No transport for the communication type " << m_SerialPortType);
      return KVX_UNKNOWN_COMMUNICATION_TYPE;
    }
    m_Communication->SetPortName(m_Address);
    if (int const r = InitializeCommunicationParameters())
    {
      return r;
    }
    m_Communication->SetDeviceNameForErrorMessages("Hitachi CP A100 Projector");
    if (int const r = m_Communication->Open())
    {
      return r;
    }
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
  if (GetOverallBrightness(m_OverallBrightness))
  {
    kvxErrorMacro(<< this << " failed on overall brightness get. retry");
    if (int const r = GetOverallBrightness(m_OverallBrightness))
    {
      return r;
    }
  }
  if (GetOverallContrast(m_OverallContrast))
  {
    kvxErrorMacro(<< this << " failed on overall contrast get. retry");
    if (int const r = GetOverallContrast(m_OverallContrast))
    {
      return r;
    }
  }
  for (int channel = 0; channel < 3; ++channel)
  {
    if (GetPerColorContrast(channel, m_PerColorContrast[channel]))
    {
      kvxErrorMacro(<< this << " failed on per color contrast get. retry");
      if (int const r = GetPerColorContrast(channel, m_PerColorContrast[channel]))
      {
        return r;
      }
    }
  }
  return KVX_SUCCESS;
}

int HitachiCPA100Projector::Query(unsigned char const *packet, int &value) const
{
  unsigned char reply[3];
  if (int const r = SendCommand(packet, PacketLength, reply, 3))
  {
    return r;
  }
  value = int(reply[1]) - 96;
  return KVX_SUCCESS;
}

int HitachiCPA100Projector::GetOverallBrightness(int &value)
{
  kvxMessageMacro(<< this << " Overall brightness query.");
  if (m_OverallBrightness >= 0)
  {
    value = m_OverallBrightness;
    return KVX_SUCCESS;
  }
  return Query(BrightnessGet, value);
}

int HitachiCPA100Projector::GetOverallContrast(int &value)
{
  kvxMessageMacro(<< this << " Overall contrast query.");
  if (m_OverallContrast >= 0)
  {
    value = m_OverallContrast;
    return KVX_SUCCESS;
  }
  if (Query(ContrastGet, value) == KVX_SUCCESS)
  {
    return KVX_SUCCESS;
  }
  kvxErrorMacro(<< this << " Failed to get contrast, retry.");
  return Query(ContrastGet, value);
}

int HitachiCPA100Projector::GetPerColorContrast(int const &channel, int &value)
{
  kvxMessageMacro(<< this << " Per color contrast " << channel << " query.");
  if (channel < 0 || channel > 2)
  {
    return KVX_FAILURE;
  }
  if (m_PerColorContrast[channel] >= 0)
  {
    value = m_PerColorContrast[channel];
    return KVX_SUCCESS;
  }
  return Query(ColourContrastGet[channel], value);
}

int HitachiCPA100Projector::GetOverallContrastRange(int &minimum, int &maximum)
{
  minimum = 0;
  maximum = 32;
  return KVX_SUCCESS;
}

int HitachiCPA100Projector::GetPerColorContrastRange(int const &, int &minimum, int &maximum)
{
  minimum = 0;
  maximum = 32;
  return KVX_SUCCESS;
}

int HitachiCPA100Projector::GetOverallBrightnessRange(int &minimum, int &maximum)
{
  minimum = 0;
  maximum = 32;
  return KVX_SUCCESS;
}

int HitachiCPA100Projector::SetOverallBrightness(int const &value)
{
  kvxMessageMacro(<< this << " Overall brightness set " << value << ".");
  if (int const r = GetOverallBrightness(m_OverallBrightness))
  {
    return r;
  }
  unsigned char reply[1];
  while (m_OverallBrightness != value)
  {
    bool const up = value > m_OverallBrightness;
    if (int const r =
            SendCommand(up ? BrightnessIncrease : BrightnessDecrease, PacketLength, reply, 1))
    {
      return r;
    }
    m_OverallBrightness += up ? 1 : -1;
  }
  return KVX_SUCCESS;
}

int HitachiCPA100Projector::SetOverallContrastHelper(unsigned char const *packet, int const &length,
                                                     unsigned char *reply, int const &replyLength,
                                                     int const &target)
{
  if (int const r = GetOverallContrast(m_OverallContrast))
  {
    return r;
  }
  int const steps = std::abs(target - m_OverallContrast);
  int const direction = target > m_OverallContrast ? 1 : -1;
  int failure = KVX_SUCCESS;
  for (int i = 0; i < steps; ++i)
  {
    if (int const r = SendCommand(packet, length, reply, replyLength))
    {
      failure = r;
    }
    m_OverallContrast += direction;
  }
  if (failure)
  {
    m_OverallContrast = Unset;
  }
  return failure;
}

int HitachiCPA100Projector::SetOverallContrast(int const &value)
{
  kvxMessageMacro(<< this << " Overall contrast set " << value << ".");
  if (int const r = GetOverallContrast(m_OverallContrast))
  {
    return r;
  }
  if (m_OverallContrast == value)
  {
    return KVX_SUCCESS;
  }
  unsigned char const *packet = value > m_OverallContrast ? ContrastIncrease : ContrastDecrease;
  unsigned char reply[1];
  if (SetOverallContrastHelper(packet, PacketLength, reply, 1, value) == KVX_SUCCESS)
  {
    return KVX_SUCCESS;
  }
  kvxMessageMacro(<< this << " failed setting overall contrast, retrying");
  if (SetOverallContrastHelper(packet, PacketLength, reply, 1, value) == KVX_SUCCESS)
  {
    return KVX_SUCCESS;
  }
  kvxMessageMacro(<< this << " failed setting overall contrast, retrying 2");
  return SetOverallContrastHelper(packet, PacketLength, reply, 1, value);
}

int HitachiCPA100Projector::SetPerColorContrastHelper(unsigned char const *packet,
                                                      int const &length, unsigned char *reply,
                                                      int const &replyLength, int const &target,
                                                      int const &channel)
{
  int &stored = m_PerColorContrast[channel];
  if (int const r = GetPerColorContrast(channel, stored))
  {
    return r;
  }
  int const steps = std::abs(target - stored);
  int const direction = target > stored ? 1 : -1;
  int failure = KVX_SUCCESS;
  for (int i = 0; i < steps; ++i)
  {
    if (int const r = SendCommand(packet, length, reply, replyLength))
    {
      failure = r;
    }
    stored += direction;
  }
  if (failure)
  {
    stored = Unset;
  }
  return failure;
}

int HitachiCPA100Projector::SetPerColorContrast(int const &channel, int const &value)
{
  kvxMessageMacro(<< this << " Per color contrast " << channel << " set " << value << ".");
  int current = 0;
  if (channel < 0 || channel > 2)
  {
    return GetPerColorContrast(channel, current);
  }
  if (int const r = GetPerColorContrast(channel, m_PerColorContrast[channel]))
  {
    return r;
  }
  if (m_PerColorContrast[channel] == value)
  {
    return KVX_SUCCESS;
  }
  unsigned char const *packet = value > m_PerColorContrast[channel]
                                    ? ColourContrastIncrease[channel]
                                    : ColourContrastDecrease[channel];
  unsigned char reply[1];
  if (SetPerColorContrastHelper(packet, PacketLength, reply, 1, value, channel) == KVX_SUCCESS)
  {
    return KVX_SUCCESS;
  }
  kvxMessageMacro(<< this << " failed setting per color contrast, retrying");
  if (SetPerColorContrastHelper(packet, PacketLength, reply, 1, value, channel) == KVX_SUCCESS)
  {
    return KVX_SUCCESS;
  }
  kvxMessageMacro(<< this << " failed setting per color contrast, retrying 2");
  return SetPerColorContrastHelper(packet, PacketLength, reply, 1, value, channel);
}

int HitachiCPA100Projector::SetValue(signed char target, unsigned char const *get,
                                     unsigned char const *increase,
                                     unsigned char const *decrease) const
{
  unsigned char reply[3];
  if (int const r = SendCommand(get, PacketLength, reply, 3))
  {
    kvxErrorMacro(<< this << " GetCommand Failed.");
    return r;
  }
  // The point reports its value offset by 128; the count is taken in 8 bits,
  // as the projector counts.
  signed char const current = static_cast<signed char>(reply[1] - 128);
  signed char const count = static_cast<signed char>(target - current);
  Clock::SleepFor(40);
  unsigned char const *packet = count > 0 ? increase : decrease;
  int const steps = count > 0 ? count : -int(count);
  unsigned char one[1];
  for (int i = 0; i < steps; ++i)
  {
    if (int const r = SendCommand(packet, PacketLength, one, 1))
    {
      if (count > 0)
      {
        kvxErrorMacro(<< this << " IncCommand Failed.");
      }
      else
      {
        kvxErrorMacro(<< this << " DEcCommand Failed.");
      }
      return r;
    }
  }
  return KVX_SUCCESS;
}

int HitachiCPA100Projector::SetGammaAndColorTemp()
{
  unsigned char reply[1];
  if (int const r = SendCommand(GammaCustom, PacketLength, reply, 1))
  {
    kvxErrorMacro(<< this << " Failed to set Gamma mode to #2 CUSTOM");
    return r;
  }
  if (int const r = SendCommand(ColourTemperatureUser, PacketLength, reply, 1))
  {
    kvxErrorMacro(<< this << " Failed to set Custom Color Temp mode to User");
    return r;
  }
  for (int point = 0; point < 8; ++point)
  {
    if (int const r = SetValue(GammaTarget[point], GammaPoint[point][0], GammaPoint[point][1],
                               GammaPoint[point][2]))
    {
      return r;
    }
  }
  for (int channel = 0; channel < 3; ++channel)
  {
    SetPerColorContrast(channel, 27);
  }
  return KVX_SUCCESS;
}

int HitachiCPA100Projector::SetDefaults()
{
  kvxMessageMacro(<< this << " Setting projector defaults.");
  if (int const r = SetOverallBrightness(27))
  {
    kvxErrorMacro(<< this << " Failed to set Overall Brightness.");
    return r;
  }
  if (int const r = SetOverallContrast(27))
  {
    kvxErrorMacro(<< this << " Failed to set Overall Contrast.");
    return r;
  }
  if (int const r = SetGammaAndColorTemp())
  {
    kvxErrorMacro(<< this << " Failed to set Custom Gamma and Color Temp.");
    return r;
  }
  return KVX_SUCCESS;
}

int HitachiCPA100Projector::LightBulbOn()
{
  kvxMessageMacro(<< this << " Light bulb on command.");
  unsigned char reply[1];
  int const result = SendCommand(PowerOn, PacketLength, reply, 1);
  // The lamp needs its time to strike, whatever the projector answered.
  Clock::SleepFor(30000);
  return result;
}

int HitachiCPA100Projector::LightBulbOff()
{
  unsigned char reply[1];
  int const result = SendCommand(PowerOff, PacketLength, reply, 1);
  Clock::SleepFor(90000);
  return result;
}

int HitachiCPA100Projector::IsLightBulbOn(int &on)
{
  kvxMessageMacro(<< this << " Light bulb on query.");
  unsigned char reply[3];
  int const result = SendCommand(PowerGet, PacketLength, reply, 3);
  if (!result)
  {
    on = reply[1] == 1 ? 1 : 0;
  }
  return result;
}
} // namespace kvx
