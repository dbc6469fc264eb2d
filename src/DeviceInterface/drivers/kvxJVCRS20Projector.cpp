#include "kvxJVCRS20Projector.h"

#include "kvxClassInitializer.h"
#include "kvxClock.h"
#include "kvxCommunicationBase.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorHelper.h"
#include "kvxOutputNumbers.h"
#include "kvxSerialPortCommunication.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace kvx
{
namespace
{
char const NotInitialized[] = "Must have initialized projector state before Set.";
} // namespace

JVCRS20Projector::JVCRS20Projector()
{
  ClassInitializer::Get("JVCRS20Persistence", m_Persistence, 1, 0, 1);
}

JVCRS20Projector::~JVCRS20Projector()
{
  if (m_Communication)
  {
    m_Communication->Close();
    m_Communication->Release();
    m_Communication = nullptr;
  }
}

void JVCRS20Projector::GetName(wchar_t *const name)
{
  std::wcscpy(name, L"JVC DLA-RS20");
}

int JVCRS20Projector::Log(char const *text) const
{
  kvxMessageMacro(<< text);
  return 0;
}

int JVCRS20Projector::InitializeCommunicationParameters()
{
  SerialPortCommunication *port = dynamic_cast<SerialPortCommunication *>(m_Communication);
  if (!port)
  {
    kvxErrorMacro(<< "JVC RS20 Projector " << m_Address << ": the projector needs a serial port");
    return KVX_UNKNOWN_COMMUNICATION_TYPE;
  }
  port->SetStopBits(jvc::StopBits);
  port->SetBaud(jvc::Baud);
  port->SetParity(jvc::Parity);
  port->SetNumDataBits(jvc::DataBits);
  port->SetTimeOutInMilliSeconds(4000);
  return KVX_SUCCESS;
}

int JVCRS20Projector::InitializeProjector(char *address, CommunicationBase *(*factory)(std::string))
{
  m_Address = address ? address : "";
  if (m_Communication)
  {
    m_Communication->Close();
    m_Communication->Release();
    m_Communication = nullptr;
  }
  m_Communication = factory ? factory(std::string(m_SerialPortType)) : nullptr;
  if (int const r = InitializeCommunicationParameters())
  {
    return r;
  }
  m_Communication->SetPortName(m_Address);
  m_Communication->SetDeviceNameForErrorMessages("JVC RS20 Projector " + m_Address);
  if (int const r = m_Communication->Open())
  {
    return r;
  }
  // Named by the whole address, so two ports whose characters add up alike
  // never share their values.
  char number[32];
  std::snprintf(number, sizeof number, "%02d_", GetUniqueIDFromPort());
  m_StateFileName = std::string(DirectoryInitializer::GetInformationDirectoryName()) +
                    "Config/JVCRS20State_" + number + GetAddressForFileName();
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
  if (m_Persistence && ReadJVCRS20State())
  {
    kvxWarningMacro(<< m_StateFileName << " not readable, continuing.");
  }
  return KVX_SUCCESS;
}

bool JVCRS20Projector::Attempt(char const *command)
{
  // Each reply is judged alone.
  m_Communication->ClearReceivedBytes();
  m_Communication->SendDataAndWait(reinterpret_cast<unsigned char const *>(command),
                                   int(std::strlen(command)), 250);
  return m_Communication->TryToReceiveMoreBytes() == KVX_SUCCESS;
}

int JVCRS20Projector::CheckReceived() const
{
  return jvc::CheckReply(m_Communication->GetReceivedBuffer(),
                         m_Communication->GetNumBytesReceived());
}

int JVCRS20Projector::IssueCommand(char const *command)
{
  for (int attempt = 0; attempt < 5; ++attempt)
  {
    if (Attempt(command))
    {
      break;
    }
    kvxErrorMacro(<< "Retry: " << attempt);
  }
  if (int const r = CheckReceived())
  {
    kvxErrorMacro(<< "Command " << command << " did not succeed.");
    return r;
  }
  return KVX_SUCCESS;
}

int JVCRS20Projector::IssueRepeatedCommand(char const *command, int count)
{
  for (int press = 0; press < count; ++press)
  {
    for (int attempt = 0; attempt < 5; ++attempt)
    {
      if (Attempt(command))
      {
        break;
      }
      kvxErrorMacro(<< "Retry: " << attempt << " on iteration " << press);
    }
    if (int const r = CheckReceived())
    {
      kvxErrorMacro(<< "Command " << command << " did not succeed"
                    << " on iteration " << press);
      return r;
    }
  }
  return KVX_SUCCESS;
}

int JVCRS20Projector::LightBulbOn()
{
  if (!m_Communication)
  {
    return KVX_FAILURE;
  }
  m_Communication->ClearReceivedBytes();
  m_Communication->SendDataAndWait(reinterpret_cast<unsigned char const *>(MessageOn), 7, 20000);
  m_Communication->TryToReceiveMoreBytes();
  return CheckReceived();
}

int JVCRS20Projector::LightBulbOff()
{
  if (!m_Communication)
  {
    return KVX_FAILURE;
  }
  m_Communication->ClearReceivedBytes();
  m_Communication->SendDataAndWait(reinterpret_cast<unsigned char const *>(MessageOff), 7, 400);
  m_Communication->TryToReceiveMoreBytes();
  return CheckReceived();
}

int JVCRS20Projector::IsLightBulbOn(int &on)
{
  if (!m_Communication)
  {
    return KVX_FAILURE;
  }
  m_Communication->ClearReceivedBytes();
  m_Communication->SendDataAndWait(reinterpret_cast<unsigned char const *>(MessageLampStatus), 6,
                                   100);
  m_Communication->TryToReceiveMoreBytes();
  if (int const r = CheckReceived())
  {
    return r;
  }
  if (m_Communication->GetNumBytesReceived() < 13)
  {
    kvxErrorMacro(<< "JVC RS20 Projector " << m_Address << ": the power reply has only "
                  << m_Communication->GetNumBytesReceived() << " bytes");
    return KVX_FAILURE;
  }
  on = m_Communication->GetReceivedBuffer()[jvc::LampStatePosition] == '1' ? 1 : 0;
  return KVX_SUCCESS;
}

int JVCRS20Projector::OpenMenu()
{
  Log("JVC RS20 MENU ON");
  Log("JVC RS20 EXIT");
  if (int const r = IssueCommand(MessageRemoteExitButton))
  {
    return r;
  }
  Log("JVC RS20 INFO");
  if (int const r = IssueCommand(MessageRemoteInfoButton))
  {
    return r;
  }
  Log("JVC RS20 R 1");
  return IssueRepeatedCommand(MessageRemoteRightArrow, 1);
}

int JVCRS20Projector::CloseMenu()
{
  Log("JVC RS20 MENU OFF");
  Log("JVC RS20 INFO");
  if (int const r = IssueCommand(MessageRemoteInfoButton))
  {
    return r;
  }
  Log("JVC RS20 EXIT");
  return IssueCommand(MessageRemoteExitButton);
}

int JVCRS20Projector::OpenGainMenu()
{
  if (int const r = OpenMenu())
  {
    return r;
  }
  Log("JVC RS20 D 6");
  if (int const r = IssueRepeatedCommand(MessageRemoteDownArrow, 6))
  {
    return r;
  }
  Log("JVC RS20 ENTR");
  if (int const r = IssueCommand(MessageRemoteEnterButton))
  {
    return r;
  }
  Log("JVC RS20 ENTR");
  return IssueCommand(MessageRemoteEnterButton);
}

int JVCRS20Projector::StepBar(int d, char const *up, char const *down, char const *upName,
                              char const *downName)
{
  // The first press only brings up the bar, so a change of d takes |d| + 1.
  if (d < 0)
  {
    kvxMessageMacro(<< downName << (1 - d));
    return IssueRepeatedCommand(down, 1 - d);
  }
  kvxMessageMacro(<< upName << (d + 1));
  return IssueRepeatedCommand(up, d + 1);
}

int JVCRS20Projector::InitializeProjectorColors()
{
  if (!m_Communication)
  {
    return KVX_FAILURE;
  }
  int g = -20, c = 0, o = 0, b = 0;
  ClassInitializer::Get("JVCRS20DefaultChannelContrast", g, -20, -255, 0);
  ClassInitializer::Get("JVCRS20DefaultContrast", c, 0, -50, 50);
  ClassInitializer::Get("JVCRS20DefaultChannelBrightness", o, 0, -50, 50);
  ClassInitializer::Get("JVCRS20DefaultBrightness", b, 0, -50, 50);

  Log("JVC RS20 Picture reset");
  if (int const r = OpenMenu())
  {
    return r;
  }
  Log("JVC RS20 U 1");
  if (int const r = IssueRepeatedCommand(MessageRemoteUpArrow, 1))
  {
    return r;
  }
  Log("JVC RS20 ENTR");
  if (int const r = IssueCommand(MessageRemoteEnterButton))
  {
    return r;
  }
  Log("JVC RS20 L 1");
  if (int const r = IssueRepeatedCommand(MessageRemoteLeftArrow, 1))
  {
    return r;
  }
  Log("JVC RS20 ENTR");
  if (int const r = IssueCommand(MessageRemoteEnterButton))
  {
    return r;
  }
  if (int const r = CloseMenu())
  {
    return r;
  }

  Log("JVC RS20 Default brightness/Contrast");
  if (int const r = StepBar(c, MessageRemoteContrastUp, MessageRemoteContrastDown, "JVC RS20 CU ",
                            "JVC RS20 CD "))
  {
    return r;
  }
  if (int const r = StepBar(b, MessageRemoteBrightUp, MessageRemoteBrightDown, "JVC RS20 BU ",
                            "JVC RS20 BD "))
  {
    return r;
  }

  Log("JVC RS20 Color temperature reset");
  Log("JVC RS20 CTEM");
  if (int const r = IssueCommand(MessageRemoteCTempButton))
  {
    return r;
  }
  if (int const r = OpenGainMenu())
  {
    return r;
  }
  Log("JVC RS20 U 1");
  if (int const r = IssueRepeatedCommand(MessageRemoteUpArrow, 1))
  {
    return r;
  }
  Log("JVC RS20 ENTR");
  if (int const r = IssueCommand(MessageRemoteEnterButton))
  {
    return r;
  }
  Log("JVC RS20 L 1");
  if (int const r = IssueRepeatedCommand(MessageRemoteLeftArrow, 1))
  {
    return r;
  }
  Log("JVC RS20 ENTR");
  if (int const r = IssueCommand(MessageRemoteEnterButton))
  {
    return r;
  }
  if (int const r = CloseMenu())
  {
    return r;
  }

  Log("JVC RS20 Per-channel default gain/offset");
  if (int const r = OpenGainMenu())
  {
    return r;
  }
  for (int channel = 0; channel < 3; ++channel)
  {
    kvxMessageMacro(<< "JVC RS20 L " << -g);
    if (int const r = IssueRepeatedCommand(MessageRemoteLeftArrow, -g))
    {
      return r;
    }
    Log("JVC RS20 D 1");
    if (int const r = IssueRepeatedCommand(MessageRemoteDownArrow, 1))
    {
      return r;
    }
  }
  for (int channel = 0; channel < 3; ++channel)
  {
    int r = 0;
    if (o < 0)
    {
      kvxMessageMacro(<< "JVC RS20 L " << -o);
      r = IssueRepeatedCommand(MessageRemoteLeftArrow, -o);
    }
    else
    {
      kvxMessageMacro(<< "JVC RS20 R " << o);
      r = IssueRepeatedCommand(MessageRemoteRightArrow, o);
    }
    if (r)
    {
      return r;
    }
    Log("JVC RS20 D 1");
    if (int const d = IssueRepeatedCommand(MessageRemoteDownArrow, 1))
    {
      return d;
    }
  }
  if (int const r = CloseMenu())
  {
    return r;
  }

  m_OverallContrast = c;
  m_OverallBrightness = b;
  for (int k = 0; k < 3; ++k)
  {
    m_Gain[k] = g;
    m_Offset[k] = o;
  }
  if (m_Persistence)
  {
    WriteJVCRS20State();
  }
  Log("JVC RS20 Defaults done");
  return KVX_SUCCESS;
}

int JVCRS20Projector::SetDefaults()
{
  if (!m_Communication)
  {
    return KVX_FAILURE;
  }
  Log("JVC RS20 NATU");
  if (int const r = IssueCommand(MessageRemoteNaturalButton))
  {
    return r;
  }
  if (m_Persistence && ReadJVCRS20State() == KVX_SUCCESS)
  {
    return KVX_SUCCESS;
  }
  return InitializeProjectorColors();
}

int JVCRS20Projector::SetBarValue(int &stored, int const &value, char const *up, char const *down,
                                  char const *upName, char const *downName)
{
  if (!m_Communication)
  {
    return KVX_FAILURE;
  }
  if (stored == Unset)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, NotInitialized);
  }
  int const d = value - stored;
  if (d != 0)
  {
    if (int const r = StepBar(d, up, down, upName, downName))
    {
      return r;
    }
  }
  stored = value;
  if (m_Persistence)
  {
    if (int const r = WriteJVCRS20State())
    {
      return r;
    }
  }
  Log("JVC RS20 INFO");
  if (int const r = IssueCommand(MessageRemoteInfoButton))
  {
    return r;
  }
  Log("JVC RS20 EXIT");
  return IssueCommand(MessageRemoteExitButton);
}

