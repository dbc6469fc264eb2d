#include "kvxCanonPTZClient.h"

#include "kvxInterfaceToCameraServer.h"

#include <cstdio>
#include <cstring>

namespace kvx
{
CanonPTZClient::CanonPTZClient()
{
  m_Reply[0] = '\0';
  m_Command[0] = '\0';
}

CanonPTZClient::~CanonPTZClient()
{
  ReleaseCountedObject(m_Server);
}

void CanonPTZClient::SetServer(InterfaceToCameraServer *link)
{
  SetCountedObject(m_Server, link);
}

int CanonPTZClient::Initialize()
{
  if (!m_Server)
  {
    kvxErrorMacro(<< "The pan-tilt-zoom camera has no link to its server.");
    return KVX_UNABLE_TO_INITIALIZE_CANON;
  }
  return m_Server->Open(1, nullptr, 0, 20, 45000, 2);
}

bool CanonPTZClient::IsPlainArgument(char const *text)
{
  return text && std::strpbrk(text, ",\r\n") == nullptr;
}

template <class... A> int CanonPTZClient::Send(char const *format, A... args)
{
  if (!m_Server)
  {
    kvxErrorMacro(<< "The pan-tilt-zoom camera has no link to its server.");
    return KVX_UNABLE_TO_INITIALIZE_CANON;
  }
  int const length = std::snprintf(m_Command, sizeof m_Command, format, args...);
  if (length < 0 || length >= static_cast<int>(sizeof m_Command))
  {
    kvxErrorMacro(<< "Pan-tilt-zoom command too long for its buffer.");
    m_Command[0] = '\0';
    return KVX_INVALID_PARAMETERS;
  }
  m_Reply[0] = '\0';
  return m_Server->SendAndWait(m_Command, length, m_Reply);
}

int CanonPTZClient::SendAndReadInt(int code, int &out)
{
  out = -1;
  m_Reply[0] = '\0';
  if (int r = Send("%i", code))
  {
    return r;
  }
  int value = 0;
  if (InterfaceToCameraServer::ReadIntegers(m_Reply, &value, 1) != 1)
  {
    return KVX_INVALID_SERVER_RESPONSE;
  }
  out = value;
  return KVX_SUCCESS;
}

int CanonPTZClient::Initialized()
{
  return Send("%i", 2);
}

int CanonPTZClient::GetCameraType(int &type)
{
  return SendAndReadInt(3, type);
}

int CanonPTZClient::CheckAlive()
{
  return Send("%i", 4);
}

int CanonPTZClient::Attach(char const *text)
{
  if (!IsPlainArgument(text))
  {
    kvxErrorMacro(<< "A pan-tilt-zoom argument may not be missing or hold a comma or line end.");
    return KVX_INVALID_PARAMETERS;
  }
  return Send("%i,%s", 5, text);
}

int CanonPTZClient::TakeJpeg(char const *text)
{
  if (!IsPlainArgument(text))
  {
    kvxErrorMacro(<< "A pan-tilt-zoom argument may not be missing or hold a comma or line end.");
    return KVX_INVALID_PARAMETERS;
  }
  return Send("%i,%s", 6, text);
}

int CanonPTZClient::PositionCamera(int pan, int tilt, int zoom)
{
  return Send("%i,%i,%i,%i", 7, pan, tilt, zoom);
}

int CanonPTZClient::SetShutterSpeed(int value)
{
  return Send("%i,%i", 8, value);
}

int CanonPTZClient::GetFocus(int &focus)
{
  return SendAndReadInt(9, focus);
}

int CanonPTZClient::SetCameraFocus(int a, int b)
{
  return Send("%i,%i,%i", 10, a, b);
}

int CanonPTZClient::SetBacklight(int value)
{
  return Send("%i,%i", 11, value);
}

int CanonPTZClient::GetBacklight(int &value)
{
  return SendAndReadInt(12, value);
}

int CanonPTZClient::Reboot()
{
  return Send("%i", 13);
}

int CanonPTZClient::Configure(char const *a, char const *b, char const *c)
{
  if (!IsPlainArgument(a) || !IsPlainArgument(b) || !IsPlainArgument(c))
  {
    kvxErrorMacro(<< "A pan-tilt-zoom argument may not be missing or hold a comma or line end.");
    return KVX_INVALID_PARAMETERS;
  }
  return Send("%i,%s,%s,%s", 14, a, b, c);
}

int CanonPTZClient::GetPosition(PTZParms *parms)
{
  if (!parms)
  {
    return KVX_INVALID_PARAMETERS;
  }
  for (int &v : parms->Values)
  {
    v = -1;
  }
  m_Reply[0] = '\0';
  if (int r = Send("%i", 15))
  {
    return r;
  }
  // Four fields, each of 1 to 15 characters and ended by a comma.
  int values[4];
  char const *p = m_Reply;
  for (int i = 0; i < 4; ++i)
  {
    char const *comma = std::strchr(p, ',');
    size_t const length = comma ? static_cast<size_t>(comma - p) : 0;
    if (!comma || length == 0 || length >= static_cast<size_t>(FieldSize))
    {
      return KVX_INVALID_SERVER_RESPONSE;
    }
    char field[FieldSize];
    std::memcpy(field, p, length);
    field[length] = '\0';
    if (InterfaceToCameraServer::ReadIntegers(field, &values[i], 1) != 1)
    {
      return KVX_INVALID_SERVER_RESPONSE;
    }
    p = comma + 1;
  }
  for (int i = 0; i < 4; ++i)
  {
    parms->Values[i] = values[i];
  }
  return KVX_SUCCESS;
}
} // namespace kvx
