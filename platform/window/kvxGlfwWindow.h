// kvx::platform::GlfwWindow is a borderless window on the screen (GLFW with
// an OpenGL context) whose surface is drawn as one texture over the whole
// client area each time it changes. Needs a display; Create fails without.
//
//   auto w = kvx::platform::GlfwWindow::Create({0, 0, 1920, 1080});
//   if (w) { w->Present(bitmap); w->ReadBack(picture); }
#ifndef kvxGlfwWindow_h
#define kvxGlfwWindow_h

#include "kvxPlatformWindow.h"

#include <memory>

struct GLFWwindow;

namespace kvx
{
namespace platform
{
class GlfwWindow : public Window
{
public:
  // A window covering `client` of the virtual desktop, or null (logged to
  // stderr by GLFW's own error) when there is no display.
  static std::unique_ptr<GlfwWindow> Create(Rect const &client);
  ~GlfwWindow() override;
  // Lets go of the window system (every GLFW window must be gone first).
  static void TerminateWindowSystem();

  Rect GetClientRect() const override;
  Rect GetWindowRect() const override;
  Rect GetFrame() const override;
  Framebuffer *GetSurface() override { return &m_Surface; }
  bool ReleaseSurface() override;
  int Present(Framebuffer const &picture) override;

  // What the window shows, read back from its drawing buffer after a
  // redraw; 0, or 1 when the context cannot be read.
  int ReadBack(Framebuffer &picture);

private:
  explicit GlfwWindow(GLFWwindow *window, Rect const &client);
  void Draw();

  GLFWwindow *m_Window = nullptr;
  Rect m_Client;
  Framebuffer m_Surface;
  unsigned m_Texture = 0;
};
} // namespace platform
} // namespace kvx

#endif
