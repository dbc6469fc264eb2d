#include "kvxEikiLCX71Projector.h"

#include "kvxDeprecatedSerialPort.h"
#include "kvxSanyoReplyRoutines.h"

#include <cwchar>

namespace kvx
{
char const EikiLCX71Projector::MessageOn[] = "CF POWER ON\r";
char const EikiLCX71Projector::MessageOff[] = "CF POWER OFF\r";
char const EikiLCX71Projector::MessageLampStatus[] = "CR LAMPSTS\r";
char const EikiLCX71Projector::MessageGetContrast[] = "CR CONT\r";
char const EikiLCX71Projector::MessageGetBrightness[] = "CR BRIGHT\r";
char const EikiLCX71Projector::MessageGetRedColor[] = "CR WBAL-R\r";
char const EikiLCX71Projector::MessageGetGreenColor[] = "CR WBAL-G\r";
char const EikiLCX71Projector::MessageGetBlueColor[] = "CR WBAL-B\r";
char const EikiLCX71Projector::MessageAPCtrlOff[] = "CF APCTRL OFF\r";
char EikiLCX71Projector::MessageSetContrast[12] = "CF CONT ";
char EikiLCX71Projector::MessageSetBrightness[12] = "CF BRIGHT ";
char EikiLCX71Projector::MessageSetRedColor[12] = "CF WBAL-R ";
char EikiLCX71Projector::MessageSetGreenColor[12] = "CF WBAL-G ";
char EikiLCX71Projector::MessageSetBlueColor[12] = "CF WBAL-B ";
char const EikiLCX71Projector::MessageGetImage[] = "CR IMAGE\r";
char EikiLCX71Projector::MessageSetImage[12] = "CF IMAGE ";
char const EikiLCX71Projector::MessageSetColorTemp[] = "CR COLTEMP\r";
char EikiLCX71Projector::MessageGetColorTemp[12] = "CF COLTEMP ";
char const EikiLCX71Projector::MessageGetShutterStatus[] = "CR SHUTLVL\r";
char const EikiLCX71Projector::MessageOpenShutter[] = "CF SHUTLVL NORMAL\r";
char const EikiLCX71Projector::MessageCloseShutter[] = "CF SHUTLVL ON\r";

EikiLCX71Projector::~EikiLCX71Projector()
{
  if (m_SerialPort)
  {
    m_SerialPort->Close();
    ReleaseCountedObject(m_SerialPort);
  }
}

void EikiLCX71Projector::GetName(wchar_t *const name)
{
  std::wcscpy(name, L"SanyoXF60 Projector");
}

int EikiLCX71Projector::GetResponse(int maximum, char *buffer)
{
  return sanyo::GetResponse(m_SerialPort, maximum, buffer, ReplyPause);
}

int EikiLCX71Projector::InitializeProjector(char *portName,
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
  if (!m_SerialPort->Open(portName, 19200, 1.0f, 8, "None", "None"))
  {
    return KVX_FAILURE;
  }
  // Whatever the projector sent before we spoke is of no use.
  char stale[MaxReplyLength + 1] = {};
  GetResponse(MaxReplyLength, stale);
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

int EikiLCX71Projector::SetExchange(char const *command, unsigned long waitMs)
{
  if (!m_SerialPort)
  {
    return KVX_FAILURE;
  }
  m_SerialPort->SendData(waitMs, command);
  char reply[MaxReplyLength + 1] = {};
  GetResponse(MaxReplyLength, reply);
  return sanyo::CheckError(reply);
}

int EikiLCX71Projector::ReadExchange(char const *command, int &value)
{
  if (!m_SerialPort)
  {
    return KVX_FAILURE;
  }
  m_SerialPort->SendData(100, command);
  char reply[MaxReplyLength + 1] = {};
  GetResponse(MaxReplyLength, reply);
  return sanyo::InterpretQueryResponse(reply, value);
}

int EikiLCX71Projector::ValueExchange(char const *prefix, int value)
{
  if (!m_SerialPort)
  {
    return KVX_FAILURE;
  }
  char command[32] = {};
  if (int const r = sanyo::ExtendArguments(prefix, command, value & 0xFFFF))
  {
    return r;
  }
  return SetExchange(command, 100);
}

int EikiLCX71Projector::LightBulbOn()
{
  return SetExchange(MessageOn, 5000);
}

int EikiLCX71Projector::LightBulbOff()
{
  return SetExchange(MessageOff, 100);
}

int EikiLCX71Projector::IsLightBulbOn(int &on)
{
  if (!m_SerialPort)
  {
    return KVX_FAILURE;
  }
  m_SerialPort->SendData(MessageLampStatus, 11);
  char reply[MaxReplyLength + 1] = {};
  GetResponse(MaxReplyLength, reply);
  int const r = sanyo::CheckError(reply);
  if (reply[4] == '1' && reply[5] == 'I')
  {
    on = 1;
    return r;
  }
  if (reply[4] == '1' && reply[5] == 'O')
  {
    on = 0;
    return r;
  }
  return KVX_FAILURE;
}

int EikiLCX71Projector::SetDefaults()
{
  if (!m_SerialPort)
  {
    return KVX_FAILURE;
  }
  if (int const r = SetOverallBrightness(20))
  {
    kvxErrorMacro(<< "Failed to set the default brightness.");
    return r;
  }
  if (int const r = SetExchange(MessageAPCtrlOff, 100))
  {
    kvxErrorMacro(<< "Failed to turn Automatic Picture Control off.");
    return r;
  }
  return KVX_SUCCESS;
}

int EikiLCX71Projector::GetOverallContrast(int &value)
{
  return ReadExchange(MessageGetContrast, value);
}

int EikiLCX71Projector::SetOverallContrast(int const &value)
{
  return ValueExchange(MessageSetContrast, value);
}

int EikiLCX71Projector::GetOverallContrastRange(int &minimum, int &maximum)
{
  minimum = 0;
  maximum = 63;
  return KVX_SUCCESS;
}

int EikiLCX71Projector::GetPerColorContrast(int const &channel, int &value)
{
  char const *const commands[] = {MessageGetRedColor, MessageGetGreenColor, MessageGetBlueColor};
  if (channel < ColorRed || channel > ColorBlue)
  {
    return KVX_FAILURE;
  }
  return ReadExchange(commands[channel], value);
}

int EikiLCX71Projector::SetPerColorContrast(int const &channel, int const &value)
{
  char const *const prefixes[] = {MessageSetRedColor, MessageSetGreenColor, MessageSetBlueColor};
  if (channel < ColorRed || channel > ColorBlue)
  {
    return KVX_FAILURE;
  }
  return ValueExchange(prefixes[channel], value);
}

int EikiLCX71Projector::GetPerColorContrastRange(int const &, int &minimum, int &maximum)
{
  minimum = 0;
  maximum = 63;
  return KVX_SUCCESS;
}

int EikiLCX71Projector::GetOverallBrightness(int &value)
{
  return ReadExchange(MessageGetBrightness, value);
}

int EikiLCX71Projector::SetOverallBrightness(int const &value)
{
  return ValueExchange(MessageSetBrightness, value);
}

int EikiLCX71Projector::GetOverallBrightnessRange(int &minimum, int &maximum)
{
  minimum = 0;
  maximum = 63;
  return KVX_SUCCESS;
}
} // namespace kvx
