// kvx::platform::Window stands in for the front end's HWND: the window a
// display draws into. It gives the client and window rectangles in
// virtual-desktop pixels, the frame around a client area, a surface (what
// is on the window: lines and texts are drawn straight onto it) and
// Present, which puts a whole picture on the window at (0, 0).
// A null surface stands for a window without a device context.
// Implementations: kvx::platform::MemoryWindow (tests) and
// kvx::platform::GlfwWindow (a borderless window on the screen).
//
//   if (kvx::platform::Framebuffer *s = window->GetSurface()) { s->DrawLine(...);
//     window->ReleaseSurface(); }
//   window->Present(bitmap);
#ifndef kvxPlatformWindow_h
#define kvxPlatformWindow_h

#include "kvxFramebuffer.h"
#include "kvxPlatformRect.h"

namespace kvx
{
namespace platform
{
class Window
{
public:
  virtual ~Window() = default;

  virtual Rect GetClientRect() const = 0;
  virtual Rect GetWindowRect() const = 0;
  // The frame that surrounds a client area of this window's style: the
  // thickness on each side (left, top, right, bottom).
  virtual Rect GetFrame() const = 0;
  // The client rectangle grown by the frame, as AdjustWindowRect does.
  Rect AdjustWindowRect(Rect const &client) const
  {
    Rect const f = GetFrame();
    return Rect{client.left - f.left, client.top - f.top, client.right + f.right,
                client.bottom + f.bottom};
  }

  // What is on the window, sized as the client area; null when the window
  // has no surface to draw on.
  virtual Framebuffer *GetSurface() = 0;
  // Shows what was drawn on the surface; false when the surface cannot be
  // given back.
  virtual bool ReleaseSurface() = 0;
  // Puts `picture` on the window with its top-left at the client's; 0 or 1.
  virtual int Present(Framebuffer const &picture) = 0;

protected:
  Window() = default;
  Window(Window const &) = delete;
  Window &operator=(Window const &) = delete;
};
} // namespace platform
} // namespace kvx

#endif
