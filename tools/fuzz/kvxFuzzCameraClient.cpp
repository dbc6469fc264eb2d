// Fuzz target: the camera-server client's camera (kvx::CanonCameraThroughServer)
// reading the server's replies: shutter time, ISO speed and the picture reply
// (whose picture file it then reads), one reply per input line, in an order
// the first byte chooses.
// Links: kvxSources kvxPlatformCameraSdk
#include "kvxCameraSdkSimulator.h"
#include "kvxCanonCameraThroughServer.h"
#include "kvxCanonCommunicationsEDSDK2.h"
#include "kvxFuzzReplyingLink.h"
#include "kvxFuzzSupport.h"
#include "kvxSmartPointer.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  // No camera on USB is looked for: the client's cameras never reach one.
  static kvx::camerasdk::Simulator *sdk = []
  {
    auto *simulator = new kvx::camerasdk::Simulator;
    kvx::camerasdk::SetCameraSdk(simulator);
    return simulator;
  }();
  (void)sdk;
  kvx::fuzz::Split const input = kvx::fuzz::SplitSelector(data, size);
  auto link = kvx::MakeNew<kvx::fuzz::ReplyingLink>();
  link->SetReplies(input.Rest);
  auto camera = kvx::MakeNew<kvx::CanonCameraThroughServer>();
  camera->SetRemoteCameraInUse(true);
  camera->Initialize();
  camera->SetServer(link.Get());
  camera->SetImageCount(static_cast<int>(input.Selector % 4));
  for (unsigned step = 0; step < 6; ++step)
  {
    switch ((input.Selector + step) % 6)
    {
    case 0:
      camera->GetShutterTime();
      break;
    case 1:
      camera->GetISOSpeed();
      break;
    case 2:
      camera->Update();
      break;
    case 3:
      camera->IncreaseShutterSpeed();
      break;
    case 4:
      camera->SetShutterTime(0.01f);
      break;
    default:
      camera->SetISOSpeed(400);
      break;
    }
  }
  // No goodbye to the server that never was.
  link->SetServerClosed();
  return 0;
}
