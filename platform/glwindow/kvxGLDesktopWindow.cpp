#include "kvxGLDesktopWindow.h"

#include <cstdlib>

#ifdef KVX_HAVE_GLFW
#define GL_GLEXT_PROTOTYPES 1
#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#include <GL/glext.h>
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>
// GLFW's X11 access (glfw3native.h would also want the Xrandr headers).
extern "C" Display *glfwGetX11Display(void);
extern "C" Window glfwGetX11Window(GLFWwindow *window);
#endif

namespace kvx
{
namespace platform
{
#ifdef KVX_HAVE_GLFW
namespace
{
std::string LastGlfwError(std::string const &what)
{
  char const *description = nullptr;
  glfwGetError(&description);
  return what + (description ? std::string(": ") + description : std::string());
}

GLint AttachmentBits(GLenum attachment, GLenum name)
{
  GLint bits = 0;
  glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, name, &bits);
  return bits;
}

// What the current context's default framebuffer offers.
PixelFormatDescription DescribeCurrent(bool core)
{
  PixelFormatDescription f;
  GLboolean stereo = GL_FALSE;
  GLboolean doubleBuffer = GL_FALSE;
  glGetBooleanv(GL_STEREO, &stereo);
  glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffer);
  if (core)
  {
    // The colour sizes of the core profile are those of the buffer drawn.
    GLenum const colour = doubleBuffer ? GL_BACK_LEFT : GL_FRONT_LEFT;
    f.RedBits = AttachmentBits(colour, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE);
    f.GreenBits = AttachmentBits(colour, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE);
    f.BlueBits = AttachmentBits(colour, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE);
    f.AlphaBits = AttachmentBits(colour, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE);
    f.DepthBits = AttachmentBits(GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE);
    f.StencilBits = AttachmentBits(GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE);
  }
  else
  {
    glGetIntegerv(GL_RED_BITS, &f.RedBits);
    glGetIntegerv(GL_GREEN_BITS, &f.GreenBits);
    glGetIntegerv(GL_BLUE_BITS, &f.BlueBits);
    glGetIntegerv(GL_ALPHA_BITS, &f.AlphaBits);
    glGetIntegerv(GL_DEPTH_BITS, &f.DepthBits);
    glGetIntegerv(GL_STENCIL_BITS, &f.StencilBits);
  }
  f.ColorBits = f.RedBits + f.GreenBits + f.BlueBits;
  f.DoubleBuffer = doubleBuffer == GL_TRUE;
  f.Stereo = stereo == GL_TRUE;
  f.SupportOpenGL = true;
  f.Generic = GLWindowSurface::CurrentRendererIsGeneric();
  return f;
}

void Hints(PixelFormatRequest const &request, WindowPlacement const &placement, bool stereo)
{
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
  glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_NATIVE_CONTEXT_API);
  if (request.CoreProfile)
  {
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  }
  else
  {
    // 2.1 gives a compatibility context for the fixed-function drawing.
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
  }
  // Eight bits a channel, as the callers read the pixels back.
  glfwWindowHint(GLFW_RED_BITS, 8);
  glfwWindowHint(GLFW_GREEN_BITS, 8);
  glfwWindowHint(GLFW_BLUE_BITS, 8);
  glfwWindowHint(GLFW_ALPHA_BITS, request.AlphaBits > 0 ? 8 : 0);
  glfwWindowHint(GLFW_DEPTH_BITS, request.DepthBits);
  glfwWindowHint(GLFW_DOUBLEBUFFER, request.DoubleBuffer ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_STEREO, stereo ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_DECORATED, placement.Borders ? GLFW_TRUE : GLFW_FALSE);
  // Shown once it stands where it belongs.
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
}
} // namespace

bool GLDesktopWindow::Built()
{
  return true;
}

