// kvx::ManagedInterfaceToCameraServer puts the camera-server link behind the
// camera-server interface that the camera groups and the pan-tilt client
// talk through: each operation goes to its own kvx::ManagedCameraInterface.
//
//   kvx::ManagedInterfaceToCameraServer *server = kvx::ManagedInterfaceToCameraServer::New();
//   int err = server->Open(4, nullptr, 0, 20, 15000, 1);
//   err = server->SendAndWaitWithRetries(command, 0, reply);   // reply of MaximumReply bytes
#ifndef kvxManagedInterfaceToCameraServer_h
#define kvxManagedInterfaceToCameraServer_h

#include "kvxInterfaceToCameraServer.h"
#include "kvxManagedCameraInterface.h"

namespace kvx
{
class ManagedInterfaceToCameraServer : public InterfaceToCameraServer
{
public:
  kvxTypeMacro(ManagedInterfaceToCameraServer, InterfaceToCameraServer);
  kvxNewMacro(ManagedInterfaceToCameraServer);

  int Open(int numCameras, char *server, int port, int checkTime, int timeout,
           int cameraType) override;
  int SendAndWaitWithRetries(char *line, int length, char *const reply) override;
  int SendAndWait(char *line, int length, char *const reply) override;
  int SendNoWait(char *line, int length) override;

  ManagedCameraInterface *GetLink() { return &m_Link; }

protected:
  ManagedInterfaceToCameraServer() = default;
  ~ManagedInterfaceToCameraServer() override = default;

  // Starts the server program of the camera type when it does not run.
  int CheckForServer() override;

  ManagedCameraInterface m_Link;
  int m_CameraType = 0;

private:
  kvxNoCopyMacro(ManagedInterfaceToCameraServer);
};
} // namespace kvx

#endif
