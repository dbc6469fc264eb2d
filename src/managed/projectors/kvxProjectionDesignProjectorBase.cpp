#include "kvxProjectionDesignProjectorBase.h"

namespace kvx
{
namespace
{
using Operation = netlib::OperationBase;
using Get = void (Operation::*)();
using Set = void (Operation::*)(uint16_t);

bool IsChannel(int channel)
{
  return channel >= 0 && channel <= 2;
}

Get const ColorTempGet[3] = {&Operation::SetGetRedColorTemp, &Operation::SetGetGreenColorTemp,
                             &Operation::SetGetBlueColorTemp};
Set const ColorTempSet[3] = {&Operation::SetSetRedColorTemp, &Operation::SetSetGreenColorTemp,
                             &Operation::SetSetBlueColorTemp};
Get const ContrastGet[3] = {&Operation::SetGetRedContrast, &Operation::SetGetGreenContrast,
                            &Operation::SetGetBlueContrast};
Set const ContrastSet[3] = {&Operation::SetSetRedContrast, &Operation::SetSetGreenContrast,
                            &Operation::SetSetBlueContrast};
Get const BrightnessGet[3] = {&Operation::SetGetRedBrightness, &Operation::SetGetGreenBrightness,
                              &Operation::SetGetBlueBrightness};
Set const BrightnessSet[3] = {&Operation::SetSetRedBrightness, &Operation::SetSetGreenBrightness,
                              &Operation::SetSetBlueBrightness};
} // namespace

int ProjectionDesignProjectorBase::Send()
{
  int const answer = m_Control->OperationSend();
  std::string const name = m_Control->m_Operation.m_Name;
  m_Control->m_Operation.Reset();
  if (answer != 0)
  {
    kvxErrorMacro(<< "Projector control could not send " << name << " (" << answer << ").");
    return KVX_UNABLE_TO_CONNECT_TO_PROJECTOR;
  }
  return KVX_SUCCESS;
}

int ProjectionDesignProjectorBase::Read(int &value)
{
  if (int const r = Send())
  {
    return r;
  }
  value = m_Control->m_Result.m_value;
  return KVX_SUCCESS;
}

int ProjectionDesignProjectorBase::InitializeProjector(char *address,
                                                       DeprecatedSerialPort *(*)(std::string))
{
  m_Connected = m_Control && m_Control->Initialize(address ? address : "");
  return m_Connected ? KVX_SUCCESS : KVX_FAILURE;
}

int ProjectionDesignProjectorBase::CheckConnected(char const *operation) const
{
  // The control's shutter calls report nothing back: without a connection
  // they reach no projector, and saying 0 would claim a shutter that never moved.
  if (!m_Control || !m_Connected)
  {
    kvxErrorMacro(<< "Projector control is not connected: " << operation << " not sent.");
    return KVX_UNABLE_TO_CONNECT_TO_PROJECTOR;
  }
  return KVX_SUCCESS;
}

int ProjectionDesignProjectorBase::SetDefaults()
{
  m_Control->m_Operation.SetSetPowerOn(true);
  if (int const r = Send())
  {
    return r;
  }
  m_Control->ShutterOpen();
  m_Control->m_Operation.SetSetColorTemp("Custom");
  if (int const r = Send())
  {
    return r;
  }
  m_Control->m_Operation.SetSetWhiteBoost(0);
  if (int const r = Send())
  {
    return r;
  }
  m_Control->m_Operation.SetSetGamma("Film1");
  return Send();
}

int ProjectionDesignProjectorBase::ShutterProjector()
{
  if (int const r = CheckConnected("ShutterClose"))
  {
    return r;
  }
  m_Control->ShutterClose();
  return KVX_SUCCESS;
}

int ProjectionDesignProjectorBase::UnShutterProjector()
{
  if (int const r = CheckConnected("ShutterOpen"))
  {
    return r;
  }
  m_Control->ShutterOpen();
  return KVX_SUCCESS;
}

int ProjectionDesignProjectorBase::LightBulbOn()
{
  m_Control->m_Operation.SetSetPowerOn(true);
  return Send();
}

int ProjectionDesignProjectorBase::LightBulbOff()
{
  m_Control->m_Operation.SetSetPowerOn(false);
  return Send();
}

int ProjectionDesignProjectorBase::IsLightBulbOn(int &on)
{
  m_Control->m_Operation.SetGetPowerOn();
  return Read(on);
}

int ProjectionDesignProjectorBase::GetColorTemp(int const &channel, int &value)
{
  if (!IsChannel(channel))
  {
    return KVX_FAILURE;
  }
  (m_Control->m_Operation.*ColorTempGet[channel])();
  return Read(value);
}

int ProjectionDesignProjectorBase::SetColorTemp(int const &channel, int const &value)
{
  if (!IsChannel(channel))
  {
    return KVX_FAILURE;
  }
  (m_Control->m_Operation.*ColorTempSet[channel])(static_cast<uint16_t>(value));
  return Send();
}

int ProjectionDesignProjectorBase::GetColorTempRange(int const &, int &minimum, int &maximum)
{
  minimum = 0;
  maximum = 255;
  return KVX_SUCCESS;
}

int ProjectionDesignProjectorBase::GetPerColorContrast(int const &channel, int &value)
{
  if (!IsChannel(channel))
  {
    return KVX_FAILURE;
  }
  (m_Control->m_Operation.*ContrastGet[channel])();
  return Read(value);
}

int ProjectionDesignProjectorBase::SetPerColorContrast(int const &channel, int const &value)
{
  if (!IsChannel(channel))
  {
    return KVX_FAILURE;
  }
  (m_Control->m_Operation.*ContrastSet[channel])(static_cast<uint16_t>(value));
  return Send();
}

int ProjectionDesignProjectorBase::GetPerColorContrastRange(int const &, int &minimum, int &maximum)
{
  // The projector is asked, but its answer does not change the range.
  m_Control->m_Operation.SetGetContrastRange();
  Send();
  minimum = 0;
  maximum = 255;
  return KVX_SUCCESS;
}

int ProjectionDesignProjectorBase::GetPerColorBrightness(int const &channel, int &value)
{
  if (!IsChannel(channel))
  {
    return KVX_FAILURE;
  }
  (m_Control->m_Operation.*BrightnessGet[channel])();
  return Read(value);
}

int ProjectionDesignProjectorBase::SetPerColorBrightness(int const &channel, int const &value)
{
  if (!IsChannel(channel))
  {
    return KVX_FAILURE;
  }
  (m_Control->m_Operation.*BrightnessSet[channel])(static_cast<uint16_t>(value));
  return Send();
}

int ProjectionDesignProjectorBase::GetPerColorBrightnessRange(int const &, int &minimum,
                                                              int &maximum)
{
  minimum = 0;
  maximum = 255;
  return KVX_SUCCESS;
}

int ProjectionDesignProjectorBase::GetGain(int const &channel, int &value)
{
  if (channel == AllChannels)
  {
    value = 0;
    return KVX_SUCCESS;
  }
  return GetColorTemp(channel, value);
}

int ProjectionDesignProjectorBase::SetGain(int const &channel, int const &value)
{
  if (channel == AllChannels)
  {
    return KVX_SUCCESS;
  }
  return SetColorTemp(channel, value);
}

int ProjectionDesignProjectorBase::StepGain(int const &channel, int const &step, int sign)
{
  if (step < 0)
  {
    return KVX_FAILURE;
  }
  int const first = channel == AllChannels ? 0 : channel;
  int const last = channel == AllChannels ? 2 : channel;
  for (int c = first; c <= last; ++c)
  {
    int current = 0;
    if (int const r = GetColorTemp(c, current))
    {
      return r;
    }
    int minimum = 0;
    int maximum = 0;
    GetColorTempRange(c, minimum, maximum);
    int const v = current + sign * step;
    if (sign > 0 && v > maximum)
    {
      kvxErrorMacro(<< "Tried to increase color temp on channel " << c << " to a value " << v
                    << " greater than the maximum, " << maximum);
      return KVX_FAILURE;
    }
    if (sign < 0 && v < minimum)
    {
      kvxErrorMacro(<< "Tried to decrease color temp on channel " << c << " to a value " << v
                    << " less than the minimum, " << minimum);
      return KVX_FAILURE;
    }
    if (int const r = SetColorTemp(c, v))
    {
      return r;
    }
  }
  return KVX_SUCCESS;
}

int ProjectionDesignProjectorBase::IncreaseGain(int const &channel, int const &step)
{
  return StepGain(channel, step, +1);
}

int ProjectionDesignProjectorBase::DecreaseGain(int const &channel, int const &step)
{
  return StepGain(channel, step, -1);
}
} // namespace kvx
