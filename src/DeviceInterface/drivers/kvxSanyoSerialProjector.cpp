#include "kvxSanyoSerialProjector.h"

#include "kvxDeprecatedSerialPort.h"
#include "kvxDriverSteps.h"
#include "kvxSanyoReplyRoutines.h"

#include <cstring>
#include <cwchar>

namespace kvx
{
char const SanyoSerialProjector::MessageGetContrast[] = "CR CONT\r";
char const SanyoSerialProjector::MessageGetBrightness[] = "CR BRIGHT\r";
char const SanyoSerialProjector::MessageGetRedColor[] = "CR WBAL-R\r";
char const SanyoSerialProjector::MessageGetGreenColor[] = "CR WBAL-G\r";
char const SanyoSerialProjector::MessageGetBlueColor[] = "CR WBAL-B\r";
char SanyoSerialProjector::MessageSetContrast[12] = "CF CONT ";
char SanyoSerialProjector::MessageSetBrightness[12] = "CF BRIGHT ";
char SanyoSerialProjector::MessageSetRedColor[12] = "CF WBAL-R ";
char SanyoSerialProjector::MessageSetGreenColor[12] = "CF WBAL-G ";
char SanyoSerialProjector::MessageSetBlueColor[12] = "CF WBAL-B ";
char const SanyoSerialProjector::MessageCloseShutter[] = "CF SHUTLVL ON\r";
char const SanyoSerialProjector::MessageOpenShutter[] = "CF SHUTLVL NORMAL\r";
char const SanyoSerialProjector::MessageGetShutterStatus[] = "CR SHUTLVL\r";
char const SanyoSerialProjector::MessageGetImage[] = "CR IMAGE\r";
char SanyoSerialProjector::MessageSetImage[12] = "CF IMAGE ";
char const SanyoSerialProjector::MessageSetColorTemp[] = "CR COLTEMP\r";
char SanyoSerialProjector::MessageGetColorTemp[12] = "CF COLTEMP ";

SanyoSerialProjector::~SanyoSerialProjector()
{
  drivers::ReleaseTransport(m_SerialPort);
}

void SanyoSerialProjector::GetName(wchar_t *const name)
{
  std::wcscpy(name, L"SanyoXF60 Projector");
}

int SanyoSerialProjector::GetResponse(int maximum, char *buffer)
{
  return sanyo::GetResponse(m_SerialPort, maximum, buffer, m_ReplyPause);
}

int SanyoSerialProjector::InitializeProjector(char *portName,
                                              DeprecatedSerialPort *(*factory)(std::string))
{
  m_Address = portName ? portName : "";
  if (!drivers::OpenSerialPort(m_SerialPort, factory, m_SerialPortType, portName, 19200))
  {
    PortNotOpened();
    return KVX_FAILURE;
  }
  PortOpened();
  return drivers::SwitchLampOnWhenOff(*this);
}

int SanyoSerialProjector::Exchange(char const *command, int length, unsigned long waitMs,
                                   char *reply)
{
  if (!drivers::Send(m_SerialPort, command, length, waitMs))
  {
    return KVX_FAILURE;
  }
  std::memset(reply, 0, MaxReplyLength + 1);
  GetResponse(MaxReplyLength, reply);
  return KVX_SUCCESS;
}

int SanyoSerialProjector::SetExchange(char const *command, unsigned long waitMs)
{
  char reply[MaxReplyLength + 1];
  if (int const r = Exchange(command, int(std::strlen(command)), waitMs, reply))
  {
    return r;
  }
  return sanyo::CheckError(reply);
}

int SanyoSerialProjector::ReadExchange(char const *command, int &value)
{
  char reply[MaxReplyLength + 1];
  if (int const r = Exchange(command, int(std::strlen(command)), 100, reply))
  {
    return r;
  }
  return sanyo::InterpretQueryResponse(reply, value);
}

int SanyoSerialProjector::ValueExchange(char const *prefix, int value)
{
  char command[32] = {};
  if (int const r = sanyo::ExtendArguments(prefix, command, value & 0xFFFF))
  {
    return r;
  }
  return SetExchange(command, 100);
}

int SanyoSerialProjector::SetDefaultsWithPictureControlOff(char const *pictureControlOff)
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
  if (SetExchange(pictureControlOff, 100))
  {
    kvxErrorMacro(<< "Failed to turn Automatic Picture Control off.");
    return KVX_FAILURE;
  }
  return KVX_SUCCESS;
}

int SanyoSerialProjector::GetOverallContrast(int &value)
{
  return ReadExchange(MessageGetContrast, value);
}

int SanyoSerialProjector::SetOverallContrast(int const &value)
{
  return ValueExchange(MessageSetContrast, value);
}

int SanyoSerialProjector::GetOverallContrastRange(int &minimum, int &maximum)
{
  minimum = 0;
  maximum = MaxLevel;
  return KVX_SUCCESS;
}

int SanyoSerialProjector::GetPerColorContrast(int const &channel, int &value)
{
  char const *const commands[] = {MessageGetRedColor, MessageGetGreenColor, MessageGetBlueColor};
  if (channel < ColorRed || channel > ColorBlue)
  {
    return KVX_FAILURE;
  }
  return ReadExchange(commands[channel], value);
}

int SanyoSerialProjector::SetPerColorContrast(int const &channel, int const &value)
{
  char const *const prefixes[] = {MessageSetRedColor, MessageSetGreenColor, MessageSetBlueColor};
  if (channel < ColorRed || channel > ColorBlue)
  {
    return KVX_FAILURE;
  }
  return ValueExchange(prefixes[channel], value);
}

int SanyoSerialProjector::GetPerColorContrastRange(int const &, int &minimum, int &maximum)
{
  minimum = 0;
  maximum = MaxLevel;
  return KVX_SUCCESS;
}

int SanyoSerialProjector::GetOverallBrightness(int &value)
{
  return ReadExchange(MessageGetBrightness, value);
}

int SanyoSerialProjector::SetOverallBrightness(int const &value)
{
  return ValueExchange(MessageSetBrightness, value);
}

int SanyoSerialProjector::GetOverallBrightnessRange(int &minimum, int &maximum)
{
  minimum = 0;
  maximum = MaxLevel;
  return KVX_SUCCESS;
}
} // namespace kvx
