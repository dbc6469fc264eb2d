#include "kvxVideoCaptureChoice.h"

#include "kvxClassInitializer.h"
#include "kvxFakeVideoCapture.h"
#include "kvxSetGet.h"
#include "kvxVideoCaptureV4L2System.h"

#include <atomic>
#include <cctype>

namespace kvx
{
namespace videocapture
{
namespace
{
std::atomic<CaptureSystem *> g_Installed{nullptr};
// The kind last written to the log (-1: none yet).
std::atomic<int> g_LoggedKind{-1};

std::string Lower(std::string text)
{
  for (char &c : text)
  {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}
} // namespace

VideoCaptureKind ChooseVideoCaptureKind(std::string const &setting, std::string &why)
{
  std::string const value = Lower(setting);
  if (value == "v4l2")
  {
    why = "setting VideoCapture = v4l2";
    return VideoCaptureKind::V4L2;
  }
  if (value == "fake")
  {
    why = "setting VideoCapture = fake";
    return VideoCaptureKind::Fake;
  }
  if (value.empty() || value == "auto")
  {
    why = "VideoCapture = auto";
    return VideoCaptureKind::V4L2;
  }
  why = "unknown VideoCapture value \"" + setting + "\", as auto";
  return VideoCaptureKind::V4L2;
}

CaptureSystem &DefaultCaptureSystem()
{
  std::string setting;
  ClassInitializer::Get("VideoCapture", setting, "auto");
  std::string why;
  VideoCaptureKind const kind = ChooseVideoCaptureKind(setting, why);
  int const code = static_cast<int>(kind);
  if (g_LoggedKind.exchange(code) != code)
  {
    kvxMessageMacro(<< "Video capture: "
                    << (kind == VideoCaptureKind::V4L2 ? "v4l2 (/dev/video*)" : "fake (no devices)")
                    << " (" << why << ")");
  }
  // Both live as long as the process: a streaming thread may use them until exit.
  if (kind == VideoCaptureKind::Fake)
  {
    static FakeCaptureSystem *const fake = new FakeCaptureSystem;
    return *fake;
  }
  static v4l2::V4L2CaptureSystem *const devices = new v4l2::V4L2CaptureSystem;
  return *devices;
}

CaptureSystem &GetCaptureSystem()
{
  CaptureSystem *system = g_Installed.load(std::memory_order_acquire);
  return system ? *system : DefaultCaptureSystem();
}

void SetCaptureSystem(CaptureSystem *system)
{
  g_Installed.store(system, std::memory_order_release);
}
} // namespace videocapture
} // namespace kvx
