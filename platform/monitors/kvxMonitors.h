// kvx::platform::Monitors stands in for the monitor enumeration of the
// Windows desktop (EnumDisplayMonitors, GetMonitorInfo, the adapters'
// device keys and the virtual-screen metrics). Each monitor has a
// rectangle of the virtual desktop (right and bottom exclusive), a name and
// the device key of the graphics card that drives it.
//  - A test's list, when one is set, is the desktop; an entry can be marked
//    as failing its info.
//  - Otherwise, when GLFW initialises (a display is present), GLFW's monitor
//    list: position and current video mode; the key is "GLFW\" + the
//    monitor's name, so all of them count as one graphics card.
//  - Otherwise the setting "DesktopMonitors": five tokens a monitor, left
//    top right bottom devicekey ("DesktopMonitors = 0 0 1920 1080 GPU\\0").
// The count and the virtual desktop come from the same list.
//
//   kvx::platform::Monitors::SetTestList({{{0, 0, 1280, 1024}, "m1", "PCI\\card\\0000"}});
//   for (auto const &m : kvx::platform::Monitors::List()) ...
#ifndef kvxMonitors_h
#define kvxMonitors_h

#include "kvxPlatformRect.h"

#include <string>
#include <vector>

namespace kvx
{
namespace platform
{
struct MonitorInfo
{
  Rect rect;
  std::string name;
  std::string deviceKey;
  // A test entry whose GetMonitorInfo fails.
  bool infoFails = false;
};

class Monitors
{
public:
  // Where the list comes from.
  enum class Source
  {
    Test,
    Glfw,
    Setting
  };

  static std::vector<MonitorInfo> List();
  static Source GetSource();
  static int Count();
  // The bounding box of every monitor; empty without monitors.
  static Rect VirtualDesktop();

  // Tests: this list stands for the desktop until cleared.
  static void SetTestList(std::vector<MonitorInfo> const &monitors);
  static void ClearTestList();

private:
  Monitors() = delete;
};
} // namespace platform
} // namespace kvx

#endif
