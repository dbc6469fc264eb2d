#include "kvxProjectionDesignF20Projector.h"

#include "kvxClassInitializer.h"
#include "kvxClock.h"
#include "kvxCommunicationBase.h"
#include "kvxDriverSteps.h"
#include "kvxErrorHelper.h"
#include "kvxTCPCommunication.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace kvx
{
namespace
{
char const *const ColourNames[3] = {"CRED", "CGRE", "CBLU"};
// Where an answer's value starts, and the lamp state's character.
size_t const ValuePosition = 10;
size_t const LampStatePosition = 15;
} // namespace

ProjectionDesignF20Projector::ProjectionDesignF20Projector()
{
  kvxMessageMacro(<< this << " Constructing projector.");
}

ProjectionDesignF20Projector::~ProjectionDesignF20Projector()
{
  kvxMessageMacro(<< this << " Destroying projector.");
  if (m_Communication)
  {
    kvxMessageMacro(<< this << " Closing communications.");
    drivers::ReleaseTransport(m_Communication);
  }
}

void ProjectionDesignF20Projector::GetName(wchar_t *const name)
{
  std::wcscpy(name, L"Projection Design F20 Projector");
}

int ProjectionDesignF20Projector::InitializeCommunicationParameters()
{
  TCPCommunication *tcp = dynamic_cast<TCPCommunication *>(m_Communication);
  if (!tcp)
  {
    return KVX_UNKNOWN_COMMUNICATION_TYPE;
  }
  int port = 1025;
  ClassInitializer::Get("ProjectionDesignF20PortNumber", port, 1025, 0, 65535);
  tcp->SetPortNumber(port);
  return KVX_SUCCESS;
}

int ProjectionDesignF20Projector::InitializeProjector(char *address,
                                                      CommunicationBase *(*factory)(std::string))
{
  m_Address = address ? address : "";
  kvxMessageMacro(<< "Initializing projector " << m_Address << ".");
  if (!m_Communication)
  {
    m_Communication = drivers::NewTransport(m_Communication, factory, GetSerialPortType(),
                                            m_Address, -1, "Projection Design F20 Projector");
    if (!m_Communication)
    {
      return KVX_NO_SERIAL_PORT_SET;
    }
    if (int const r = InitializeCommunicationParameters())
    {
      return r;
    }
    if (int const r = m_Communication->Open())
    {
      return r;
    }
  }
  return drivers::SwitchLampOnWhenOff(*this);
}

int ProjectionDesignF20Projector::AsciiCommand(char const *command, std::string &reply)
{
  if (!m_Communication)
  {
    return KVX_NO_SERIAL_PORT_SET;
  }
  int const length = int(std::strlen(command));
  for (int attempt = 0; attempt < 5; ++attempt)
  {
    kvxMessageMacro(<< " ASCII COMMAND SEND (TRY " << attempt << ") " << command);
    if (int const r =
            m_Communication->SendData(reinterpret_cast<unsigned char const *>(command), length))
    {
      return r;
    }
    if (int const r = m_Communication->ReceiveData())
    {
      return r;
    }
    auto complete = [this]
    {
      int const n = m_Communication->GetNumBytesReceived();
      return n > 0 && m_Communication->GetReceivedBuffer()[n - 1] == '\n';
    };
    for (int wait = 0; wait < 5 && !complete(); ++wait)
    {
      Clock::SleepFor(50);
      m_Communication->TryToReceiveMoreBytes();
    }
    if (!complete())
    {
      kvxErrorMacro(<< "Projector " << m_Address << " gave no complete answer to " << command);
      return KVX_DID_NOT_GET_EXPECTED_RESPONSE;
    }
    reply.assign(reinterpret_cast<char const *>(m_Communication->GetReceivedBuffer()),
                 static_cast<size_t>(m_Communication->GetNumBytesReceived()));
    kvxMessageMacro(<< " ASCII COMMAND RECV " << reply);
    if (reply.size() <= ValuePosition || reply[ValuePosition] != '!')
    {
      // The next command opens the connection again through its first send.
      m_Communication->Close();
      return KVX_SUCCESS;
    }
    // The projector refused the command for now.
    Clock::SleepFor(500);
  }
  kvxErrorMacro(<< "Projector " << m_Address << " refused " << command);
  return KVX_DID_NOT_GET_EXPECTED_RESPONSE;
}

int ProjectionDesignF20Projector::Query(char const *command, int &value)
{
  std::string reply;
  if (int const r = AsciiCommand(command, reply))
  {
    return r;
  }
  if (reply.size() <= ValuePosition)
  {
    kvxErrorMacro(<< "Projector " << m_Address << " answered " << command << " without a value");
    return KVX_DID_NOT_GET_EXPECTED_RESPONSE;
  }
  value = std::atoi(reply.c_str() + ValuePosition);
  return KVX_SUCCESS;
}

int ProjectionDesignF20Projector::LightBulbOn()
{
  std::string reply;
  return AsciiCommand(":POWR A1\r", reply);
}

int ProjectionDesignF20Projector::LightBulbOff()
{
  std::string reply;
  return AsciiCommand(":POWR A0\r", reply);
}

int ProjectionDesignF20Projector::IsLightBulbOn(int &on)
{
  kvxMessageMacro(<< this << " Light bulb on query.");
  std::string reply;
  if (int const r = AsciiCommand(":POST ?\r", reply))
  {
    return r;
  }
  if (reply.size() <= LampStatePosition)
  {
    kvxErrorMacro(<< "Projector " << m_Address << " answered the lamp query without a state");
    return KVX_DID_NOT_GET_EXPECTED_RESPONSE;
  }
  on = reply[LampStatePosition] == '3' ? 1 : 0;
  return KVX_SUCCESS;
}

int ProjectionDesignF20Projector::GetOverallContrast(int &value)
{
  kvxMessageMacro(<< this << " Overall contrast query.");
  return Query(":CNTR ?\r", value);
}

int ProjectionDesignF20Projector::SetOverallContrast(int const &value)
{
  kvxMessageMacro(<< this << " Overall contrast set " << value);
  char command[64];
  std::snprintf(command, sizeof command, ":CNTR A%d\r", value);
  std::string reply;
  return AsciiCommand(command, reply);
}

int ProjectionDesignF20Projector::GetOverallBrightness(int &value)
{
  return Query(":BRIG ?\r", value);
}

int ProjectionDesignF20Projector::SetOverallBrightness(int const &value)
{
  kvxMessageMacro(<< this << " Overall brightness set " << value);
  char command[64];
  std::snprintf(command, sizeof command, ":BRIG A%d\r", value);
  std::string reply;
  return AsciiCommand(command, reply);
}

int ProjectionDesignF20Projector::GetPerColorContrast(int const &channel, int &value)
{
  if (channel < ColorRed || channel > ColorBlue)
  {
    return KVX_FAILURE;
  }
  char command[64];
  std::snprintf(command, sizeof command, ":%s ?\r", ColourNames[channel]);
  return Query(command, value);
}

int ProjectionDesignF20Projector::SetPerColorContrast(int const &channel, int const &value)
{
  if (channel < ColorRed || channel > ColorBlue)
  {
    return KVX_FAILURE;
  }
  char command[64];
  std::snprintf(command, sizeof command, ":%s A%d\r", ColourNames[channel], value);
  std::string reply;
  return AsciiCommand(command, reply);
}

int ProjectionDesignF20Projector::GetOverallContrastRange(int &minimum, int &maximum)
{
  minimum = 0;
  maximum = 100;
  return KVX_SUCCESS;
}

int ProjectionDesignF20Projector::GetOverallBrightnessRange(int &minimum, int &maximum)
{
  return GetOverallContrastRange(minimum, maximum);
}

int ProjectionDesignF20Projector::GetPerColorContrastRange(int const &, int &minimum, int &maximum)
{
  minimum = 50;
  maximum = 150;
  return KVX_SUCCESS;
}

int ProjectionDesignF20Projector::SetDefaults()
{
  kvxMessageMacro(<< this << " Setting projector defaults.");
  struct Step
  {
    char const *Command;
    char const *Failure;
  } const steps[] = {{":PRST A1\r", "Failed to picture reset."},
                     {":GAFI A1\r", "Failed to set gamma."},
                     {":CMNA A1\r", "Failed to disable color management."},
                     {":BCPR A0\r", "Failed to disable BrilliantColor."}};
  for (Step const &step : steps)
  {
    std::string reply;
    if (int const r = AsciiCommand(step.Command, reply))
    {
      kvxErrorMacro(<< this << " " << step.Failure);
      return r;
    }
    if (step.Command == steps[0].Command)
    {
      // The picture reset takes its time.
      Clock::SleepFor(1000);
    }
  }
  return KVX_SUCCESS;
}
} // namespace kvx