std::unique_ptr<GLDesktopWindow> GLDesktopWindow::Create(WindowPlacement const &placement,
                                                         int width, int height,
                                                         PixelFormatRequest const &request,
                                                         std::string &error)
{
  // GLFW may still hold an X server from earlier: without DISPLAY there is
  // no desktop, whatever it remembers.
  char const *display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0')
  {
    error = "no desktop (DISPLAY is not set)";
    return nullptr;
  }
  if (width < 1 || height < 1)
  {
    error = "no window of " + std::to_string(width) + " x " + std::to_string(height);
    return nullptr;
  }
  if (!glfwInit())
  {
    error = LastGlfwError("no desktop on " + std::string(display));
    return nullptr;
  }
  Hints(request, placement, request.Stereo);
  std::string const title = placement.Title.empty() ? std::string("kvx") : placement.Title;
  GLFWwindow *window = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
  if (window == nullptr && request.Stereo)
  {
    // Stereo is a hard constraint of GLFW; a format without it is the
    // closest, as a pixel-format choice gives.
    Hints(request, placement, false);
    window = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
  }
  if (window == nullptr)
  {
    error = LastGlfwError(request.CoreProfile ? "no window with an OpenGL 3.3 core context"
                                              : "no window with an OpenGL compatibility context");
    return nullptr;
  }
  std::unique_ptr<GLDesktopWindow> made(new GLDesktopWindow);
  made->m_Window = window;
  glfwSetWindowUserPointer(window, made.get());
  glfwSetWindowCloseCallback(window, &GLDesktopWindow::OnClose);
  glfwSetFramebufferSizeCallback(window, &GLDesktopWindow::OnSize);
  glfwSetWindowRefreshCallback(window, &GLDesktopWindow::OnRefresh);
  glfwSetCursorPosCallback(window, &GLDesktopWindow::OnCursor);
  glfwSetMouseButtonCallback(window, &GLDesktopWindow::OnButton);
  glfwSetWindowPos(window, placement.X, placement.Y);
  if (placement.Parent != 0 && glfwGetX11Display() != nullptr)
  {
    // A child window: inside its parent at the position, which is then
    // relative to the parent.
    XReparentWindow(glfwGetX11Display(), glfwGetX11Window(window), placement.Parent, placement.X,
                    placement.Y);
    XFlush(glfwGetX11Display());
  }
  glfwGetFramebufferSize(window, &made->m_Width, &made->m_Height);
  GLFWwindow *previous = glfwGetCurrentContext();
  glfwMakeContextCurrent(window);
  made->m_Format = DescribeCurrent(request.CoreProfile);
  glfwMakeContextCurrent(previous);
  if (placement.Visible)
  {
    glfwShowWindow(window);
  }
  return made;
}

GLDesktopWindow::~GLDesktopWindow()
{
  if (m_Window != nullptr)
  {
    glfwDestroyWindow(m_Window);
  }
  if (m_Cursor != nullptr)
  {
    glfwDestroyCursor(m_Cursor);
  }
}

bool GLDesktopWindow::MakeCurrent()
{
  glfwMakeContextCurrent(m_Window);
  return glfwGetCurrentContext() == m_Window;
}

bool GLDesktopWindow::IsCurrent() const
{
  return glfwGetCurrentContext() == m_Window;
}

bool GLDesktopWindow::AnyCurrent()
{
  // Asked before GLFW was started, the answer is null (and GLFW notes that
  // it was not started, which nobody reads).
  return glfwGetCurrentContext() != nullptr;
}

void GLDesktopWindow::ReleaseCurrent()
{
  if (glfwGetCurrentContext() != nullptr)
  {
    glfwMakeContextCurrent(nullptr);
  }
}

void GLDesktopWindow::SwapBuffers()
{
  glfwSwapBuffers(m_Window);
}

GLDesktopWindow::CurrentKept::CurrentKept() : m_Window(glfwGetCurrentContext())
{
  if (m_Window != nullptr)
  {
    glfwMakeContextCurrent(nullptr);
  }
}

GLDesktopWindow::CurrentKept::~CurrentKept()
{
  if (m_Window != nullptr && !GLWindowSurface::AnyCurrent())
  {
    glfwMakeContextCurrent(m_Window);
  }
}