int JVCRS20Projector::SetMenuValue(int &stored, int const &value, int row)
{
  if (!m_Communication)
  {
    return KVX_FAILURE;
  }
  if (stored == Unset)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, NotInitialized);
  }
  if (int const r = OpenGainMenu())
  {
    return r;
  }
  kvxMessageMacro(<< "JVC RS20 D " << row);
  if (int const r = IssueRepeatedCommand(MessageRemoteDownArrow, row))
  {
    return r;
  }
  int const d = value - stored;
  if (d > 0)
  {
    kvxMessageMacro(<< "JVC RS20 R " << d);
    if (int const r = IssueRepeatedCommand(MessageRemoteRightArrow, d))
    {
      return r;
    }
  }
  else if (d < 0)
  {
    kvxMessageMacro(<< "JVC RS20 L " << -d);
    if (int const r = IssueRepeatedCommand(MessageRemoteLeftArrow, -d))
    {
      return r;
    }
  }
  stored = value;
  if (int const r = CloseMenu())
  {
    return r;
  }
  if (m_Persistence)
  {
    if (int const r = WriteJVCRS20State())
    {
      return r;
    }
  }
  return KVX_SUCCESS;
}

int JVCRS20Projector::SetOverallContrast(int const &value)
{
  return SetBarValue(m_OverallContrast, value, MessageRemoteContrastUp, MessageRemoteContrastDown,
                     "JVC RS20 CU ", "JVC RS20 CD ");
}

