#include "kvxDoNothingProjector.h"

namespace kvx
{
DoNothingProjector::DoNothingProjector(int contrast) : m_OverallContrast(contrast)
{
  for (int &c : m_PerColorContrast)
  {
    c = contrast;
  }
}

int DoNothingProjector::InitializeProjector(char *address, DeprecatedSerialPort *(*)(std::string))
{
  m_Address = address ? address : "";
  return KVX_SUCCESS;
}

int DoNothingProjector::FullRange(int &minimum, int &maximum)
{
  minimum = 0;
  maximum = 255;
  return KVX_SUCCESS;
}

int DoNothingProjector::GetColorTemp(int const &channel, int &value)
{
  if (!IsChannel(channel))
  {
    return KVX_FAILURE;
  }
  value = m_ColorTemp[channel];
  return KVX_SUCCESS;
}

int DoNothingProjector::SetColorTemp(int const &channel, int const &value)
{
  if (!IsChannel(channel))
  {
    return KVX_FAILURE;
  }
  m_ColorTemp[channel] = value;
  return KVX_SUCCESS;
}

int DoNothingProjector::GetColorTempRange(int const &, int &minimum, int &maximum)
{
  return FullRange(minimum, maximum);
}

int DoNothingProjector::GetOverallContrast(int &value)
{
  value = m_OverallContrast;
  return KVX_SUCCESS;
}

int DoNothingProjector::SetOverallContrast(int const &value)
{
  m_OverallContrast = value;
  return KVX_SUCCESS;
}

int DoNothingProjector::GetOverallContrastRange(int &minimum, int &maximum)
{
  return FullRange(minimum, maximum);
}

int DoNothingProjector::GetPerColorContrast(int const &channel, int &value)
{
  if (!IsChannel(channel))
  {
    return KVX_FAILURE;
  }
  value = m_PerColorContrast[channel];
  return KVX_SUCCESS;
}

int DoNothingProjector::SetPerColorContrast(int const &channel, int const &value)
{
  if (!IsChannel(channel))
  {
    return KVX_FAILURE;
  }
  m_PerColorContrast[channel] = value;
  return KVX_SUCCESS;
}

int DoNothingProjector::GetPerColorContrastRange(int const &, int &minimum, int &maximum)
{
  return FullRange(minimum, maximum);
}

int DoNothingProjector::GetOverallBrightnessRange(int &minimum, int &maximum)
{
  return FullRange(minimum, maximum);
}

int DoNothingProjector::GetPerColorBrightnessRange(int const &, int &minimum, int &maximum)
{
  return FullRange(minimum, maximum);
}
} // namespace kvx
