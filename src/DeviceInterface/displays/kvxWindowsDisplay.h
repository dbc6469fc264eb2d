// kvx::WindowsDisplay is the base of the displays that draw into a window of
// the desktop (the GDI display and those built on it): it holds the window
// the front end gives it and turns the desktop's monitors into the display's
// monitor layout, joining the monitors of one graphics card into one cluster
// monitor when the display asks for that, in virtual-desktop coordinates or
// clipped to the window and measured from its top-left corner.
//
//   display->SetWindowHandle(window);
//   display->SetMonitorCoordinates();   // layout and drawing-area size
#ifndef kvxWindowsDisplay_h
#define kvxWindowsDisplay_h

#include "kvxDisplay.h"
#include "kvxPlatformWindow.h"

#include <string>

namespace kvx
{
namespace platform
{
struct MonitorInfo;
}

// The window a display draws into; owned by the front end.
using WindowHandle = platform::Window *;

class WindowsDisplay : public Display
{
  kvxTypeMacro(WindowsDisplay, Display);
  kvxNoCopyMacro(WindowsDisplay);

public:
  void SetWindowHandle(WindowHandle const &window) { m_WindowHandle = window; }
  WindowHandle GetWindowHandle() const { return m_WindowHandle; }

  // The layout from the desktop's monitors, clipped to the window unless
  // its client area covers the whole virtual desktop; sets the drawing area.
  void SetMonitorCoordinates();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  WindowsDisplay();
  ~WindowsDisplay() override;

  // Null area: the monitors in virtual-desktop coordinates; otherwise those
  // meeting the area, clipped and measured from its top-left corner.
  void SetMonitorCoordinates(platform::Rect *area);
  // 0 when the window's client area covers the whole virtual desktop (the
  // area is then the client rectangle at 0, 0), 1 otherwise (the area is
  // the client area in virtual-desktop pixels). 1 without a window too.
  int GetDrawAreaVirtualCoordinates(platform::Rect &area);
  void AdjustDrawAreaToVirtualCoordinates(platform::Rect &area, platform::Rect const &windowRect,
                                          int const &style, int const &hasMenu);
  // Writes the graphics devices and their modes to the log.
  void GetAllMonitorInfo();
  void GetDisplaySettings(platform::MonitorInfo const &device);
  // One monitor of the enumeration; false ends it.
  static bool EnumerateEachMonitor(platform::MonitorInfo const &monitor,
                                   platform::Rect const &monitorRect, WindowsDisplay *display);

  WindowHandle m_WindowHandle = nullptr;

private:
  struct TemporaryClusterMonitor
  {
    std::string deviceKey;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
  };
  using TemporaryClusterMonitorStack = Stack<TemporaryClusterMonitor>;

  void TemporaryAddClusterMonitor(int const &left, int const &top, int const &right,
                                  int const &bottom, std::string deviceKey);
  void ProcessEnumeratedMonitors();

  TemporaryClusterMonitorStack *m_TemporaryClusterMonitors = nullptr;
};
} // namespace kvx

#endif
