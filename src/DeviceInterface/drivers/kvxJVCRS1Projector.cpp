#include "kvxJVCRS1Projector.h"

#include "kvxClassInitializer.h"
#include "kvxClock.h"
#include "kvxCommunicationBase.h"
#include "kvxSerialPortCommunication.h"

#include <cstring>
#include <cwchar>

namespace kvx
{
JVCRS1Projector::JVCRS1Projector()
{
  ClassInitializer::Get("ReadProjectorStateFromDisk", m_ReadStateFromDisk, 0, 0, 1);
  ClassInitializer::Get("WriteProjectorStateToDisk", m_WriteStateToDisk, 0, 0, 1);
}

JVCRS1Projector::~JVCRS1Projector()
{
  if (m_Communication)
  {
    m_Communication->Close();
    m_Communication->Release();
    m_Communication = nullptr;
  }
}

void JVCRS1Projector::GetName(wchar_t *const name)
{
  std::wcscpy(name, L"JVC RS1 Projector");
}

int JVCRS1Projector::InitializeProjector(char *address, CommunicationBase *(*factory)(std::string))
{
  m_Address = address ? address : "";
  if (m_Communication)
  {
    m_Communication->Close();
    m_Communication->Release();
    m_Communication = nullptr;
  }
  CommunicationBase *transport = factory ? factory(std::string(m_SerialPortType)) : nullptr;
  SerialPortCommunication *port = dynamic_cast<SerialPortCommunication *>(transport);
  if (!port)
  {
    // The projector has a serial line only.
    if (transport)
    {
      transport->Release();
    }
    kvxErrorMacro(<< "JVC RS1 Projector " << m_Address << ": no serial port for the type "
                  << m_SerialPortType);
    return KVX_UNKNOWN_COMMUNICATION_TYPE;
  }
  m_Communication = port;
  port->SetPortName(m_Address);
  port->SetBaud(jvc::Baud);
  port->SetStopBits(jvc::StopBits);
  port->SetParity(jvc::Parity);
  port->SetNumDataBits(jvc::DataBits);
  port->SetDeviceNameForErrorMessages("JVC RS1 Projector");
  if (int const r = port->Open())
  {
    return r;
  }
  Clock::SleepFor(100);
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
  if (m_ReadStateFromDisk)
  {
    if (int const r = ReadState())
    {
      return r;
    }
  }
  return KVX_SUCCESS;
}

int JVCRS1Projector::GetResponse(int maximum, char *buffer)
{
  int length = 0;
  return GetResponse(maximum, buffer, length);
}

int JVCRS1Projector::GetResponse(int maximum, char *buffer, int &length)
{
  length = 0;
  for (int receive = 1;; ++receive)
  {
    if (int const r = m_Communication->ReceiveData())
    {
      return r;
    }
    int const count = m_Communication->GetNumBytesReceived();
    if (length + count > maximum)
    {
      return KVX_FAILURE;
    }
    std::memcpy(buffer + length, m_Communication->GetReceivedBuffer(), static_cast<size_t>(count));
    length += count;
    if (length > 0 && buffer[length - 1] == '\n')
    {
      return KVX_SUCCESS;
    }
    kvxMessageMacro(<< "Looking for more data.");
    if (receive >= 10)
    {
      return KVX_SUCCESS;
    }
  }
}

int JVCRS1Projector::PressKey(char const *command, int count, bool counted)
{
  int const length = int(std::strlen(command));
  char reply[ReplySize];
  for (int press = 0; press < count; ++press)
  {
    int replyLength = 0;
    bool read = false;
    for (int attempt = 0; attempt < 10 && !read; ++attempt)
    {
      m_Communication->SendDataAndWait(reinterpret_cast<unsigned char const *>(command), length,
                                       100);
      if (GetResponse(ReplySize, reply, replyLength) == KVX_SUCCESS)
      {
        read = true;
      }
      else if (counted)
      {
        kvxErrorMacro(<< "Retry: " << attempt << " on iteration " << press);
      }
      else
      {
        kvxErrorMacro(<< "Retry: " << attempt);
      }
    }
    int const check =
        read ? jvc::CheckReply(reinterpret_cast<unsigned char const *>(reply), replyLength)
             : KVX_DID_NOT_GET_EXPECTED_RESPONSE;
    if (check)
    {
      if (counted)
      {
        kvxErrorMacro(<< "Command " << command << " did not succeed"
                      << " on iteration " << press);
      }
      else
      {
        kvxErrorMacro(<< "Command " << command << " did not succeed.");
      }
      return check;
    }
  }
  return KVX_SUCCESS;
}

int JVCRS1Projector::OpenColorMenu()
{
  if (int const r = PressKey(MessageRemoteExitButton))
  {
    return r;
  }
  if (int const r = PressKey(MessageRemoteInfoButton))
  {
    return r;
  }
  if (int const r = PressKey(MessageRemoteLeftArrow, 5, true))
  {
    return r;
  }
  if (int const r = PressKey(MessageRemoteDownArrow, 2, true))
  {
    return r;
  }
  if (int const r = PressKey(MessageRemoteRightArrow, 4, true))
  {
    return r;
  }
  return PressKey(MessageRemoteEnterButton);
}

int JVCRS1Projector::CloseColorMenu()
{
  for (char const *key : {MessageRemoteExitButton, MessageRemoteExitButton, MessageRemoteInfoButton,
                          MessageRemoteExitButton})
  {
    if (int const r = PressKey(key))
    {
      return r;
    }
  }
  return KVX_SUCCESS;
}

int JVCRS1Projector::SendOnce(char const *command, unsigned long wait, char *reply, int &length)
{
  m_Communication->SendDataAndWait(reinterpret_cast<unsigned char const *>(command),
                                   int(std::strlen(command)), wait);
  length = 0;
  if (GetResponse(ReplySize, reply, length) != KVX_SUCCESS)
  {
    return KVX_DID_NOT_GET_EXPECTED_RESPONSE;
  }
  return jvc::CheckReply(reinterpret_cast<unsigned char const *>(reply), length);
}

int JVCRS1Projector::LightBulbOn()
{
  if (!m_Communication)
  {
    return KVX_FAILURE;
  }
  char reply[ReplySize];
  int length = 0;
  return SendOnce(MessageOn, 20000, reply, length);
}

int JVCRS1Projector::LightBulbOff()
{
  if (!m_Communication)
  {
    return KVX_FAILURE;
  }
  char reply[ReplySize];
  int length = 0;
  return SendOnce(MessageOff, 400, reply, length);
}

int JVCRS1Projector::IsLightBulbOn(int &on)
{
  if (!m_Communication)
  {
    return KVX_FAILURE;
  }
  char reply[ReplySize];
  int length = 0;
  if (int const r = SendOnce(MessageLampStatus, 100, reply, length))
  {
    return r;
  }
  if (length <= jvc::LampStatePosition)
  {
    kvxErrorMacro(<< "JVC RS1 Projector " << m_Address << ": the power reply has only " << length
                  << " bytes");
    return KVX_FAILURE;
  }
  on = reply[jvc::LampStatePosition] == '1' ? 1 : 0;
  return KVX_SUCCESS;
}

int JVCRS1Projector::SetDefaults()
{
  if (!m_Communication)
  {
    return KVX_FAILURE;
  }
  if (m_ReadStateFromDisk)
  {
    return KVX_SUCCESS;
  }
  int setDefaults = 1;
  int colour = 192;
  int contrast = 30;
  ClassInitializer::Get("SetJVCRS1DefaultValues", setDefaults, 1, 0, 1);
  ClassInitializer::Get("JVCRS1DefaultColor", colour, 192, 0, 255);
  ClassInitializer::Get("JVCRS1DefaultContrast", contrast, 30, 0, 60);
  if (setDefaults)
  {
    if (int const r = OpenColorMenu())
    {
      return r;
    }
    if (int const r = PressKey(MessageRemoteRightArrow, 1, true))
    {
      return r;
    }
    // Each colour to the end of its bar, then down to the default.
    for (int channel = 0; channel < 3; ++channel)
    {
      if (int const r = PressKey(MessageRemoteRightArrow, 255, true))
      {
        return r;
      }
      if (int const r = PressKey(MessageRemoteLeftArrow, 255 - colour, true))
      {
        return r;
      }
      if (int const r = PressKey(MessageRemoteDownArrow, 1, true))
      {
        return r;
      }
    }
    if (int const r = PressKey(MessageRemoteContrastUp, 60, true))
    {
      return r;
    }
    if (int const r = PressKey(MessageRemoteContrastDown, 60 - contrast, true))
    {
      return r;
    }
    if (int const r = CloseColorMenu())
    {
      return r;
    }
  }
  else
  {
    kvxErrorMacro(<< " Not setting colors to their default values: "
                  << "internal state variables will not reflect actual "
                  << "projector state.");
  }
  for (int &value : m_PerColorContrast)
  {
    value = colour;
  }
  m_OverallContrast = contrast;
  return KVX_SUCCESS;
}

int JVCRS1Projector::SetOverallContrast(int const &value)
{
  if (!m_Communication)
  {
    return KVX_FAILURE;
  }
  int const d = value - m_OverallContrast;
  if (d > 0)
  {
    if (int const r = PressKey(MessageRemoteContrastUp, d, true))
    {
      return r;
    }
  }
  else if (d < 0)
  {
    if (int const r = PressKey(MessageRemoteContrastDown, -d, true))
    {
      return r;
    }
  }
  m_OverallContrast = value;
  if (m_WriteStateToDisk)
  {
    if (int const r = WriteState())
    {
      return r;
    }
  }
  return KVX_SUCCESS;
}

int JVCRS1Projector::SetPerColorContrast(int const &channel, int const &value)
{
  if (!m_Communication)
  {
    return KVX_FAILURE;
  }
  if (channel < 0 || channel > 2)
  {
    return KVX_FAILURE;
  }
  if (int const r = OpenColorMenu())
  {
    return r;
  }
  if (int const r = PressKey(MessageRemoteDownArrow, channel, true))
  {
    return r;
  }
  if (int const r = PressKey(MessageRemoteRightArrow, 1, true))
  {
    return r;
  }
  int const d = value - m_PerColorContrast[channel];
  if (d > 0)
  {
    if (int const r = PressKey(MessageRemoteRightArrow, d, true))
    {
      return r;
    }
  }
  else if (d < 0)
  {
    if (int const r = PressKey(MessageRemoteLeftArrow, -d, true))
    {
      return r;
    }
  }
  m_PerColorContrast[channel] = value;
  if (int const r = CloseColorMenu())
  {
    return r;
  }
  if (m_WriteStateToDisk)
  {
    if (int const r = WriteState())
    {
      return r;
    }
  }
  return KVX_SUCCESS;
}

void JVCRS1Projector::SetState(int const *const state)
{
  // Every setter presses a key once per step from the stored value, so a
  // state with a value the projector cannot show is refused as a whole.
  bool inRange = true;
  for (int i = 0; i < 4; ++i)
  {
    int minimum = 0, maximum = 0;
    if (i == 0)
    {
      GetOverallContrastRange(minimum, maximum);
    }
    else
    {
      GetPerColorContrastRange(i - 1, minimum, maximum);
    }
    if (state[i] < minimum || state[i] > maximum)
    {
      kvxErrorMacro(<< "projector state: value " << i << " (" << state[i] << ") lies outside "
                    << minimum << " to " << maximum);
      inRange = false;
    }
  }
  if (!inRange)
  {
    return;
  }
  m_OverallContrast = state[0];
  for (int c = 0; c < 3; ++c)
  {
    m_PerColorContrast[c] = state[1 + c];
  }
}

int JVCRS1Projector::GetOverallContrast(int &value)
{
  value = m_OverallContrast;
  return KVX_SUCCESS;
}

int JVCRS1Projector::GetOverallContrastRange(int &minimum, int &maximum)
{
  minimum = 0;
  maximum = 60;
  return KVX_SUCCESS;
}

int JVCRS1Projector::GetPerColorContrast(int const &channel, int &value)
{
  if (channel < 0 || channel > 2)
  {
    return KVX_FAILURE;
  }
  value = m_PerColorContrast[channel];
  return KVX_SUCCESS;
}

int JVCRS1Projector::GetPerColorContrastRange(int const &, int &minimum, int &maximum)
{
  minimum = 0;
  maximum = 255;
  return KVX_SUCCESS;
}

int JVCRS1Projector::GetOverallBrightness(int &value)
{
  value = 0;
  return KVX_SUCCESS;
}

int JVCRS1Projector::SetOverallBrightness(int const &)
{
  return m_Communication ? KVX_SUCCESS : KVX_FAILURE;
}

int JVCRS1Projector::GetOverallBrightnessRange(int &minimum, int &maximum)
{
  minimum = 0;
  maximum = 60;
  return KVX_SUCCESS;
}
} // namespace kvx