int JVCRS20Projector::SetOverallBrightness(int const &value)
{
  return SetBarValue(m_OverallBrightness, value, MessageRemoteBrightUp, MessageRemoteBrightDown,
                     "JVC RS20 BU ", "JVC RS20 BD ");
}

int JVCRS20Projector::SetPerColorContrast(int const &channel, int const &value)
{
  if (channel < 0 || channel > 2)
  {
    return KVX_FAILURE;
  }
  return SetMenuValue(m_Gain[channel], value, channel);
}

int JVCRS20Projector::SetPerColorBrightness(int const &channel, int const &value)
{
  if (channel < 0 || channel > 2)
  {
    return KVX_FAILURE;
  }
  return SetMenuValue(m_Offset[channel], value, channel + 3);
}

namespace
{
int Stored(int stored, int &value)
{
  value = stored;
  return stored == JVCRS20Projector::Unset ? KVX_FAILURE : KVX_SUCCESS;
}
} // namespace

int JVCRS20Projector::GetOverallContrast(int &value)
{
  return Stored(m_OverallContrast, value);
}

int JVCRS20Projector::GetOverallBrightness(int &value)
{
  return Stored(m_OverallBrightness, value);
}

int JVCRS20Projector::GetPerColorContrast(int const &channel, int &value)
{
  return channel < 0 || channel > 2 ? KVX_FAILURE : Stored(m_Gain[channel], value);
}

