#include "kvxEikiEIP3000NProjector.h"

#include "kvxClassInitializer.h"
#include "kvxClock.h"
#include "kvxDeprecatedSerialPort.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace kvx
{
char const EikiEIP3000NProjector::MessageOn[] = "POWR1\r";
char const EikiEIP3000NProjector::MessageOff[] = "POWR0\r";
char const EikiEIP3000NProjector::MessageLampStatus[] = "POWR????\r";
char const EikiEIP3000NProjector::MessageSetInput1[] = "IRGB1\r";
char const EikiEIP3000NProjector::MessageSetInput2[] = "IRGB2\r";
char const EikiEIP3000NProjector::MessageSetInput3[] = "IVED1\r";
char const EikiEIP3000NProjector::MessageSetInput4[] = "IVED2\r";
char const EikiEIP3000NProjector::MessageShutterOn[] = "IMBK1\r";
char const EikiEIP3000NProjector::MessageShutterOff[] = "IMBK0\r";
char const EikiEIP3000NProjector::MessageSetMovieMode[] = "RAPS12\r";
char const EikiEIP3000NProjector::MessageSetContrast[] = "RAPI";
char const EikiEIP3000NProjector::MessageSetBrightness[] = "RABR";
char const EikiEIP3000NProjector::MessageSetRedContrast[] = "RARD";
char const EikiEIP3000NProjector::MessageSetBlueContrast[] = "RABE";
char const EikiEIP3000NProjector::MessageResetInput[] = "RARE1\r";
char const EikiEIP3000NProjector::MessageResetAll[] = "ALRE1\r";

namespace
{
enum Level
{
  OverallContrast,
  RedContrast,
  BlueContrast
};
} // namespace

std::string EikiEIP3000NProjector::MessageInitRS232()
{
  std::string code;
  ClassInitializer::Get("EikiRS232AccessCode", code, std::string());
  return "PJS1" + code + "\r";
}

EikiEIP3000NProjector::~EikiEIP3000NProjector()
{
  if (m_SerialPort)
  {
    m_SerialPort->Close();
    ReleaseCountedObject(m_SerialPort);
  }
}

void EikiEIP3000NProjector::GetName(wchar_t *const name)
{
  std::wcscpy(name, L"Eiki EIP3000N Projector");
}

int EikiEIP3000NProjector::InitializeProjector(char *portName,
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
    if (int const r = LightBulbOn())
    {
      return r;
    }
  }
  SelectVideoInput(1);
  return KVX_SUCCESS;
}

int EikiEIP3000NProjector::GetResponse(int maximum, char *buffer)
{
  if (!m_SerialPort)
  {
    return KVX_FAILURE;
  }
  int const waiting = m_SerialPort->ReadDataWaiting();
  // The Crestron controller has read the reply already.
  if (m_SerialPortType != "CrestronPassthroughSerialPort")
  {
    Clock::SleepFor(ReplyPause);
  }
  if (waiting > maximum)
  {
    return KVX_FAILURE;
  }
  m_SerialPort->ReadData(buffer, maximum);
  return KVX_SUCCESS;
}

int EikiEIP3000NProjector::CheckError(char const *reply)
{
  if (std::strncmp(reply, "ERR\r", 4) == 0)
  {
    return KVX_FAILURE;
  }
  if (std::strncmp(reply, "OK\r", 3) == 0)
  {
    return KVX_SUCCESS;
  }
  return reply[0] == ' ' ? KVX_SUCCESS : KVX_FAILURE;
}

int EikiEIP3000NProjector::Exchange(char const *command, unsigned long waitMs)
{
  if (!m_SerialPort)
  {
    return KVX_FAILURE;
  }
  m_SerialPort->SendData(waitMs, command);
  char reply[MaxReplyLength + 1] = {};
  GetResponse(MaxReplyLength, reply);
  return CheckError(reply);
}

int EikiEIP3000NProjector::LevelCommand(char const *prefix, int projectorValue)
{
  char command[32];
  std::snprintf(command, sizeof command, "%s%+.2d\r", prefix, projectorValue);
  return Exchange(command, 100);
}

