#include "kvxCanonCameraThroughServer.h"

#include "kvxCanonCommunicationsEDSDK2.h"

#include <cstdio>
#include <cstdlib>

namespace kvx
{
CanonCameraThroughServer::CanonCameraThroughServer()
{
  m_Reply[0] = '\0';
}

CanonCameraThroughServer::~CanonCameraThroughServer()
{
  if (m_Server && !m_Server->IsServerClosed())
  {
    char line[32];
    std::snprintf(line, sizeof line, "%i, %i", 5, m_HardwareId);
    m_Reply[0] = '\0';
    m_Server->SendAndWait(line, 0, m_Reply);
  }
  ReleaseCountedObject(m_Server);
}

int CanonCameraThroughServer::SetCanonCommunications(CanonCommunicationsEDSDK2 *)
{
  m_Usable = true;
  return 1;
}

int CanonCameraThroughServer::Send(char const *text)
{
  char line[InterfaceToCameraServer::MaximumLine + 1];
  std::snprintf(line, sizeof line, "%s", text);
  m_Reply[0] = '\0';
  return m_Server->SendAndWaitWithRetries(line, 0, m_Reply);
}

int CanonCameraThroughServer::SendStep(int code)
{
  if (LinkClosed())
  {
    return KVX_UNABLE_TO_INITIALIZE_CANON;
  }
  char line[32];
  std::snprintf(line, sizeof line, "%i, %i", code, m_HardwareId);
  return Send(line);
}

int CanonCameraThroughServer::Update()
{
  if (LinkClosed())
  {
    return KVX_UNABLE_TO_INITIALIZE_CANON;
  }
  char line[96];
  std::snprintf(line, sizeof line, "%i, %i, %i, %i, %i, %i", 6, m_HardwareId, m_Desired16bit,
                m_ResolutionRange, m_FifthValue, m_ImageCount);
  if (int r = Send(line))
  {
    return r;
  }
  int numbers[5] = {0, 0, -1, -1, -1};
  int const read = InterfaceToCameraServer::ReadIntegers(m_Reply, numbers, 5);
  int const count = numbers[0], changed = numbers[1], focal = numbers[2], shortest = numbers[3],
            longest = numbers[4];
  // Focal lengths are whole millimetres or -1 for unknown; counts are never
  // negative.
  if (read < 0 || count < 0 || focal < -1 || shortest < -1 || longest < -1)
  {
    kvxErrorMacro(<< "Camera " << m_HardwareId << ": the server's picture reply \"" << m_Reply
                  << "\" is not valid.");
    return KVX_INVALID_SERVER_RESPONSE;
  }
  if (read >= 1 && count > 0)
  {
    // The number under which the server stored the picture.
    m_ImageCount = count - 1;
  }
  if (m_CanonCommunications)
  {
    m_CanonCommunications->SetFocalLengthChanged(read >= 2 ? changed : 0);
    m_CanonCommunications->SetFocalLength(read >= 3 ? focal : -1, 1);
    m_CanonCommunications->SetFocalLengthMin(read >= 4 ? shortest : -1, 1);
    m_CanonCommunications->SetFocalLengthMax(read >= 5 ? longest : -1, 1);
  }
  std::string const name = FormTempImageName(m_ImageCount);
  if (int r = GetImageFromFile(name.c_str()))
  {
    return r;
  }
  GetFocalLengthAndRadialDistortion();
  return KVX_SUCCESS;
}

int CanonCameraThroughServer::IncreaseShutterSpeed()
{
  return SendStep(7);
}

int CanonCameraThroughServer::DecreaseShutterSpeed()
{
  return SendStep(8);
}

int CanonCameraThroughServer::IncreaseAperature()
{
  return SendStep(9);
}

int CanonCameraThroughServer::DecreaseAperature()
{
  return SendStep(10);
}

int CanonCameraThroughServer::IncreaseISOSpeed()
{
  return SendStep(15);
}

int CanonCameraThroughServer::DecreaseISOSpeed()
{
  return SendStep(16);
}

int CanonCameraThroughServer::SetShutterTime(float const &seconds)
{
  if (LinkClosed())
  {
    return KVX_UNABLE_TO_INITIALIZE_CANON;
  }
  char line[96];
  std::snprintf(line, sizeof line, "%i, %i, %f", 11, m_HardwareId, static_cast<double>(seconds));
  return Send(line);
}

int CanonCameraThroughServer::SetISOSpeed(int iso)
{
  if (LinkClosed())
  {
    return KVX_UNABLE_TO_INITIALIZE_CANON;
  }
  char line[64];
  std::snprintf(line, sizeof line, "%i, %i, %i", 13, m_HardwareId, iso);
  return Send(line);
}

float CanonCameraThroughServer::GetShutterTime()
{
  if (LinkClosed() || SendStep(12) != KVX_SUCCESS)
  {
    return -1.0f;
  }
  float seconds = -1.0f;
  if (m_Reply[0] == '\0')
  {
    return -1.0f;
  }
  // -1 is the server's own "unknown".
  if (!InterfaceToCameraServer::ReadFloat(m_Reply, seconds) || (seconds < 0 && seconds != -1.0f))
  {
    kvxErrorMacro(<< "Camera " << m_HardwareId << ": the server's shutter time \"" << m_Reply
                  << "\" is not valid.");
    return -1.0f;
  }
  return seconds;
}

int CanonCameraThroughServer::GetISOSpeed()
{
  if (LinkClosed() || SendStep(14) != KVX_SUCCESS)
  {
    return -1;
  }
  int iso = 0;
  int const read = InterfaceToCameraServer::ReadIntegers(m_Reply, &iso, 1);
  if (read < 0 || (read == 1 && iso < 0 && iso != -1))
  {
    kvxErrorMacro(<< "Camera " << m_HardwareId << ": the server's ISO speed \"" << m_Reply
                  << "\" is not valid.");
    return -1;
  }
  return read == 1 ? iso : -1;
}
} // namespace kvx