int JVCRS20Projector::GetPerColorBrightness(int const &channel, int &value)
{
  return channel < 0 || channel > 2 ? KVX_FAILURE : Stored(m_Offset[channel], value);
}

int JVCRS20Projector::GetOverallContrastRange(int &minimum, int &maximum)
{
  minimum = -50;
  maximum = 50;
  return KVX_SUCCESS;
}

int JVCRS20Projector::GetOverallBrightnessRange(int &minimum, int &maximum)
{
  minimum = -50;
  maximum = 50;
  return KVX_SUCCESS;
}

int JVCRS20Projector::GetPerColorContrastRange(int const &, int &minimum, int &maximum)
{
  minimum = -255;
  maximum = 0;
  return KVX_SUCCESS;
}

int JVCRS20Projector::GetPerColorBrightnessRange(int const &, int &minimum, int &maximum)
{
  minimum = -50;
  maximum = 50;
  return KVX_SUCCESS;
}

void JVCRS20Projector::SetState(int const *const state)
{
  m_OverallContrast = state[0];
  for (int k = 0; k < 3; ++k)
  {
    m_Gain[k] = state[1 + k];
  }
  m_OverallBrightness = state[4];
  for (int k = 0; k < 3; ++k)
  {
    m_Offset[k] = state[5 + k];
  }
  WriteJVCRS20State();
}

