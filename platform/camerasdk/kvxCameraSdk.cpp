#include "kvxCameraSdk.h"
#include "kvxCameraSdkSimulator.h"

#include <atomic>

namespace kvx
{
namespace camerasdk
{
namespace
{
std::atomic<CameraSdk *> g_Installed{nullptr};

// Without a camera library the process talks to an empty simulator: the
// camera code then finds no camera and says so.
// Never destroyed: camera objects released at exit may still call it.
CameraSdk &DefaultSdk()
{
  static Simulator *simulator = new Simulator;
  return *simulator;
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
