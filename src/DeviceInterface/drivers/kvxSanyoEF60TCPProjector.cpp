#include "kvxSanyoEF60TCPProjector.h"

#include "kvxClassInitializer.h"
#include "kvxCommunicationBase.h"
#include "kvxDriverSteps.h"
#include "kvxTCPCommunication.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace kvx
{
char const SanyoEF60TCPProjector::PasswordQuery[] = "\r\nPASSWORD: ";
char const SanyoEF60TCPProjector::HelloQuery[] = "\r\nHello\r\n";

SanyoEF60TCPProjector::SanyoEF60TCPProjector()
{
  ClassInitializer::Get("MaxGainStep", m_MaxGainStep, 8, 1, 100);
}

SanyoEF60TCPProjector::~SanyoEF60TCPProjector()
{
  drivers::ReleaseTransport(m_Communication);
}

void SanyoEF60TCPProjector::GetName(wchar_t *const name)
{
  std::wcscpy(name, L"Sanyo EF60 TCP Projector");
}

int SanyoEF60TCPProjector::InitializeProjector(char *address,
                                               CommunicationBase *(*factory)(std::string))
{
  m_Address = address ? address : "";
  ClassInitializer::Get("BarcoTCPPortNumber", m_TCPPortNumber, 10000, 0, 100000);
  m_Communication = drivers::NewTransport(m_Communication, factory, "TCPPort", m_Address,
                                          m_TCPPortNumber, "Sanyo EF60 TCP Projector");
  if (!m_Communication)
  {
    return NotInitialized();
  }
  m_Communication->SetTimeOutInMilliSeconds(60000);
  m_Communication->SetTimeOutStepInMilliSeconds(100);

  if (int const r = AuthenticateProjector())
  {
    return r;
  }
  if (int const r = drivers::SwitchLampOnWhenOff(*this))
  {
    return r;
  }
  int on = 0;
  IsLightBulbOn(on);
  return on ? KVX_SUCCESS : KVX_LAMP_OFF;
}

int SanyoEF60TCPProjector::SendAndReceiveData(char const *data, int length, char *reply,
                                              int &replyLength, int)
{
  replyLength = 0;
  if (int const r = m_Communication->SendDataAndWait(reinterpret_cast<unsigned char const *>(data),
                                                     length, 100))
  {
    return r;
  }
  if (int const r = m_Communication->ReceiveData(RECEIVE_BUFFER_SIZE))
  {
    return r;
  }
  int const received = std::clamp(m_Communication->GetNumBytesReceived(), 0, RECEIVE_BUFFER_SIZE);
  std::memcpy(reply, m_Communication->GetReceivedBuffer(), static_cast<size_t>(received));
  replyLength += received;
  kvxMessageMacro(<< "Initial number of bytes received: " << received);
  return KVX_SUCCESS;
}

int SanyoEF60TCPProjector::Exchange(char const *command, int length, unsigned long, char *reply)
{
  std::memset(reply, 0, MaxReplyLength + 1);
  if (!m_Communication)
  {
    return NotInitialized();
  }
  int replyLength = 0;
  if (int const r = SendAndReceiveData(command, length, m_Reply, replyLength, 0))
  {
    return r;
  }
  // The reply checks read a bounded text.
  std::memcpy(reply, m_Reply, static_cast<size_t>(std::min(replyLength, MaxReplyLength)));
  return KVX_SUCCESS;
}

int SanyoEF60TCPProjector::ExchangeFrame(std::string const &frame)
{
  if (!m_Communication)
  {
    return NotInitialized();
  }
  return SendAndReceiveData(frame.data(), int(frame.size()), m_Reply, m_ReplyLength, 0);
}

int SanyoEF60TCPProjector::AuthenticateProjector()
{
  if (!m_Communication)
  {
    return NotInitialized();
  }
  int length = 0;
  if (int const r = SendAndReceiveData("", 0, m_Reply, length, 0))
  {
    return r;
  }
  int const queryLength = int(sizeof PasswordQuery) - 1;
  if (length != queryLength || std::memcmp(m_Reply, PasswordQuery, queryLength) != 0)
  {
    kvxErrorMacro(<< "Projector " << m_Address << " did not ask for the password");
    return -1;
  }
  std::string login;
  ClassInitializer::Get("SanyoEF60TCP_Password", login, std::string());
  login += "\r\n";
  int const r = SendAndReceiveData(login.data(), int(login.size()), m_Reply, length, 0);
  // The password is of no use once sent.
  std::fill(login.begin(), login.end(), '\0');
  if (r)
  {
    return r;
  }
  int const helloLength = int(sizeof HelloQuery) - 1;
  if (length < helloLength || std::memcmp(m_Reply, HelloQuery, helloLength) != 0)
  {
    kvxErrorMacro(<< "Projector " << m_Address << " refused the login");
    return -1;
  }
  return KVX_SUCCESS;
}
} // namespace kvx