int JVCRS20Projector::WriteJVCRS20State()
{
  if (m_StateFileName.empty())
  {
    return KVX_FAILURE;
  }
  int const values[NumValues] = {m_OverallContrast,   m_Gain[0],   m_Gain[1],   m_Gain[2],
                                 m_OverallBrightness, m_Offset[0], m_Offset[1], m_Offset[2]};
  return OutputNumbers::OutputIntFile(m_StateFileName.c_str(), values, NumValues);
}

int JVCRS20Projector::ReadJVCRS20State()
{
  if (m_StateFileName.empty())
  {
    return KVX_FAILURE;
  }
  int *values = nullptr;
  int count = 0;
  if (int const r = OutputNumbers::InputIntFile(m_StateFileName.c_str(), &values, count))
  {
    return r;
  }
  int result = KVX_FAILURE;
  if (count == NumValues && values)
  {
    result = KVX_SUCCESS;
    // Every setter presses a key once per step from the stored value, so a
    // value beyond the projector's range refuses the whole file.
    int minimum[NumValues] = {};
    int maximum[NumValues] = {};
    GetOverallContrastRange(minimum[0], maximum[0]);
    GetOverallBrightnessRange(minimum[4], maximum[4]);
    for (int k = 0; k < 3; ++k)
    {
      GetPerColorContrastRange(k, minimum[1 + k], maximum[1 + k]);
      GetPerColorBrightnessRange(k, minimum[5 + k], maximum[5 + k]);
    }
    for (int i = 0; i < NumValues; ++i)
    {
      if (values[i] == Unset)
      {
        result = KVX_FAILURE;
      }
      else if (values[i] < minimum[i] || values[i] > maximum[i])
      {
        kvxErrorMacro(<< m_StateFileName << ": value " << i << " (" << values[i]
                      << ") lies outside " << minimum[i] << " to " << maximum[i]);
        result = KVX_FAILURE;
      }
    }
    if (result == KVX_SUCCESS)
    {
      m_OverallContrast = values[0];
      m_Gain[0] = values[1];
      m_Gain[1] = values[2];
      m_Gain[2] = values[3];
      m_OverallBrightness = values[4];
      m_Offset[0] = values[5];
      m_Offset[1] = values[6];
      m_Offset[2] = values[7];
    }
  }
  delete[] values;
  return result;
}
} // namespace kvx
