// kvx::platform::GLDesktopWindow is a window on the desktop with its own
// OpenGL context: GLFW over GLX, a compatibility context (or a 3.3 core one)
// with the pixel-format request as framebuffer hints. Its closing, resizing,
// repainting and mouse moves and buttons are queued as messages, taken after the window system was
// polled, so that the owner may destroy the window in answer (GLFW forbids
// that inside its callbacks). Built without GLFW, Create always fails.
//
//   std::string error;
//   auto w = kvx::platform::GLDesktopWindow::Create(placement, 640, 480, request, error);
//   if (w && w->MakeCurrent()) { /* draw */ w->SwapBuffers(); auto m = w->TakeMessages(); }
#ifndef kvxGLDesktopWindow_h
#define kvxGLDesktopWindow_h

#include "kvxGLWindowSurface.h"

#include <memory>
#include <string>
#include <vector>

struct GLFWwindow;
struct GLFWcursor;

namespace kvx
{
namespace platform
{
class GLDesktopWindow
{
public:
  // Whether the build found GLFW.
  static bool Built();
  // The window with its context and its format described, or null with
  // `error` when there is no desktop (DISPLAY unset, no X server) or no
  // format fits. On return no context of this window system is current.
  static std::unique_ptr<GLDesktopWindow> Create(WindowPlacement const &placement, int width,
                                                 int height, PixelFormatRequest const &request,
                                                 std::string &error);
  ~GLDesktopWindow();
  GLDesktopWindow(GLDesktopWindow const &) = delete;
  GLDesktopWindow &operator=(GLDesktopWindow const &) = delete;

  bool MakeCurrent();
  bool IsCurrent() const;
  // Whether a desktop window's context is current on this thread.
  static bool AnyCurrent();
  static void ReleaseCurrent();
  // Lets go of the desktop context current on this thread for a while and
  // makes it current again at the end, unless another one was taken up.
  class CurrentKept
  {
  public:
    CurrentKept();
    ~CurrentKept();
    CurrentKept(CurrentKept const &) = delete;
    CurrentKept &operator=(CurrentKept const &) = delete;

  private:
    GLFWwindow *m_Window = nullptr;
  };
  void SwapBuffers();
  void Resize(int width, int height);
  void Move(int x, int y);
  void SetTitle(std::string const &title);
  void Show();
  void SetCursorVisible(bool visible);
  // Client (x, y), top-left origin, to the screen, and the pointer moved
  // there; false when the window system refuses.
  bool MoveCursor(int x, int y);
  void SetCursorShape(PointerShape shape);
  // The window's X11 window.
  unsigned long GetNativeWindow() const;
  std::vector<WindowMessage> TakeMessages();

  // GLFW's window.
  GLFWwindow *GetHandle() const { return m_Window; }
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  PixelFormatDescription const &GetFormat() const { return m_Format; }
  // The primary monitor's work area; false without a desktop.
  static bool WorkArea(int &x, int &y, int &width, int &height);

private:
  GLDesktopWindow() = default;
  static void OnClose(GLFWwindow *window);
  static void OnSize(GLFWwindow *window, int width, int height);
  static void OnRefresh(GLFWwindow *window);
  static void OnCursor(GLFWwindow *window, double x, double y);
  static void OnButton(GLFWwindow *window, int button, int action, int mods);

  GLFWwindow *m_Window = nullptr;
  int m_Width = 0;
  int m_Height = 0;
  PixelFormatDescription m_Format;
  std::vector<WindowMessage> m_Messages;
  // The standard cursor shown, made on first use, destroyed with the window.
  GLFWcursor *m_Cursor = nullptr;
};
} // namespace platform
} // namespace kvx

#endif