void GLDesktopWindow::Resize(int width, int height)
{
  int w = 0, h = 0;
  glfwGetWindowSize(m_Window, &w, &h);
  if (w != width || h != height)
  {
    glfwSetWindowSize(m_Window, width, height);
  }
  // The window manager answers later; until it does, the size asked for.
  m_Width = width;
  m_Height = height;
}

void GLDesktopWindow::Move(int x, int y)
{
  glfwSetWindowPos(m_Window, x, y);
}

void GLDesktopWindow::SetTitle(std::string const &title)
{
  glfwSetWindowTitle(m_Window, title.c_str());
}

void GLDesktopWindow::Show()
{
  glfwShowWindow(m_Window);
}

void GLDesktopWindow::SetCursorVisible(bool visible)
{
  glfwSetInputMode(m_Window, GLFW_CURSOR, visible ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_HIDDEN);
}

bool GLDesktopWindow::MoveCursor(int x, int y)
{
  // GLFW takes client coordinates and moves the pointer to where they lie
  // on the screen.
  glfwGetError(nullptr);
  glfwSetCursorPos(m_Window, double(x), double(y));
  return glfwGetError(nullptr) == GLFW_NO_ERROR;
}

void GLDesktopWindow::SetCursorShape(PointerShape shape)
{
  // GLFW 3.3 has no diagonal or all-way resize cursor: the diagonals and
  // the all-way shape take the crosshair, the nearest it has; GLFW 3.4
  // gives the exact ones.
  int standard = GLFW_ARROW_CURSOR;
  switch (shape)
  {
  case PointerShape::Arrow:
    standard = GLFW_ARROW_CURSOR;
    break;
#ifdef GLFW_RESIZE_NWSE_CURSOR
  case PointerShape::ResizeNESW:
    standard = GLFW_RESIZE_NESW_CURSOR;
    break;
  case PointerShape::ResizeNWSE:
    standard = GLFW_RESIZE_NWSE_CURSOR;
    break;
  case PointerShape::ResizeAll:
    standard = GLFW_RESIZE_ALL_CURSOR;
    break;
#else
  case PointerShape::ResizeNESW:
  case PointerShape::ResizeNWSE:
  case PointerShape::ResizeAll:
    standard = GLFW_CROSSHAIR_CURSOR;
    break;
#endif
  case PointerShape::ResizeNS:
    standard = GLFW_VRESIZE_CURSOR;
    break;
  case PointerShape::ResizeEW:
    standard = GLFW_HRESIZE_CURSOR;
    break;
  case PointerShape::Hand:
    standard = GLFW_HAND_CURSOR;
    break;
  }
  GLFWcursor *cursor = glfwCreateStandardCursor(standard);
  if (cursor == nullptr)
  {
    return;
  }
  glfwSetCursor(m_Window, cursor);
  if (m_Cursor != nullptr)
  {
    glfwDestroyCursor(m_Cursor);
  }
  m_Cursor = cursor;
}

unsigned long GLDesktopWindow::GetNativeWindow() const
{
  return static_cast<unsigned long>(glfwGetX11Window(m_Window));
}

std::vector<WindowMessage> GLDesktopWindow::TakeMessages()
{
  glfwPollEvents();
  std::vector<WindowMessage> taken;
  taken.swap(m_Messages);
  return taken;
}

bool GLDesktopWindow::WorkArea(int &x, int &y, int &width, int &height)
{
  char const *display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0' || !glfwInit())
  {
    return false;
  }
  GLFWmonitor *monitor = glfwGetPrimaryMonitor();
  if (monitor == nullptr)
  {
    return false;
  }
  glfwGetMonitorWorkarea(monitor, &x, &y, &width, &height);
  return width > 0 && height > 0;
}

void GLDesktopWindow::OnClose(GLFWwindow *window)
{
  auto *self = static_cast<GLDesktopWindow *>(glfwGetWindowUserPointer(window));
  // The owner decides; the window stays until it is destroyed.
  glfwSetWindowShouldClose(window, GLFW_FALSE);
  WindowMessage m;
  m.What = WindowMessage::Close;
  self->m_Messages.push_back(m);
}

