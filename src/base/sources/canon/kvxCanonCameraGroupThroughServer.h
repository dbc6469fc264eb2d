// kvx::CanonCameraGroupThroughServer is the calibration side's group of Canon
// cameras served by a camera-server program: its cameras are
// kvx::CanonCameraThroughServer, which send every operation over the link.
//
//   kvx::CanonCameraGroupThroughServer::SetCameraServerInterface(link);
//   group->SetCameras(slots);          // n slots
//   if (int err = group->Initialize()) return err;   // the link's code
// Releasing the group sends the close command (18) and closes the link.
#ifndef kvxCanonCameraGroupThroughServer_h
#define kvxCanonCameraGroupThroughServer_h

#include "kvxCanonCameraGroup.h"

namespace kvx
{
class InterfaceToCameraServer;

class CanonCameraGroupThroughServer : public CanonCameraGroup
{
public:
  kvxTypeMacro(CanonCameraGroupThroughServer, CanonCameraGroup);
  kvxNewMacro(CanonCameraGroupThroughServer);

  static void SetCameraServerInterface(InterfaceToCameraServer *const link);
  static InterfaceToCameraServer *GetCameraServerInterface() { return m_CameraServerInterface; }
  int Initialize() override;

  static int NumCameras;

protected:
  CanonCameraGroupThroughServer();
  ~CanonCameraGroupThroughServer() override;

  static InterfaceToCameraServer *m_CameraServerInterface;

private:
  kvxNoCopyMacro(CanonCameraGroupThroughServer);
};
} // namespace kvx

#endif
