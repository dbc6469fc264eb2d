// kvx::CanonCameraThroughServer looks like a local Canon camera but sends
// every picture and exposure operation as a command line to the camera
// server; the server's camera downloads each picture into the shared
// temporary directory, where this camera reads it. Once the link is closed
// every operation answers KVX_UNABLE_TO_INITIALIZE_CANON (the getters -1).
#ifndef kvxCanonCameraThroughServer_h
#define kvxCanonCameraThroughServer_h

#include "kvxCanonCamera.h"
#include "kvxInterfaceToCameraServer.h"

namespace kvx
{
class CanonCameraThroughServer : public CanonCamera
{
public:
  kvxTypeMacro(CanonCameraThroughServer, CanonCamera);
  kvxNewMacro(CanonCameraThroughServer);

  void SetServer(InterfaceToCameraServer *const link) { SetCountedObject(m_Server, link); }
  InterfaceToCameraServer *GetServer() const { return m_Server; }
  // Marks the camera usable without taking the object; returns 1.
  int SetCanonCommunications(CanonCommunicationsEDSDK2 *comms) override;

  int Update() override;
  int IncreaseShutterSpeed() override;
  int DecreaseShutterSpeed() override;
  int IncreaseAperature() override;
  int DecreaseAperature() override;
  int SetShutterTime(float const &seconds) override;
  float GetShutterTime() override;
  int SetISOSpeed(int iso) override;
  int GetISOSpeed() override;
  int IncreaseISOSpeed() override;
  int DecreaseISOSpeed() override;

protected:
  CanonCameraThroughServer();
  ~CanonCameraThroughServer() override;

  bool LinkClosed() const { return !m_Server || m_Server->IsServerClosed(); }
  // Sends "<code>, <id>" and returns the link's result.
  int SendStep(int code);
  int Send(char const *line);

  InterfaceToCameraServer *m_Server = nullptr;
  int m_FifthValue = 0;
  char m_Reply[InterfaceToCameraServer::ReturnParametersSize];

private:
  kvxNoCopyMacro(CanonCameraThroughServer);
};
} // namespace kvx

#endif