void GLDesktopWindow::OnSize(GLFWwindow *window, int width, int height)
{
  auto *self = static_cast<GLDesktopWindow *>(glfwGetWindowUserPointer(window));
  self->m_Width = width;
  self->m_Height = height;
  WindowMessage m;
  m.What = WindowMessage::Size;
  m.Width = width;
  m.Height = height;
  self->m_Messages.push_back(m);
}

void GLDesktopWindow::OnRefresh(GLFWwindow *window)
{
  auto *self = static_cast<GLDesktopWindow *>(glfwGetWindowUserPointer(window));
  WindowMessage m;
  m.What = WindowMessage::Paint;
  self->m_Messages.push_back(m);
}

void GLDesktopWindow::OnCursor(GLFWwindow *window, double, double)
{
  auto *self = static_cast<GLDesktopWindow *>(glfwGetWindowUserPointer(window));
  WindowMessage m;
  m.What = WindowMessage::MouseMove;
  self->m_Messages.push_back(m);
}

void GLDesktopWindow::OnButton(GLFWwindow *window, int button, int action, int)
{
  auto *self = static_cast<GLDesktopWindow *>(glfwGetWindowUserPointer(window));
  WindowMessage m;
  m.What = action == GLFW_PRESS ? WindowMessage::MouseButtonDown : WindowMessage::MouseButtonUp;
  m.Button = button == GLFW_MOUSE_BUTTON_LEFT     ? WindowMessage::Left
             : button == GLFW_MOUSE_BUTTON_RIGHT  ? WindowMessage::Right
             : button == GLFW_MOUSE_BUTTON_MIDDLE ? WindowMessage::Middle
                                                  : WindowMessage::OtherButton;
  self->m_Messages.push_back(m);
}

#else

bool GLDesktopWindow::Built()
{
  return false;
}

std::unique_ptr<GLDesktopWindow> GLDesktopWindow::Create(WindowPlacement const &, int, int,
                                                         PixelFormatRequest const &,
                                                         std::string &error)
{
  error = "no desktop windows (built without GLFW)";
  return nullptr;
}

GLDesktopWindow::~GLDesktopWindow() = default;
bool GLDesktopWindow::MakeCurrent()
{
  return false;
}
bool GLDesktopWindow::IsCurrent() const
{
  return false;
}
bool GLDesktopWindow::AnyCurrent()
{
  return false;
}
void GLDesktopWindow::ReleaseCurrent() {}
GLDesktopWindow::CurrentKept::CurrentKept() {}
GLDesktopWindow::CurrentKept::~CurrentKept() {}
void GLDesktopWindow::SwapBuffers() {}
void GLDesktopWindow::Resize(int, int) {}
void GLDesktopWindow::Move(int, int) {}
void GLDesktopWindow::SetTitle(std::string const &) {}
void GLDesktopWindow::Show() {}
void GLDesktopWindow::SetCursorVisible(bool) {}
bool GLDesktopWindow::MoveCursor(int, int)
{
  return false;
}
void GLDesktopWindow::SetCursorShape(PointerShape) {}
unsigned long GLDesktopWindow::GetNativeWindow() const
{
  return 0;
}
std::vector<WindowMessage> GLDesktopWindow::TakeMessages()
{
  return {};
}
bool GLDesktopWindow::WorkArea(int &, int &, int &, int &)
{
  return false;
}
void GLDesktopWindow::OnClose(GLFWwindow *) {}
void GLDesktopWindow::OnSize(GLFWwindow *, int, int) {}
void GLDesktopWindow::OnRefresh(GLFWwindow *) {}
void GLDesktopWindow::OnCursor(GLFWwindow *, double, double) {}
void GLDesktopWindow::OnButton(GLFWwindow *, int, int, int) {}
#endif
} // namespace platform
} // namespace kvx