int EikiEIP3000NProjector::ShutterProjector()
{
  return Exchange(MessageShutterOn, 100);
}

int EikiEIP3000NProjector::UnShutterProjector()
{
  return Exchange(MessageShutterOff, 100);
}

int EikiEIP3000NProjector::LightBulbOn()
{
  return Exchange(MessageOn, 30000);
}

int EikiEIP3000NProjector::LightBulbOff()
{
  return Exchange(MessageOff, 400);
}

int EikiEIP3000NProjector::IsLightBulbOn(int &on)
{
  if (!m_SerialPort)
  {
    return KVX_FAILURE;
  }
  m_SerialPort->SendData(MessageLampStatus, 9);
  char reply[MaxReplyLength + 1] = {};
  GetResponse(MaxReplyLength, reply);
  int const r = CheckError(reply);
  if (r == KVX_SUCCESS)
  {
    on = reply[3] == '1' ? 1 : 0;
  }
  return r;
}

int EikiEIP3000NProjector::SelectVideoInput(int input)
{
  char const *const commands[] = {MessageSetInput1, MessageSetInput2, MessageSetInput3,
                                  MessageSetInput4};
  if (!m_SerialPort || input < 1 || input > 4)
  {
    return KVX_FAILURE;
  }
  return Exchange(commands[input - 1], 100);
}

int EikiEIP3000NProjector::SetDefaults()
{
  if (!m_SerialPort)
  {
    return KVX_FAILURE;
  }
  if (int const r = Exchange(MessageSetMovieMode, 100))
  {
    kvxMessageMacro(<< "Failed to set movie mode.");
    return r;
  }
  m_OverallBrightness = m_OverallContrast = m_RedContrast = m_BlueContrast = 0;
  struct Step
  {
    char const *Prefix;
    int Value;
    char const *Text;
  } const steps[] = {
      {MessageSetBrightness, m_OverallBrightness, "Failed to set brightness."},
      {MessageSetContrast, m_OverallContrast, "Failed to set overall contrast."},
      {MessageSetRedContrast, m_RedContrast, "Failed to set red contrast."},
      {MessageSetBlueContrast, m_BlueContrast, "Failed to set blue contrast."},
  };
  for (Step const &s : steps)
  {
    if (int const r = LevelCommand(s.Prefix, s.Value))
    {
      kvxMessageMacro(<< s.Text);
      return r;
    }
  }
  return KVX_SUCCESS;
}

int EikiEIP3000NProjector::GetOverallContrast(int &value)
{
  value = m_OverallContrast + LevelOffset;
  return KVX_SUCCESS;
}

int EikiEIP3000NProjector::SetOverallContrast(int const &value)
{
  if (!m_SerialPort)
  {
    return KVX_FAILURE;
  }
  // Kept even when the projector refuses it.
  m_OverallContrast = value - LevelOffset;
  return LevelCommand(MessageSetContrast, m_OverallContrast);
}

int EikiEIP3000NProjector::GetOverallContrastRange(int &minimum, int &maximum)
{
  minimum = 0;
  maximum = 2 * LevelOffset;
  return KVX_SUCCESS;
}

int EikiEIP3000NProjector::GetPerColorContrast(int const &channel, int &value)
{
  switch (channel)
  {
  case ColorRed:
    value = m_RedContrast + LevelOffset;
    return KVX_SUCCESS;
  case ColorGreen:
    value = LevelOffset;
    return KVX_SUCCESS;
  case ColorBlue:
    value = m_BlueContrast + LevelOffset;
    return KVX_SUCCESS;
  default:
    return KVX_FAILURE;
  }
}

int EikiEIP3000NProjector::SetPerColorContrast(int const &channel, int const &value)
{
  if (!m_SerialPort)
  {
    return KVX_FAILURE;
  }
  switch (channel)
  {
  case ColorRed:
    m_RedContrast = value - LevelOffset;
    return LevelCommand(MessageSetRedContrast, m_RedContrast);
  case ColorGreen:
    return KVX_SUCCESS;
  case ColorBlue:
    m_BlueContrast = value - LevelOffset;
    return LevelCommand(MessageSetBlueContrast, m_BlueContrast);
  default:
    return KVX_FAILURE;
  }
}

