// kvx::CanonServerSide carries out the camera commands 5 to 16 of the
// camera-server protocol on the server's Canon cameras
// (kvx::CanonGroupServerSide::Cameras) and writes each reply into its link's
// return parameters. Every handler empties them first; a camera number
// outside the list answers KVX_INDEX_OUT_OF_RANGE, a place without a Canon
// camera KVX_NULL_CAMERA.
#ifndef kvxCanonServerSide_h
#define kvxCanonServerSide_h

#include "kvxObject.h"

namespace kvx
{
class CanonCamera;
class InterfaceToCameraServer;

class CanonServerSide : public Object
{
public:
  kvxTypeMacro(CanonServerSide, Object);
  kvxNewMacro(CanonServerSide);

  // Pause after each picture, so the client reads a finished file.
  static constexpr int64_t PictureSettle = 500;

  void SetLink(InterfaceToCameraServer *link) { m_Link = link; }
  InterfaceToCameraServer *GetLink() const { return m_Link; }

  int ReleaseCamera(int camera);
  int TakePicture(int camera, int desired16bit, int resolutionRange, int imageCount);
  int IncreaseShutterSpeed(int camera);
  int DecreaseShutterSpeed(int camera);
  int IncreaseAperature(int camera);
  int DecreaseAperature(int camera);
  int SetShutterTime(int camera, float seconds);
  int GetShutterTime(int camera);
  int SetISOSpeed(int camera, int iso);
  int GetISOSpeed(int camera);
  int IncreaseISOSpeed(int camera);
  int DecreaseISOSpeed(int camera);

protected:
  CanonServerSide() = default;
  ~CanonServerSide() override = default;

  // The Canon camera of that number; null with `error` set otherwise.
  CanonCamera *Camera(int camera, int &error);
  void Reply(char const *text);

  InterfaceToCameraServer *m_Link = nullptr; // not counted

private:
  kvxNoCopyMacro(CanonServerSide);
};
} // namespace kvx

#endif
