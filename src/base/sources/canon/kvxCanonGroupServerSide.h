// kvx::CanonGroupServerSide is the camera server's Canon camera group, made by
// command 17 of the camera-server protocol. Its cameras are the process-wide
// list Cameras, whose index is the camera number in the commands.
#ifndef kvxCanonGroupServerSide_h
#define kvxCanonGroupServerSide_h

#include "kvxCanonCameraGroup.h"

namespace kvx
{
class InterfaceToCameraServer;

class CanonGroupServerSide : public CanonCameraGroup
{
public:
  kvxTypeMacro(CanonGroupServerSide, CanonCameraGroup);
  kvxNewMacro(CanonGroupServerSide);

  // Fills Cameras with `count` places and connects a Canon camera in each.
  int Initialize(int const count);
  using CanonCameraGroup::Initialize;

  static int NumCameras;
  static DataArrayOfObjects<Camera> *Cameras;
  static InterfaceToCameraServer *GroupSer; // not counted

protected:
  CanonGroupServerSide() = default;
  ~CanonGroupServerSide() override;

private:
  kvxNoCopyMacro(CanonGroupServerSide);
};
} // namespace kvx

#endif
