#include "kvxLightspeedInfocusProjector.h"

#include "kvxByteDump.h"
#include "kvxClassInitializer.h"
#include "kvxCommunicationBase.h"
#include "kvxDriverSteps.h"
#include "kvxErrorHelper.h"
#include "kvxTCPCommunication.h"

#include <cstdio>
#include <cwchar>

namespace kvx
{
unsigned char const LightspeedInfocusProjector::m_ExpectedResponse[6] = {0xFE, 0x01, 0x00,
                                                                         0x06, 0x07, 0xFF};

namespace
{
char const StatusFrame[] = {char(0xFE), 0x01, 0x20, 0x3E, 0x5F, char(0xFF)};
char const OnFrame[] = {char(0xFE), 0x01, 0x65, 0x66, char(0xFF)};
char const OffFrame[] = {char(0xFE), 0x01, 0x66, 0x67, char(0xFF)};
// The lamp state's byte in the status reply.
int const LampStatePosition = 9;
} // namespace

LightspeedInfocusProjector::~LightspeedInfocusProjector()
{
  drivers::ReleaseTransport(m_Communication);
}

void LightspeedInfocusProjector::GetName(wchar_t *const name)
{
  std::wcscpy(name, L"LightSpeed Projector");
}

int LightspeedInfocusProjector::NotInitialized() const
{
  char text[512];
  std::snprintf(text, sizeof text, "The connection to projector %s has not been intialized.",
                m_Address.c_str());
  return kvxCustomErrorMacro(KVX_CANNOT_CONNECT_TO_NETWORK_ID, text);
}

int LightspeedInfocusProjector::InitializeProjector(char *address,
                                                    CommunicationBase *(*factory)(std::string))
{
  m_Address = address ? address : "";
  int port = PortNumber;
  ClassInitializer::Get("LightspeedPortNumber", port, PortNumber, 0, 65535);
  m_Communication = drivers::NewTransport(m_Communication, factory, "TCPPort", m_Address, port,
                                          "LightSpeed Projector");
  if (!m_Communication)
  {
    return NotInitialized();
  }
  if (int const r = m_Communication->Open())
  {
    return r;
  }
  return drivers::SwitchLampOnWhenOff(*this);
}

int LightspeedInfocusProjector::SendAndReceiveData(char const *frame, int length,
                                                   char const *&reply, int &replyLength)
{
  reply = nullptr;
  replyLength = 0;
  if (!m_Communication)
  {
    return NotInitialized();
  }
  if (int const r =
          m_Communication->SendData(reinterpret_cast<unsigned char const *>(frame), length))
  {
    return r;
  }
  if (int const r = m_Communication->ReceiveData())
  {
    return r;
  }
  reply = reinterpret_cast<char const *>(m_Communication->GetReceivedBuffer());
  replyLength = m_Communication->GetNumBytesReceived();
  // The acknowledgement is known by its first two bytes, FE 01, anywhere in
  // the reply.
  for (int i = 0; i + 1 < replyLength; ++i)
  {
    if (static_cast<unsigned char>(reply[i]) == m_ExpectedResponse[0] &&
        static_cast<unsigned char>(reply[i + 1]) == m_ExpectedResponse[1])
    {
      return KVX_SUCCESS;
    }
  }
  char text[1024];
  std::snprintf(text, sizeof text, "Projector %s: response %s disagrees with expected reponse %s.",
                m_Address.c_str(), ByteDump(reply, replyLength < 100 ? replyLength : 100).c_str(),
                ByteDump(m_ExpectedResponse, int(sizeof m_ExpectedResponse)).c_str());
  return kvxCustomErrorMacro(KVX_DID_NOT_GET_EXPECTED_RESPONSE, text);
}

int LightspeedInfocusProjector::LightBulbOn()
{
  char const *reply = nullptr;
  int length = 0;
  return SendAndReceiveData(OnFrame, int(sizeof OnFrame), reply, length);
}

int LightspeedInfocusProjector::LightBulbOff()
{
  char const *reply = nullptr;
  int length = 0;
  return SendAndReceiveData(OffFrame, int(sizeof OffFrame), reply, length);
}

int LightspeedInfocusProjector::IsLightBulbOn(int &on)
{
  char const *reply = nullptr;
  int length = 0;
  if (int const r = SendAndReceiveData(StatusFrame, int(sizeof StatusFrame), reply, length))
  {
    return r;
  }
  if (length <= LampStatePosition)
  {
    char text[512];
    std::snprintf(text, sizeof text, "Projector %s: the lamp state is missing from %s.",
                  m_Address.c_str(), ByteDump(reply, length).c_str());
    return kvxCustomErrorMacro(KVX_DID_NOT_GET_EXPECTED_RESPONSE, text);
  }
  on = reply[LampStatePosition] & 1;
  return KVX_SUCCESS;
}
} // namespace kvx
