#include "kvxDeltaProjector.h"

#include "kvxDeprecatedSerialPort.h"

#include <cstring>
#include <cwchar>

namespace kvx
{
char const DeltaProjector::MessageRemoteUp[8] = "~rU\r";
char const DeltaProjector::MessageRemoteDown[8] = "~rD\r";
char const DeltaProjector::MessageRemoteRight[8] = "~rR\r";
char const DeltaProjector::MessageRemoteLeft[8] = "~rL\r";
char const DeltaProjector::MessageRemoteMenu[8] = "~rM\r";
char const DeltaProjector::MessageOn[8] = "~PN\r";
char const DeltaProjector::MessageOff[8] = "~PF\r";
char const DeltaProjector::MessageIsLightBulbOn[8] = "~qP\r";
char const DeltaProjector::MessageUserColor[8] = "~sT3\r";
char const DeltaProjector::MessageGetContrast[8] = "~qC\r";
char const DeltaProjector::MessageSetContrast[8] = "~sC\r";
char const DeltaProjector::MessageGetBrightness[8] = "~qB\r";
char const DeltaProjector::MessageSetBrightness[8] = "~sB-13\r";

DeltaProjector::~DeltaProjector()
{
  if (m_SerialPort)
  {
    m_SerialPort->Close();
    ReleaseCountedObject(m_SerialPort);
  }
}

void DeltaProjector::GetName(wchar_t *const name)
{
  std::wcscpy(name, L"Delta Projector");
}

int DeltaProjector::InitializeProjector(char *portName,
                                        DeprecatedSerialPort *(*factory)(std::string))
{
  m_Address = portName ? portName : "";
  if (!factory)
  {
    return KVX_FAILURE;
  }
  if (m_SerialPort)
  {
    m_SerialPort->Close();
    ReleaseCountedObject(m_SerialPort);
  }
  m_SerialPort = factory(std::string(m_SerialPortType));
  if (!m_SerialPort)
  {
    kvxErrorMacro(<< "No serial port of type " << m_SerialPortType << " for " << m_Address);
    return KVX_FAILURE;
  }
  if (!m_SerialPort->Open(portName, 9600, 1.0f, 8, "None", "None"))
  {
    return KVX_FAILURE;
  }
  int on = 0;
  if (int const r = IsLightBulbOn(on))
  {
    return r;
  }
  if (!on)
  {
    return LightBulbOn();
  }
  return KVX_SUCCESS;
}

int DeltaProjector::GetResponse(int maximum, char *buffer)
{
  if (m_SerialPort->ReadDataWaiting() > maximum)
  {
    return KVX_FAILURE;
  }
  m_SerialPort->ReadData(buffer, maximum);
  return KVX_SUCCESS;
}

void DeltaProjector::Reply()
{
  char reply[MaxReplyLength] = {};
  GetResponse(MaxReplyLength, reply);
}

void DeltaProjector::Key(char const *key, int times)
{
  for (int i = 0; i < times; ++i)
  {
    m_SerialPort->SendData(NavigationWait, key);
  }
}

void DeltaProjector::ValueKeys(int from, int to)
{
  char const *key = to > from ? MessageRemoteRight : MessageRemoteLeft;
  int const steps = to > from ? to - from : from - to;
  for (int i = 0; i < steps; ++i)
  {
    m_SerialPort->SendData(ValueKeyWait, key);
    Reply();
  }
}

int DeltaProjector::IsLightBulbOn(int &on)
{
  if (!m_SerialPort)
  {
    return KVX_FAILURE;
  }
  m_SerialPort->SendData(NavigationWait, MessageIsLightBulbOn);
  char reply[MaxReplyLength + 1] = {};
  if (GetResponse(MaxReplyLength, reply))
  {
    return KVX_FAILURE;
  }
  std::string text(reply, strnlen(reply, MaxReplyLength));
  std::string::size_type const cr = text.find('\r');
  if (cr != std::string::npos)
  {
    text.erase(cr);
  }
  if (text == "ON" || (text.size() == 3 && text.compare(1, 2, "ON") == 0))
  {
    on = 1;
    return KVX_SUCCESS;
  }
  if (text == "OFF")
  {
    on = 0;
    return KVX_SUCCESS;
  }
  return KVX_FAILURE;
}

int DeltaProjector::LightBulbOn()
{
  if (!m_SerialPort)
  {
    return KVX_FAILURE;
  }
  Key(MessageOn);
  Reply();
  return KVX_SUCCESS;
}

int DeltaProjector::LightBulbOff()
{
  if (!m_SerialPort)
  {
    return KVX_FAILURE;
  }
  Key(MessageOff);
  Reply();
  return KVX_SUCCESS;
}

int DeltaProjector::ShutterProjector()
{
  return m_SerialPort ? KVX_SUCCESS : KVX_FAILURE;
}

int DeltaProjector::UnShutterProjector()
{
  return m_SerialPort ? KVX_SUCCESS : KVX_FAILURE;
}

int DeltaProjector::GetOverallContrast(int &value)
{
  if (!m_SerialPort)
  {
    return KVX_FAILURE;
  }
  value = m_OverallContrast;
  return KVX_SUCCESS;
}

int DeltaProjector::SetOverallContrast(int const &value)
{
  if (!m_SerialPort)
  {
    return KVX_FAILURE;
  }
  Key(MessageRemoteMenu);
  Key(MessageRemoteDown, 3);
  ValueKeys(m_OverallContrast, value);
  Key(MessageRemoteUp, 2);
  Key(MessageRemoteMenu, 2);
  Reply();
  m_OverallContrast = static_cast<unsigned char>(value & 0xFF);
  return KVX_SUCCESS;
}

int DeltaProjector::GetOverallContrastRange(int &minimum, int &maximum)
{
  minimum = 0;
  maximum = 100;
  return KVX_SUCCESS;
}

int DeltaProjector::GetPerColorContrast(int const &channel, int &value)
{
  if (!m_SerialPort || channel < ColorRed || channel > ColorBlue)
  {
    return KVX_FAILURE;
  }
  value = m_PerColorContrast[channel];
  return KVX_SUCCESS;
}

int DeltaProjector::SetPerColorContrast(int const &channel, int const &value)
{
  if (!m_SerialPort || channel < ColorRed || channel > ColorBlue)
  {
    return KVX_FAILURE;
  }
  InternalSetColor(channel, static_cast<unsigned short>(value & 0xFFFF));
  return KVX_SUCCESS;
}

int DeltaProjector::GetPerColorContrastRange(int const &, int &minimum, int &maximum)
{
  minimum = 0;
  maximum = 100;
  return KVX_SUCCESS;
}

int DeltaProjector::GetOverallBrightness(int &value)
{
  if (!m_SerialPort)
  {
    return KVX_FAILURE;
  }
  value = m_OverallBrightness;
  return KVX_SUCCESS;
}

int DeltaProjector::SetOverallBrightness(int const &value)
{
  if (!m_SerialPort)
  {
    return KVX_FAILURE;
  }
  Key(MessageRemoteMenu);
  Key(MessageRemoteDown, 4);
  ValueKeys(m_OverallBrightness, value);
  Key(MessageRemoteUp, 3);
  Key(MessageRemoteMenu, 2);
  Reply();
  m_OverallBrightness = static_cast<unsigned char>(value & 0xFF);
  return KVX_SUCCESS;
}

int DeltaProjector::GetOverallBrightnessRange(int &minimum, int &maximum)
{
  minimum = 0;
  maximum = 57;
  return KVX_SUCCESS;
}

void DeltaProjector::GetToUserColor()
{
  Key(MessageRemoteMenu);
  Key(MessageRemoteRight, 2);
  Key(MessageRemoteDown);
  Reply();
}

void DeltaProjector::GetToColorChannel(int channel)
{
  Key(MessageRemoteDown, channel + 1);
  Reply();
}

void DeltaProjector::BackToStart(int channel)
{
  Key(MessageRemoteUp, channel + 1);
  Key(MessageRemoteMenu);
  Key(MessageRemoteLeft, 2);
  Key(MessageRemoteMenu);
  Reply();
}

void DeltaProjector::InternalSetColor(int channel, unsigned short value)
{
  GetToUserColor();
  GetToColorChannel(channel);
  ValueKeys(m_PerColorContrast[channel], value);
  BackToStart(channel);
  m_PerColorContrast[channel] = static_cast<unsigned char>(value & 0xFF);
}

void DeltaProjector::SetColorMax(int channel)
{
  GetToUserColor();
  GetToColorChannel(channel);
  ValueKeys(0, 256);
  BackToStart(channel);
  m_PerColorContrast[channel] = 100;
}

void DeltaProjector::ResetColor()
{
  GetToUserColor();
  Key(MessageRemoteDown, 5);
  Key(MessageRemoteRight);
  Key(MessageRemoteUp, 2);
  Key(MessageRemoteMenu);
  Key(MessageRemoteLeft, 2);
  Key(MessageRemoteMenu);
  Key(MessageUserColor);
  Reply();
  for (unsigned char &c : m_PerColorContrast)
  {
    c = 50;
  }
}

void DeltaProjector::ResetContrastBrightness()
{
  Key(MessageRemoteMenu);
  Key(MessageRemoteDown, 7);
  Key(MessageRemoteRight);
  Key(MessageRemoteUp, 6);
  Key(MessageRemoteMenu, 2);
  Reply();
  m_OverallBrightness = 24;
  m_OverallContrast = 50;
}

int DeltaProjector::SetDefaults()
{
  if (!m_SerialPort)
  {
    return KVX_FAILURE;
  }
  LightBulbOn();
  Key(MessageUserColor);
  Reply();
  ResetColor();
  ResetContrastBrightness();
  for (int c = ColorRed; c <= ColorBlue; ++c)
  {
    SetPerColorContrast(c, 50);
  }
  SetOverallContrast(50);
  return KVX_SUCCESS;
}
} // namespace kvx
