// Stands in for a window's device context, pixel format and WGL context:
// by default an EGL pbuffer of the window's size on Mesa's surfaceless
// platform with a desktop OpenGL compatibility-profile context (the callers
// draw with OpenGL 1.1). The pixel-format request maps onto an EGL config:
// colour, alpha and depth bits; stereo is never available; a software
// renderer counts as a "generic" format. Palettes are not needed.
//
// A request to draw to a window makes a window on the desktop instead
// (GLDesktopWindow: GLFW over GLX, the same request as framebuffer hints).
// Callers ask for one only when KVX_WINDOW is "desktop" (DesktopRequested),
// so that tests stay headless wherever they run. Closing, resizing and
// repainting such a window arrive as messages (TakeMessages).
//
//   kvx::platform::GLWindowSurface s;
//   kvx::platform::PixelFormatRequest want; want.DepthBits = 32;
//   if (s.Create(300, 300, want) && s.CreateContext() && s.MakeCurrent()) { /* draw */
//   s.SwapBuffers(); }
#ifndef kvxGLWindowSurface_h
#define kvxGLWindowSurface_h

#include <memory>
#include <string>
#include <vector>

namespace kvx
{
namespace platform
{
struct PixelFormatRequest
{
  int ColorBits = 32;
  int AlphaBits = 0;
  int DepthBits = 32;
  bool DoubleBuffer = true;
  bool Stereo = false;
  // A 3.3 core-profile context instead of the compatibility one (the
  // Direct3D stand-in draws with shaders).
  bool CoreProfile = false;
  // A window on the desktop rather than a pbuffer.
  bool DrawToWindow = false;
};

// Where and how a window on the desktop opens.
struct WindowPlacement
{
  int X = 0;
  int Y = 0;
  bool Borders = true;
  // Hidden windows are shown by Show().
  bool Visible = true;
  std::string Title;
  // The X11 window to open inside (0: none), the position then relative to
  // it; the window stays the owner's.
  unsigned long Parent = 0;
};

// The standard pointer shapes a window on the desktop can show.
enum class PointerShape
{
  Arrow,
  ResizeNESW,
  ResizeNWSE,
  ResizeNS,
  ResizeEW,
  ResizeAll,
  Hand
};

// What the window system told a window on the desktop.
struct WindowMessage
{
  enum Kind
  {
    Close,
    Size,
    Paint,
    // Mouse messages, in the order they arrived.
    MouseMove,
    MouseButtonDown,
    MouseButtonUp
  };
  enum MouseButton
  {
    Left,
    Right,
    Middle,
    OtherButton
  };
  Kind What = Paint;
  // The new size of the drawing area, for Size.
  int Width = 0;
  int Height = 0;
  // For the button messages.
  MouseButton Button = Left;

  bool IsMouse() const
  {
    return What == MouseMove || What == MouseButtonDown || What == MouseButtonUp;
  }
};

class GLDesktopWindow;

// What the obtained format offers (the descriptor of the chosen format).
struct PixelFormatDescription
{
  int ColorBits = 0;
  int RedBits = 0, GreenBits = 0, BlueBits = 0, AlphaBits = 0;
  int DepthBits = 0;
  int StencilBits = 0;
  bool DoubleBuffer = false;
  bool Stereo = false;
  bool SupportOpenGL = false;
  bool Generic = false;
};

class GLWindowSurface
{
public:
  // Whether KVX_WINDOW asks for windows on the desktop ("desktop"); anything
  // else, or nothing, keeps every window headless.
  static bool DesktopRequested();
  // Whether the current context's renderer is a software one ("generic").
  static bool CurrentRendererIsGeneric();

  GLWindowSurface();
  ~GLWindowSurface();
  GLWindowSurface(GLWindowSurface const &) = delete;
  GLWindowSurface &operator=(GLWindowSurface const &) = delete;

  // Chooses a config for the request and makes the pbuffer (or, drawing to
  // a window, the window at the placement); false (with GetError) when no
  // config fits, EGL fails or there is no desktop. No context yet.
  bool Create(int width, int height, PixelFormatRequest const &request);
  // The placement of the next window made; a window on the desktop takes
  // the title and position at once.
  void SetPlacement(WindowPlacement const &placement);
  bool IsOnScreen() const { return m_Desktop != nullptr; }
  // The window on the desktop, null for a pbuffer.
  GLDesktopWindow *GetDesktopWindow() const { return m_Desktop.get(); }
  void SetTitle(std::string const &title);
  void Move(int x, int y);
  void Show();
  void SetCursorVisible(bool visible);
  // Moves the pointer to (x, y) of the window's drawing area, top-left
  // origin; false for a pbuffer, which has no pointer.
  bool MoveCursor(int x, int y);
  // The pointer's shape over the window; nothing for a pbuffer.
  void SetCursorShape(PointerShape shape);
  // The X11 window of a window on the desktop, 0 for a pbuffer.
  unsigned long GetNativeWindow() const;
  // Polls the window system: what it sent this window since the last call,
  // oldest first. A pbuffer only gets what was posted to it.
  std::vector<WindowMessage> TakeMessages();
  void PostMessage(WindowMessage const &message) { m_Messages.push_back(message); }
  // The context of the surface ("wglCreateContext"); false on failure.
  bool CreateContext();
  void DeleteContext();
  bool HasSurface() const { return m_Surface != nullptr || m_Desktop != nullptr; }
  bool HasContext() const { return m_Context != nullptr; }
  bool IsCurrent() const;
  // Whether any context is current on this thread.
  static bool AnyCurrent();
  bool MakeCurrent();
  static void ReleaseCurrent();
  // A pbuffer has no front buffer to show: the frame is finished instead.
  void SwapBuffers();
  // A new pbuffer of the same format (the context stays and is made
  // current on it again when it was), or the window's new size.
  bool Resize(int width, int height);
  void Destroy();

  PixelFormatDescription const &GetFormat() const { return m_Format; }
  int GetWidth() const;
  int GetHeight() const;
  std::string const &GetError() const { return m_Error; }

private:
  void *m_Display = nullptr;
  void *m_Config = nullptr;
  void *m_Surface = nullptr;
  void *m_Context = nullptr;
  int m_Width = 0;
  int m_Height = 0;
  PixelFormatDescription m_Format;
  bool m_CoreProfile = false;
  std::string m_Error;
  WindowPlacement m_Placement;
  std::unique_ptr<GLDesktopWindow> m_Desktop;
  std::vector<WindowMessage> m_Messages;
};
} // namespace platform
} // namespace kvx

#endif
