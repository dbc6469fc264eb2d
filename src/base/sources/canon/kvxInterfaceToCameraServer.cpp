#include "kvxInterfaceToCameraServer.h"

#include "kvxCanonCommunicationsEDSDK2.h"
#include "kvxCanonGroupServerSide.h"
#include "kvxCanonServerSide.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kvx
{
namespace
{
// The fewest tokens of each command code (5 to 18).
int RequiredTokens(int code)
{
  static int const required[] = {2, 6, 2, 2, 2, 2, 3, 2, 3, 2, 2, 2, 2, 1};
  return code >= 5 && code <= 18 ? required[code - 5] : -1;
}

bool IsSeparator(char c)
{
  return c == ' ' || c == ',' || c == '\t';
}
} // namespace

InterfaceToCameraServer::InterfaceToCameraServer()
{
  m_ReturnParameters[0] = '\0';
  m_Command[0] = '\0';
  std::fill(std::begin(m_Tokens), std::end(m_Tokens), nullptr);
}

InterfaceToCameraServer::~InterfaceToCameraServer()
{
  CloseGroup();
}

void InterfaceToCameraServer::PrintSelf(std::ostream &os, Indent indent) const
{
  Object::PrintSelf(os, indent);
}

int InterfaceToCameraServer::Open(int, char *, int, int, int, int)
{
  return KVX_NOT_IMPLEMENTED;
}

int InterfaceToCameraServer::SendAndWaitWithRetries(char *, int, char *const)
{
  return KVX_NOT_IMPLEMENTED;
}

int InterfaceToCameraServer::SendAndWait(char *, int, char *const)
{
  return KVX_NOT_IMPLEMENTED;
}

int InterfaceToCameraServer::SendNoWait(char *, int)
{
  return KVX_NOT_IMPLEMENTED;
}

int InterfaceToCameraServer::CheckForServer()
{
  return KVX_NOT_IMPLEMENTED;
}

void InterfaceToCameraServer::SetReturnParameters(char const *text)
{
  std::snprintf(reinterpret_cast<char *>(m_ReturnParameters), sizeof m_ReturnParameters, "%s",
                text ? text : "");
}

char *InterfaceToCameraServer::GetToken(int i) const
{
  return i >= 0 && i < m_NumTokens && i < MaximumTokens ? m_Tokens[i] : nullptr;
}

int InterfaceToCameraServer::TokenToInt(char const *token)
{
  if (!token)
  {
    return 0;
  }
  errno = 0;
  long const v = std::strtol(token, nullptr, 0);
  if (v > INT_MAX)
  {
    return INT_MAX;
  }
  if (v < INT_MIN)
  {
    return INT_MIN;
  }
  return static_cast<int>(v);
}

int InterfaceToCameraServer::ReadIntegers(char const *text, int *values, int count)
{
  int read = 0;
  char const *p = text;
  while (p && read < count)
  {
    while (std::isspace(static_cast<unsigned char>(*p)))
    {
      ++p;
    }
    if (*p == '\0')
    {
      break;
    }
    char *end = nullptr;
    errno = 0;
    long long const v = std::strtoll(p, &end, 0);
    if (end == p || (*end != '\0' && !std::isspace(static_cast<unsigned char>(*end))) ||
        errno == ERANGE || v > INT_MAX || v < INT_MIN)
    {
      return -1;
    }
    values[read++] = static_cast<int>(v);
    p = end;
  }
  return read;
}

bool InterfaceToCameraServer::ReadFloat(char const *text, float &value)
{
  if (!text)
  {
    return false;
  }
  char *end = nullptr;
  float const v = std::strtof(text, &end);
  if (end == text || !std::isfinite(v))
  {
    return false;
  }
  while (std::isspace(static_cast<unsigned char>(*end)))
  {
    ++end;
  }
  if (*end != '\0')
  {
    return false;
  }
  value = v;
  return true;
}

int InterfaceToCameraServer::ParseCmd(char *line)
{
  m_NumTokens = 0;
  m_Tokens[0] = nullptr;
  size_t const length = line ? strnlen(line, MaximumLine + 1) : 0;
  if (length == 0 || length > static_cast<size_t>(MaximumLine))
  {
    return KVX_UNSUPPORTED_FUNCTION_CALL;
  }
  std::memcpy(m_Command, line, length);
  m_Command[length] = '\0';

  bool inQuotes = false;
  int state = 0; // 0 between tokens, 1 in a plain token, 2 in a quoted one
  for (size_t i = 0; m_Command[i] != '\0'; ++i)
  {
    char const c = m_Command[i];
    bool const separator = IsSeparator(c) && !inQuotes;
    if (c == '"')
    {
      inQuotes = !inQuotes;
    }
    if (state == 0)
    {
      if (!separator)
      {
        if (m_NumTokens < MaximumTokens)
        {
          m_Tokens[m_NumTokens] = &m_Command[c == '"' ? i + 1 : i];
        }
        ++m_NumTokens;
        state = inQuotes ? 2 : 1;
      }
    }
    else if (separator)
    {
      if (state == 2 && i > 0 && m_Command[i - 1] == '"')
      {
        m_Command[i - 1] = '\0';
      }
      m_Command[i] = '\0';
      state = 0;
    }
  }
  if (state == 2 && m_Command[length - 1] == '"')
  {
    m_Command[length - 1] = '\0';
  }
  return KVX_SUCCESS;
}

int InterfaceToCameraServer::Dispatch(char *line)
{
  if (int r = ParseCmd(line))
  {
    return r;
  }
  if (m_NumTokens == 0 || m_NumTokens > 6)
  {
    return KVX_UNSUPPORTED_FUNCTION_CALL;
  }
  int const code = TokenToInt(GetToken(0));
  int const required = RequiredTokens(code);
  if (required < 0 || m_NumTokens < required)
  {
    return KVX_UNSUPPORTED_FUNCTION_CALL;
  }
  if (code == 17)
  {
    return CreateGroup(TokenToInt(GetToken(1)));
  }
  if (code == 18)
  {
    CloseGroup();
    SetServerClosed();
    return KVX_SUCCESS;
  }
  if (!m_Dispatcher)
  {
    kvxErrorMacro(<< "Camera command " << code << " before the camera group was created.");
    return KVX_UNABLE_TO_INITIALIZE_CANON;
  }
  int const camera = TokenToInt(GetToken(1));
  switch (code)
  {
  case 5:
    return m_Dispatcher->ReleaseCamera(camera);
  case 6:
    return m_Dispatcher->TakePicture(camera, TokenToInt(GetToken(2)), TokenToInt(GetToken(3)),
                                     TokenToInt(GetToken(5)));
  case 7:
    return m_Dispatcher->IncreaseShutterSpeed(camera);
  case 8:
    return m_Dispatcher->DecreaseShutterSpeed(camera);
  case 9:
    return m_Dispatcher->IncreaseAperature(camera);
  case 10:
    return m_Dispatcher->DecreaseAperature(camera);
  case 11:
  {
    double const seconds = std::strtod(GetToken(2), nullptr);
    if (!std::isfinite(seconds))
    {
      kvxErrorMacro(<< "Camera command 11 with a shutter time that is no number.");
      return KVX_INVALID_PARAMETERS;
    }
    return m_Dispatcher->SetShutterTime(camera, static_cast<float>(seconds));
  }
  case 12:
    return m_Dispatcher->GetShutterTime(camera);
  case 13:
    return m_Dispatcher->SetISOSpeed(camera, TokenToInt(GetToken(2)));
  case 14:
    return m_Dispatcher->GetISOSpeed(camera);
  case 15:
    return m_Dispatcher->IncreaseISOSpeed(camera);
  default:
    return m_Dispatcher->DecreaseISOSpeed(camera);
  }
}

int InterfaceToCameraServer::CreateGroup(int count)
{
  if (m_Group)
  {
    return KVX_SUCCESS;
  }
  if (CanonGroupServerSide::GroupSer)
  {
    // The server's cameras are the process's: one link serves them.
    kvxErrorMacro(<< "Another link already serves the camera group.");
    return KVX_UNSUPPORTED_FUNCTION_CALL;
  }
  if (count < 0 || count > MaximumCameras)
  {
    kvxErrorMacro(<< "Camera group of " << count << " cameras asked for; 0 to " << MaximumCameras
                  << " are possible.");
    return KVX_INVALID_PARAMETERS;
  }
  m_Group = CanonGroupServerSide::New();
  CanonGroupServerSide::GroupSer = this;
  if (int r = m_Group->Initialize(count))
  {
    return r;
  }
  m_Dispatcher = CanonServerSide::New();
  m_Dispatcher->SetLink(this);
  return KVX_SUCCESS;
}

void InterfaceToCameraServer::CloseGroup()
{
  if (!m_Group)
  {
    return;
  }
  CanonMessageProcessor *processor = CanonCommunicationsEDSDK2::GetMessageProcessor();
  processor->Quit();
  // The processor lets go of the group's communications objects before the
  // group goes: a later group must not find it pointing at them.
  processor->SetCameraArray(nullptr);
  ReleaseCountedObject(m_Dispatcher);
  CanonGroupServerSide::GroupSer = nullptr;
  ReleaseCountedObject(m_Group);
}
} // namespace kvx
