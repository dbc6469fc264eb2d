#include "kvxCameraSdk.h"
#include "kvxCameraSdkChoice.h"

#include <atomic>

namespace kvx
{
namespace camerasdk
{
namespace
{
std::atomic<CameraSdk *> g_Installed{nullptr};

// The setting "CameraSdk" picks real cameras (gphoto2) or the simulator;
// without a camera the process talks to an empty simulator and the camera
// code finds no camera and says so. The chosen one is never destroyed:
// camera objects released at exit may still call it.
CameraSdk &DefaultSdk()
{
  return ChosenCameraSdk();
}
} // namespace

CameraSdk &GetCameraSdk()
{
  CameraSdk *sdk = g_Installed.load(std::memory_order_acquire);
  return sdk ? *sdk : DefaultSdk();
}

void SetCameraSdk(CameraSdk *sdk)
{
  g_Installed.store(sdk, std::memory_order_release);
}
} // namespace camerasdk
} // namespace kvx
