// kvx::KVXGDIApplication is the application object the Java front end
// creates: it lets calibration control choose the display, binds it to the
// Java canvas (an X11 drawable, or off-screen when there is no X display or
// the handle names no window: the headless handle 1), paints the display
// and the control-point overlay, swaps between a local and a network
// display, passes network addresses on and starts the movie player.
//
//   kvx::KVXGDIApplication app;
//   if (app.Initialize(handle) == 0) { app.SetMode(CalibrateSystem); app.Update(); app.Paint(); }
#ifndef kvxKVXGDIApplication_h
#define kvxKVXGDIApplication_h

#include "kvxKVXApplication.h"

#include <memory>
#include <string>
#include <vector>

namespace kvx
{
namespace platform
{
class Window;
} // namespace platform

// The kinds of ReInitialize.
enum KVXDisplayType
{
  NetworkDisplayType = 0,
  WindowsGDIDisplayType = 1
};

class KVXGDIApplication : public KVXApplication
{
public:
  KVXGDIApplication();
  ~KVXGDIApplication() override;

  // 1 for a null handle; 0 at once when already initialised.
  int Initialize(WindowHandle const &window) override;
  void Release() override;
  void Paint() override;
  // Starts the player with the texts as its arguments (never through a
  // shell): 0 once started, 1 when the player file is missing or cannot be
  // started.
  int LaunchMoviePlayer(std::wstring player, std::wstring a, std::wstring b,
                        std::wstring c) override;

  virtual char const *GetClassName() const { return "KVXGDIApplication"; }
  // Kind 0 a network display, 1 a local one; the new display replaces the
  // old only when it initialises. 1 for another kind.
  virtual int ReInitialize(int const &kind);
  // 1 unless the display is a network display.
  virtual int SetNetworkAddresses(std::wstring *addresses);

  WindowsGDIDisplay *GetWindowsGDIDisplay() const { return m_Display; }
  // Blocks until the show-GUI signal is posted (or a quit); 0.
  int WaitForShowGUISignal();
  // Wakes one waiter of WaitForShowGUISignal (or the next one to wait).
  static void PostShowGUISignal();
  static void PostQuit();

  bool IsInitialized() const { return m_Initialized; }
  // What the display draws on: the canvas, or the off-screen window.
  platform::Window *GetWindow() const { return m_Window.get(); }
  // The arguments the player is given after its own name.
  std::vector<std::string> MoviePlayerArguments(std::wstring const &a, std::wstring const &c) const;

private:
  void ReleaseDisplay(WindowsGDIDisplay *&display);
  int InitializeDisplay(WindowsGDIDisplay *display);
  void DrawControlPointOverlay();

  bool m_Initialized = false;
  int m_NetworkScreenType = 0;
  std::unique_ptr<platform::Window> m_Window;
};
} // namespace kvx

#endif
