#include "kvxCanonCameraGroupThroughServer.h"

#include "kvxCanonCameraThroughServer.h"
#include "kvxInterfaceToCameraServer.h"

namespace kvx
{
InterfaceToCameraServer *CanonCameraGroupThroughServer::m_CameraServerInterface = nullptr;
int CanonCameraGroupThroughServer::NumCameras = 0;

CanonCameraGroupThroughServer::CanonCameraGroupThroughServer()
{
  // The link is set after the group is made.
  SetCameraServerInterface(nullptr);
}

CanonCameraGroupThroughServer::~CanonCameraGroupThroughServer()
{
  if (m_CameraServerInterface && !m_CameraServerInterface->IsServerClosed())
  {
    char line[] = "18,";
    m_CameraServerInterface->SendNoWait(line, 0);
    m_CameraServerInterface->SetServerClosed();
  }
  SetCameraServerInterface(nullptr);
}

void CanonCameraGroupThroughServer::SetCameraServerInterface(InterfaceToCameraServer *const link)
{
  SetCountedObject(m_CameraServerInterface, link);
}

int CanonCameraGroupThroughServer::Initialize()
{
  NumCameras = static_cast<int>(GetNumCameras());
  if (!m_CameraServerInterface)
  {
    kvxErrorMacro(<< "No link to the camera server.");
    return KVX_UNABLE_TO_INITIALIZE_CANON;
  }
  for (int i = 0; i < NumCameras; ++i)
  {
    CanonCameraThroughServer *camera = CanonCameraThroughServer::New();
    m_Cameras->SetElement(static_cast<unsigned>(i), camera);
    camera->SetHardwareId(i);
    camera->SetRemoteCameraInUse(true);
    camera->Initialize();
    camera->SetServer(m_CameraServerInterface);
    camera->Release();
  }
  if (int r = m_CameraServerInterface->Open(NumCameras, nullptr, 0, 20, 120000, 1))
  {
    m_CameraServerInterface->SetServerClosed();
    return r;
  }
  return KVX_SUCCESS;
}
} // namespace kvx
