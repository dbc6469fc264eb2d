#include "kvxMitsubishiProjector.h"

#include "kvxByteDump.h"
#include "kvxClock.h"
#include "kvxDeprecatedSerialPort.h"
#include "kvxDriverSteps.h"
#include "kvxErrorHelper.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace kvx
{
char const MitsubishiProjector::MessageOn[] = "00!\r";
char const MitsubishiProjector::MessageOff[] = "00\"\r";
char const MitsubishiProjector::MessageLampStatus[] = "00vP\r";
char const MitsubishiProjector::MessageSetGetContrast[] = "00PP\r";
char const MitsubishiProjector::MessageSetGetBrightness[] = "00QQ\r";
char const MitsubishiProjector::MessageSetGetColorTempContrast[] = "00P\r";
char const MitsubishiProjector::MessageSetGetColorTempBrightness[] = "00Q\r";
char const MitsubishiProjector::MessageSetColorTempUser[] = "00A4\r";
char const MitsubishiProjector::MessageCloseShutter[] = "00MUTE1\r";
char const MitsubishiProjector::MessageOpenShutter[] = "00MUTE0\r";
char const MitsubishiProjector::MessageGetShutterStatus[] = "00MUTE\r";
char const MitsubishiProjector::MessageResetAll[] = "00RSTALL\r";
char const MitsubishiProjector::MessageSetInputComputer1[] = "00_r1\r";
char const MitsubishiProjector::MessageSetInputComputer2[] = "00_r2\r";
char const MitsubishiProjector::MessageSetInputDVI[] = "00_d1\r";
char const MitsubishiProjector::MessageSetInputVideo[] = "00_v1\r";
char const MitsubishiProjector::MessageSetInputSVideo[] = "00_v2\r";

namespace
{
// The lamp takes its time to strike and to cool.
unsigned long const LampOnWait = 20000;
unsigned long const LampOffWait = 400;
} // namespace

MitsubishiProjector::~MitsubishiProjector()
{
  drivers::ReleaseTransport(m_SerialPort);
}

int MitsubishiProjector::InitializeProjector(char *portName,
                                             DeprecatedSerialPort *(*factory)(std::string))
{
  m_Address = portName ? portName : "";
  if (!drivers::OpenSerialPort(m_SerialPort, factory, GetSerialPortType(), portName, 9600))
  {
    return KVX_FAILURE;
  }
  return drivers::SwitchLampOnWhenOff(*this);
}

int MitsubishiProjector::GetResponse(int maximum, char *reply)
{
  int held = 0;
  reply[0] = '\0';
  for (int attempt = 0; attempt < 10; ++attempt)
  {
    if (m_SerialPort && m_SerialPort->ReadDataWaiting() > 0)
    {
      std::vector<char> bytes(static_cast<size_t>(maximum));
      int const got = m_SerialPort->ReadData(bytes.data(), maximum);
      int const kept = std::min(got, maximum - held);
      std::memcpy(reply + held, bytes.data(), static_cast<size_t>(std::max(kept, 0)));
      held += std::max(kept, 0);
      reply[held] = '\0';
    }
    Clock::SleepFor(10);
    if (attempt < 9 && held > 0 && reply[held - 1] == '\r')
    {
      return KVX_SUCCESS;
    }
  }
  std::string const dump = ByteDump(reply, held);
  char text[2048];
  std::snprintf(text, sizeof text, "Projector on %s gave an unexpected response %s.",
                m_Address.c_str(), dump.c_str());
  return kvxCustomErrorMacro(KVX_DID_NOT_GET_EXPECTED_RESPONSE, text);
}

int MitsubishiProjector::CheckError(char const *command, char const *reply)
{
  if (!command || !reply)
  {
    return KVX_FAILURE;
  }
  std::string echo(command);
  if (!echo.empty() && echo.back() == '\r')
  {
    echo.pop_back();
  }
  return std::strstr(reply, echo.c_str()) ? KVX_SUCCESS : KVX_FAILURE;
}

int MitsubishiProjector::Collect(char const *command, int length, unsigned long waitMs,
                                 std::string &reply)
{
  if (!drivers::Send(m_SerialPort, command, length, waitMs))
  {
    return KVX_FAILURE;
  }
  std::vector<char> buffer(static_cast<size_t>(m_ReplyLimit) + 1, '\0');
  int const r = GetResponse(m_ReplyLimit, buffer.data());
  reply = buffer.data();
  return r;
}

int MitsubishiProjector::Exchange(char const *command, unsigned long waitMs)
{
  std::string reply;
  if (int const r = Collect(command, int(std::strlen(command)), waitMs, reply))
  {
    return r;
  }
  return CheckError(command, reply.c_str());
}

int MitsubishiProjector::ReadNumbers(char const *command, int *numbers, int count)
{
  std::string reply;
  if (int const r = Collect(command, int(std::strlen(command)), m_CommandWait, reply))
  {
    return r;
  }
  if (int const r = CheckError(command, reply.c_str()))
  {
    return r;
  }
  // The echo, then signed numbers with white space allowed between.
  char const *at =
      std::strstr(reply.c_str(), std::string(command, std::strlen(command) - 1).c_str());
  at += std::strlen(command) - 1;
  int found[3] = {0, 0, 0};
  int const scanned = std::sscanf(at, " %d %d %d", &found[0], &found[1], &found[2]);
  if (scanned < count)
  {
    return KVX_FAILURE;
  }
  std::copy(found, found + count, numbers);
  return KVX_SUCCESS;
}

std::string MitsubishiProjector::Compose(char const *command, int const *values, int count)
{
  std::string text(command, std::strlen(command) - 1);
  char number[16];
  for (int i = 0; i < count; ++i)
  {
    std::snprintf(number, sizeof number, "%+.2d", values[i] - LevelOffset);
    text += number;
  }
  return text + "\r";
}

int MitsubishiProjector::LightBulbOn()
{
  return Exchange(MessageOn, LampOnWait);
}

int MitsubishiProjector::LightBulbOff()
{
  return Exchange(MessageOff, LampOffWait);
}

int MitsubishiProjector::IsLightBulbOn(int &on)
{
  std::string reply;
  if (int const r = Collect(MessageLampStatus, 5, 0, reply))
  {
    return r;
  }
  if (int const r = CheckError(MessageLampStatus, reply.c_str()))
  {
    return r;
  }
  on = reply.size() > 4 && reply[4] == '1' ? 1 : 0;
  return KVX_SUCCESS;
}

int MitsubishiProjector::SelectVideoInput(int input)
{
  char const *const inputs[] = {MessageSetInputComputer1, MessageSetInputComputer2,
                                MessageSetInputDVI, MessageSetInputVideo, MessageSetInputSVideo};
  if (input < 1 || input > 5)
  {
    return KVX_FAILURE;
  }
  return Exchange(inputs[input - 1], m_CommandWait);
}

int MitsubishiProjector::GetOverallContrast(int &value)
{
  int number = 0;
  if (int const r = ReadNumbers(MessageSetGetContrast, &number, 1))
  {
    return r;
  }
  value = number + LevelOffset;
  return KVX_SUCCESS;
}

int MitsubishiProjector::SetOverallContrast(int const &value)
{
  return Exchange(Compose(MessageSetGetContrast, &value, 1).c_str(), m_CommandWait);
}

int MitsubishiProjector::GetOverallBrightness(int &value)
{
  int number = 0;
  if (int const r = ReadNumbers(MessageSetGetBrightness, &number, 1))
  {
    return r;
  }
  value = number + LevelOffset;
  return KVX_SUCCESS;
}

int MitsubishiProjector::SetOverallBrightness(int const &value)
{
  return Exchange(Compose(MessageSetGetBrightness, &value, 1).c_str(), m_CommandWait);
}

int MitsubishiProjector::GetPerColorContrast(int const &channel, int &value)
{
  int numbers[3] = {0, 0, 0};
  if (int const r = ReadNumbers(MessageSetGetColorTempContrast, numbers, 3))
  {
    return r;
  }
  if (channel < ColorRed || channel > ColorBlue)
  {
    return KVX_FAILURE;
  }
  value = numbers[channel] + LevelOffset;
  return KVX_SUCCESS;
}

int MitsubishiProjector::SetPerColorContrast(int const &channel, int const &value)
{
  int numbers[3] = {0, 0, 0};
  if (int const r = ReadNumbers(MessageSetGetColorTempContrast, numbers, 3))
  {
    return r;
  }
  if (channel < ColorRed || channel > ColorBlue)
  {
    return KVX_FAILURE;
  }
  int levels[3];
  for (int c = 0; c < 3; ++c)
  {
    levels[c] = c == channel ? value : numbers[c] + LevelOffset;
  }
  return Exchange(Compose(MessageSetGetColorTempContrast, levels, 3).c_str(), m_CommandWait);
}

int MitsubishiProjector::GetOverallContrastRange(int &minimum, int &maximum)
{
  minimum = 0;
  maximum = 2 * LevelOffset;
  return KVX_SUCCESS;
}

int MitsubishiProjector::GetPerColorContrastRange(int const &, int &minimum, int &maximum)
{
  return GetOverallContrastRange(minimum, maximum);
}

int MitsubishiProjector::GetOverallBrightnessRange(int &minimum, int &maximum)
{
  return GetOverallContrastRange(minimum, maximum);
}

int MitsubishiProjector::SetDefaultsAround(char const *const *steps, int count, char const *last)
{
  if (!m_SerialPort)
  {
    return KVX_FAILURE;
  }
  if (int const r = Exchange(MessageSetColorTempUser, m_CommandWait))
  {
    return r;
  }
  for (int i = 0; i < count; ++i)
  {
    if (int const r = Exchange(steps[i], m_CommandWait))
    {
      return r;
    }
  }
  int const zero[3] = {LevelOffset, LevelOffset, LevelOffset};
  std::string const offsets = Compose(MessageSetGetColorTempBrightness, zero, 3);
  if (!last)
  {
    return Exchange(offsets.c_str(), m_CommandWait);
  }
  // Here only the reply is waited for; its echo is not tested.
  std::string reply;
  if (int const r = Collect(offsets.c_str(), int(offsets.size()), m_CommandWait, reply))
  {
    return r;
  }
  return Exchange(last, m_CommandWait);
}
} // namespace kvx
