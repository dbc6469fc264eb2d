#include "kvxManagedCameraInterface.h"

#include "kvxClock.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorHelper.h"
#include "kvxServerLinkUtil.h"
#include "kvxSetGet.h"

#include <cstdio>
#include <unistd.h>

namespace kvx
{
namespace
{
bool IsRetried(int code)
{
  switch (code)
  {
  case KVX_UNABLE_TO_INITIALIZE_CANON:
  case KVX_FAILED_TO_TAKE_CANON_PHOTO:
  case KVX_CANON_CANNOT_GET_PROPERTY_SIZE:
  case KVX_LOST_CONNECTION_TO_CANON_CAMERA:
  case KVX_NO_CANON_CAMERA_FOUND:
  case KVX_COULD_NOT_CONNECT_TO_ANY_CAMERA:
  case KVX_COMMAND_TIMEOUT:
    return true;
  default:
    return false;
  }
}
} // namespace

int ManagedCameraInterface::Open(int numCameras, char const *address, int port, int pollTime,
                                 int timeOut, int cameraType)
{
  m_NumCameras = numCameras;
  m_HasPeer = address != nullptr;
  m_IP_Peer = address ? address : "";
  m_IP_Sock = port;
  m_P_CheckTime = pollTime;
  m_P_TimeOut = timeOut;
  m_CameraType = cameraType;
  m_CommType = CameraServer;
  m_CheckTime = pollTime;
  m_TimeOut = timeOut;

  std::string failure;
  std::string socketFailure;
  if (!address && kvx::CheckForServer(DirectoryInitializer::GetBinaryDirectoryName(),
                                      GetCameraServerProcessName(cameraType),
                                      GetCameraServerPort()) != KVX_SUCCESS)
  {
    failure = "Unable to start Camera Server";
  }
  else if (m_Socket >= 0)
  {
    failure = "Illegal Open for Server, it is already open";
  }
  else if (!Connect(address ? address : "127.0.0.1", port ? port : GetCameraServerPort(),
                    socketFailure))
  {
    // socketFailure holds the platform's text
  }
  if (!failure.empty() || !socketFailure.empty())
  {
    char text[1024];
    if (!failure.empty())
    {
      std::snprintf(text, sizeof text,
                    "In Module kvxManagedInterfaceToCameraServer, in member "
                    "method:ManagedCameraInterface::Open\r\n%s",
                    failure.c_str());
    }
    else
    {
      std::snprintf(text, sizeof text,
                    "In Module kvxManagedInterfaceToCameraServer, in member "
                    "methodManagedCameraInterface::Open\r\nTCP/IP Connection failed with "
                    "error:\r\n %s\r\n",
                    socketFailure.c_str());
    }
    logger::log(text);
    return ErrorHelper::ErrorWithCustomMessage(KVX_COULD_NOT_CONNECT_TO_ANY_CAMERA, text);
  }

  char reply[ReplySize];
  int result;
  if (cameraType == 1)
  {
    char command[32];
    std::snprintf(command, sizeof command, "%i,%i", 17, numCameras);
    result = SendAndWait(command, 0, reply);
  }
  else if (cameraType == 2)
  {
    char command[] = "1";
    result = SendAndWait(command, 0, reply);
  }
  else
  {
    result = KVX_UNSUPPORTED_FUNCTION_CALL;
  }
  if (result != KVX_SUCCESS && m_Socket >= 0)
  {
    ::close(m_Socket);
    m_Socket = -1;
  }
  return result;
}

int ManagedCameraInterface::OpenRecovery()
{
  return Open(m_NumCameras, m_HasPeer ? m_IP_Peer.c_str() : nullptr, m_IP_Sock, m_P_CheckTime,
              m_P_TimeOut, m_CameraType);
}

int ManagedCameraInterface::SendAndWaitWithRetries(char *command, int length, char *const reply)
{
  int code = KVX_SUCCESS;
  for (int attempt = 0; attempt < MaximumAttempts; ++attempt)
  {
    if (attempt > 0)
    {
      char text[1024];
      std::snprintf(text, sizeof text,
                    "In method ManagedCameraInterface::SendAndWaitWithRetries\r\nRetry of Camera "
                    "Operation, local retry count = %i\r\nKVX error returned was: %s\r\n",
                    attempt, ErrorHelper::GetErrorMessage(code));
      kvxErrorMacro(<< text);
      logger::log(text);
      CloseConnection();
      Clock::SleepFor(RetryWaitInMilliSeconds);
      if (OpenRecovery() != KVX_SUCCESS)
      {
        kvxErrorMacro(<< "Re-Open of camera sever failed \r\n");
      }
    }
    if (!IsConnected())
    {
      code = KVX_UNABLE_TO_INITIALIZE_CANON;
      continue;
    }
    code = SendAndWait(command, length, reply);
    if (code == KVX_SUCCESS)
    {
      return KVX_SUCCESS;
    }
    int const reduced = ErrorHelper::GetErrorWithoutCustomMessageFlag(code);
    if (reduced == KVX_SOCKET_ERROR_IN_COMMAND)
    {
      logger::log("In Module kvxManagedInterfaceToCameraServer,in member method "
                  "ManagedCameraInterface::SendAndWaitWithRetries \r\nRetry of TCP/IP Connection "
                  "failed with error:\r\n ");
      continue;
    }
    if (!IsRetried(reduced))
    {
      return code;
    }
  }
  return code;
}
} // namespace kvx