int EikiEIP3000NProjector::GetPerColorContrastRange(int const &, int &minimum, int &maximum)
{
  minimum = 0;
  maximum = 2 * LevelOffset;
  return KVX_SUCCESS;
}

int EikiEIP3000NProjector::GetOverallBrightness(int &value)
{
  value = m_OverallBrightness + LevelOffset;
  return KVX_SUCCESS;
}

int EikiEIP3000NProjector::SetOverallBrightness(int const &value)
{
  if (!m_SerialPort)
  {
    return KVX_FAILURE;
  }
  m_OverallBrightness = value - LevelOffset;
  return LevelCommand(MessageSetBrightness, m_OverallBrightness);
}

int EikiEIP3000NProjector::GetOverallBrightnessRange(int &minimum, int &maximum)
{
  minimum = 0;
  maximum = 2 * LevelOffset;
  return KVX_SUCCESS;
}

int EikiEIP3000NProjector::MoveLevel(int const &requested, int which, int delta, bool increase)
{
  int level = 0;
  int minimum = 0;
  int maximum = 0;
  int const channel = which == RedContrast ? ColorRed : ColorBlue;
  if (which == OverallContrast)
  {
    GetOverallContrast(level);
    GetOverallContrastRange(minimum, maximum);
  }
  else
  {
    GetPerColorContrast(channel, level);
    GetPerColorContrastRange(channel, minimum, maximum);
  }
  int const value = level + delta;
  bool const tooHigh = delta > 0 && value > maximum;
  bool const tooLow = delta < 0 && value < minimum;
  if (tooHigh || tooLow)
  {
    // The text names the requested direction and channel, whatever moved.
    char const *const verb = increase ? "increase" : "decrease";
    if (which == OverallContrast)
    {
      if (tooHigh)
      {
        kvxErrorMacro(<< "Tried to " << verb << " overall projector contrast "
                      << " to a value " << value << " greater than the maximum, " << maximum);
      }
      else
      {
        kvxErrorMacro(<< "Tried to " << verb << " overall projector contrast "
                      << " to a value " << value << " smaller than the minimum, " << minimum);
      }
    }
    else if (tooHigh)
    {
      kvxErrorMacro(<< "Tried to " << verb << " projector contrast on channel " << requested
                    << " to a value " << value << " greater than the maximum, " << maximum);
    }
    else
    {
      kvxErrorMacro(<< "Tried to " << verb << " projector contrast on channel " << requested
                    << " to a value " << value << " smaller than the minimum, " << minimum);
    }
    return KVX_FAILURE;
  }
  if (which == OverallContrast)
  {
    SetOverallContrast(value);
  }
  else
  {
    SetPerColorContrast(channel, value);
  }
  return KVX_SUCCESS;
}

int EikiEIP3000NProjector::StepGain(int const &channel, int const &step, bool increase)
{
  if (step < 0)
  {
    return KVX_FAILURE;
  }
  int const delta = increase ? step : -step;
  switch (channel)
  {
  case ColorRed:
    return MoveLevel(channel, RedContrast, delta, increase);
  case ColorBlue:
    return MoveLevel(channel, BlueContrast, delta, increase);
  case ColorGreen:
    // Green rises when red and blue fall and the whole picture rises.
    if (MoveLevel(channel, RedContrast, -delta, !increase) ||
        MoveLevel(channel, BlueContrast, -delta, !increase))
    {
      return KVX_FAILURE;
    }
    return MoveLevel(channel, OverallContrast, delta, increase);
  case AllChannels:
    return MoveLevel(channel, OverallContrast, delta, increase);
  default:
    return KVX_SUCCESS;
  }
}

int EikiEIP3000NProjector::IncreaseGain(int const &channel, int const &step)
{
  return StepGain(channel, step, true);
}

int EikiEIP3000NProjector::DecreaseGain(int const &channel, int const &step)
{
  return StepGain(channel, step, false);
}
} // namespace kvx
