// Records, on the command thread and before the picture's download, where the
// camera's picture will be downloaded (the camera's file name as a plain name
// in the temporary directory), so that the download's completion can find it.
// The directory item is not owned: the download command queued after it owns
// it.
#ifndef kvxCanonSetFileNameCommand_h
#define kvxCanonSetFileNameCommand_h

#include "kvxCameraSdk.h"
#include "kvxCanonCommandQueue.h"

namespace kvx
{
class CanonCameraController;

class CanonSetFileNameCommand : public canon::Command
{
public:
  CanonSetFileNameCommand(canon::CameraModel *model, camerasdk::Ref item,
                          CanonCameraController *controller)
      : canon::Command(model), m_Item(item), m_Controller(controller)
  {
  }
  ~CanonSetFileNameCommand() override = default;
  bool perform() override;

private:
  camerasdk::Ref m_Item;               // not owned
  CanonCameraController *m_Controller; // not owned
};
} // namespace kvx

#endif
