#include "kvxProjectorConnection.h"

#include "kvxClock.h"
#include "kvxDirectoryInitializer.h"
#include "kvxOutputNumbers.h"

#include <cstdio>
#include <cstring>

namespace kvx
{
bool ProjectorConnection::IsNull() const
{
  return std::strcmp(GetClassName(), "NullProjectorConnection") == 0;
}

int ProjectorConnection::GetUniqueIDFromPort() const
{
  int sum = 0;
  for (char c : m_Address)
  {
    sum += int(static_cast<signed char>(c));
  }
  return sum;
}

std::string ProjectorConnection::GetAddressForFileName() const
{
  std::string name;
  for (unsigned char c : m_Address)
  {
    bool const plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-';
    if (plain)
    {
      name += char(c);
    }
    else
    {
      char hex[4];
      std::snprintf(hex, sizeof hex, "_%02X", unsigned(c));
      name += hex;
    }
  }
  return name;
}

std::string ProjectorConnection::GetStateFileName() const
{
  std::string name = "ProjectorStateProjector_" + std::to_string(GetUniqueIDFromPort());
  if (m_Address.empty())
  {
    return name;
  }
  return name + '_' + GetAddressForFileName();
}

int ProjectorConnection::GetGain(int const &channel, int &value)
{
  return channel == AllChannels ? GetOverallContrast(value) : GetPerColorContrast(channel, value);
}

int ProjectorConnection::SetGain(int const &channel, int const &value)
{
  return channel == AllChannels ? SetOverallContrast(value) : SetPerColorContrast(channel, value);
}

int ProjectorConnection::GetGainRange(int const &channel, int &minimum, int &maximum)
{
  return channel == AllChannels ? GetOverallContrastRange(minimum, maximum)
                                : GetPerColorContrastRange(channel, minimum, maximum);
}

int ProjectorConnection::StepGain(int const &channel, int const &step, bool increase)
{
  if (step < 0)
  {
    return KVX_FAILURE;
  }
  int current = 0;
  if (int const r = GetGain(channel, current))
  {
    return r;
  }
  int const value = increase ? current + step : current - step;
  int minimum = 0;
  int maximum = 0;
  if (int const r = GetGainRange(channel, minimum, maximum))
  {
    return r;
  }
  if (increase && value > maximum)
  {
    if (channel == AllChannels)
    {
      kvxErrorMacro(<< "Tried to increase overall projector contrast "
                    << " to a value " << value << " greater than the maximum, " << maximum);
    }
    else
    {
      kvxErrorMacro(<< "Tried to increase projector contrast on channel " << channel
                    << " to a value " << value << " greater than the maximum, " << maximum);
    }
    return KVX_FAILURE;
  }
  if (!increase && value < minimum)
  {
    if (channel == AllChannels)
    {
      kvxErrorMacro(<< "Tried to decrease overall projector contrast "
                    << " to a value " << value << " smaller than the minimum, " << minimum);
    }
    else
    {
      kvxErrorMacro(<< "Tried to decrease projector contrast on channel " << channel
                    << " to a value " << value << " smaller than the minimum, " << minimum);
    }
    return KVX_FAILURE;
  }
  return SetGain(channel, value);
}

int ProjectorConnection::IncreaseGain(int const &channel, int const &step)
{
  return StepGain(channel, step, true);
}

int ProjectorConnection::DecreaseGain(int const &channel, int const &step)
{
  return StepGain(channel, step, false);
}

int ProjectorConnection::VisualVerify()
{
  int const channels[4] = {AllChannels, ColorRed, ColorGreen, ColorBlue};
  int saved[4], minimum[4], maximum[4];
  for (int i = 0; i < 4; ++i)
  {
    if (int const r = GetGain(channels[i], saved[i]))
    {
      return r;
    }
  }
  for (int i = 0; i < 4; ++i)
  {
    if (int const r = GetGainRange(channels[i], minimum[i], maximum[i]))
    {
      return r;
    }
  }
  for (int const *target : {minimum, maximum, saved})
  {
    for (int i = 0; i < 4; ++i)
    {
      if (int const r = SetGain(channels[i], target[i]))
      {
        return r;
      }
    }
    if (target != saved)
    {
      Clock::SleepFor(100);
    }
  }
  return 0;
}

void ProjectorConnection::GetState(int *const state)
{
  GetOverallContrast(state[0]);
  for (int c = 0; c < 3; ++c)
  {
    GetPerColorContrast(c, state[1 + c]);
  }
  GetOverallBrightness(state[4]);
  for (int c = 0; c < 3; ++c)
  {
    GetPerColorBrightness(c, state[5 + c]);
  }
  for (int c = 0; c < 3; ++c)
  {
    GetColorTemp(c, state[8 + c]);
  }
}

void ProjectorConnection::SetState(int const *const state)
{
  SetOverallContrast(state[0]);
  for (int c = 0; c < 3; ++c)
  {
    SetPerColorContrast(c, state[1 + c]);
  }
  SetOverallBrightness(state[4]);
  for (int c = 0; c < 3; ++c)
  {
    SetPerColorBrightness(c, state[5 + c]);
  }
  for (int c = 0; c < 3; ++c)
  {
    SetColorTemp(c, state[8 + c]);
  }
}

int ProjectorConnection::WriteState(char const *const file)
{
  int state[NumStateValues] = {0};
  GetState(state);
  return OutputNumbers::OutputIntFile(file, state, NumStateValues);
}

int ProjectorConnection::ReadState(char const *const file)
{
  int *values = nullptr;
  int count = 0;
  if (int const r = OutputNumbers::InputIntFile(file, &values, count))
  {
    return r;
  }
  int result = KVX_FAILURE;
  if (count == NumStateValues && values)
  {
    SetState(values);
    result = 0;
  }
  delete[] values;
  return result;
}

int ProjectorConnection::WriteState()
{
  std::string const file =
      std::string(DirectoryInitializer::GetInformationDirectoryName()) + GetStateFileName();
  return WriteState(file.c_str());
}

int ProjectorConnection::ReadState()
{
  std::string const file =
      std::string(DirectoryInitializer::GetInformationDirectoryName()) + GetStateFileName();
  return ReadState(file.c_str());
}
} // namespace kvx
