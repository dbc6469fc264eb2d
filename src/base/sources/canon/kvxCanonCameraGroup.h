// kvx::CanonCameraGroup is the camera group of several Canon cameras used
// together. The camera SDK must be served by one thread of the process, so
// Initialize makes one Canon camera per slot of the group's camera list and
// one SDK communications object per camera, hands their array to the
// process's message processor, starts its thread (once: a later Initialize
// reuses the running thread) and then connects every camera, each expecting
// the group's number of cameras.
//
//   group->SetCameras(slots);        // n slots, e.g. holding null cameras
//   if (int err = group->Initialize()) return err;   // 184: fewer connected
//   group->Update();                 // tmp00.jpg, tmp1-00.jpg, ...
#ifndef kvxCanonCameraGroup_h
#define kvxCanonCameraGroup_h

#include "kvxCameraGroup.h"

namespace kvx
{
class CanonCameraGroup : public CameraGroup
{
public:
  kvxTypeMacro(CanonCameraGroup, CameraGroup);
  kvxNewMacro(CanonCameraGroup);

  int Initialize() override;

protected:
  CanonCameraGroup() = default;
  ~CanonCameraGroup() override = default;

private:
  kvxNoCopyMacro(CanonCameraGroup);
};
} // namespace kvx

#endif
