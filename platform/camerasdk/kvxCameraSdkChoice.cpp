#include "kvxCameraSdkChoice.h"

#include "kvxCameraSdkGphoto2.h"
#include "kvxCameraSdkSimulator.h"
#include "kvxClassInitializer.h"
#include "kvxSetGet.h"

#include <cctype>

namespace kvx
{
namespace camerasdk
{
namespace
{
// How long the first look for a connected camera may take.
constexpr int64_t ProbeTimeoutMs = 10000;

std::string Lower(std::string text)
{
  for (char &c : text)
  {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}
} // namespace

CameraSdkKind ChooseCameraSdkKind(std::string const &setting,
                                  std::function<int()> const &countCameras, std::string &why)
{
  std::string const value = Lower(setting);
  if (value == "gphoto2")
  {
    why = "setting CameraSdk = gphoto2";
    return CameraSdkKind::Gphoto2;
  }
  if (value == "simulator")
  {
    why = "setting CameraSdk = simulator";
    return CameraSdkKind::Simulator;
  }
  std::string const prefix =
      value.empty() || value == "auto" ? "" : "unknown CameraSdk value \"" + setting + "\", ";
  int const n = countCameras ? countCameras() : 0;
  if (n > 0)
  {
    why = prefix + std::to_string(n) + " camera(s) connected";
    return CameraSdkKind::Gphoto2;
  }
  why = prefix + "no camera connected";
  return CameraSdkKind::Simulator;
}

CameraSdk &ChosenCameraSdk()
{
  static CameraSdk *const chosen = []() -> CameraSdk *
  {
    std::string setting;
    ClassInitializer::Get("CameraSdk", setting, "auto");
    std::string why;
    CameraSdkKind const kind = ChooseCameraSdkKind(
        setting, [] { return static_cast<int>(Gphoto2Sdk::DetectCameras(ProbeTimeoutMs).size()); },
        why);
    if (kind == CameraSdkKind::Gphoto2)
    {
      kvxMessageMacro(<< "Camera SDK: gphoto2 (" << why << ")");
      // Lives as long as the process: the SDK thread may use it until exit.
      return new Gphoto2Sdk;
    }
    kvxMessageMacro(<< "Camera SDK: simulator (" << why
                    << "; set CameraSdk = gphoto2 to use cameras plugged in later)");
    return new Simulator;
  }();
  return *chosen;
}
} // namespace camerasdk
} // namespace kvx
