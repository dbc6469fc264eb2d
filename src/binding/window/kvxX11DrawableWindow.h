// kvx::X11DrawableWindow is the Java canvas as the displays' window: the X11
// drawable that the AWT native interface gives for the canvas, reached over
// a connection of its own to the X server of $DISPLAY. Whatever is drawn or
// presented goes into a BGRA surface the size of the drawable, which is put
// on the drawable with XPutImage. Open gives null when there is no X
// display, or the handle names no window of it (the headless handle 1).
//
//   auto w = kvx::X11DrawableWindow::Open(handle);
//   if (!w) { headless }  else display->Initialize(w.get());
#ifndef kvxX11DrawableWindow_h
#define kvxX11DrawableWindow_h

#include "kvxPlatformWindow.h"

#include <cstdint>
#include <memory>

namespace kvx
{
class X11DrawableWindow : public platform::Window
{
public:
  static std::unique_ptr<X11DrawableWindow> Open(uint64_t drawable);
  ~X11DrawableWindow() override;

  platform::Rect GetClientRect() const override;
  platform::Rect GetWindowRect() const override { return this->GetClientRect(); }
  platform::Rect GetFrame() const override { return platform::Rect{}; }
  platform::Framebuffer *GetSurface() override;
  bool ReleaseSurface() override;
  int Present(platform::Framebuffer const &picture) override;

  uint64_t GetDrawable() const { return m_Drawable; }
  // While held, what is drawn and presented stays in the surface; the
  // release puts it on the drawable once (a paint of many lines and texts
  // is one XPutImage, not one a line).
  void HoldUpdates();
  void ReleaseUpdates();

private:
  struct Connection;
  X11DrawableWindow(std::unique_ptr<Connection> connection, uint64_t drawable);
  // Puts the surface on the drawable; false when the server refused it.
  bool Put();
  void FitSurface();

  std::unique_ptr<Connection> m_Connection;
  uint64_t m_Drawable = 0;
  platform::Framebuffer m_Surface;
  bool m_Held = false;
  bool m_Dirty = false;
};
} // namespace kvx

#endif
