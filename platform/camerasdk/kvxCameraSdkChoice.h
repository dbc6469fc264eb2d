// Chooses the camera SDK implementation that serves the process when no test
// installed one (kvx::camerasdk::GetCameraSdk): the gphoto2 implementation
// for real cameras or the simulator. The setting "CameraSdk" decides:
//   CameraSdk = gphoto2     always the cameras on USB (through libgphoto2)
//   CameraSdk = simulator   never a real camera
//   CameraSdk = auto        (default) gphoto2 when a camera is connected at
//                           the first use, else the simulator
// The choice is made once per process and written to the log.
#ifndef kvxCameraSdkChoice_h
#define kvxCameraSdkChoice_h

#include "kvxCameraSdk.h"

#include <functional>
#include <string>

namespace kvx
{
namespace camerasdk
{
enum class CameraSdkKind
{
  Simulator,
  Gphoto2
};

// The kind for a value of the setting; `countCameras` is asked only in auto
// mode. `why` says what decided, for the log.
CameraSdkKind ChooseCameraSdkKind(std::string const &setting,
                                  std::function<int()> const &countCameras, std::string &why);

// The implementation chosen by the setting, made at the first call.
CameraSdk &ChosenCameraSdk();
} // namespace camerasdk
} // namespace kvx

#endif
