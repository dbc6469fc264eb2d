#include "kvxManagedInterfaceToCameraServer.h"

#include "kvxDirectoryInitializer.h"
#include "kvxServerLinkUtil.h"

namespace kvx
{
int ManagedInterfaceToCameraServer::Open(int numCameras, char *server, int port, int checkTime,
                                         int timeout, int cameraType)
{
  m_CameraType = cameraType;
  return m_Link.Open(numCameras, server, port, checkTime, timeout, cameraType);
}

int ManagedInterfaceToCameraServer::SendAndWaitWithRetries(char *line, int length,
                                                           char *const reply)
{
  return m_Link.SendAndWaitWithRetries(line, length, reply);
}

int ManagedInterfaceToCameraServer::SendAndWait(char *line, int length, char *const reply)
{
  return m_Link.SendAndWait(line, length, reply);
}

int ManagedInterfaceToCameraServer::SendNoWait(char *line, int length)
{
  return m_Link.SendNoWait(line, length);
}

int ManagedInterfaceToCameraServer::CheckForServer()
{
  return kvx::CheckForServer(DirectoryInitializer::GetBinaryDirectoryName(),
                             GetCameraServerProcessName(m_CameraType), GetCameraServerPort());
}
} // namespace kvx
