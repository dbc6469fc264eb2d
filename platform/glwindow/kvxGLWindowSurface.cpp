#include "kvxGLWindowSurface.h"

#include "kvxGLDesktopWindow.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace kvx
{
namespace platform
{
namespace
{
// The process's surfaceless display, initialised once and kept: other
// contexts may use it, and terminating it unloads Mesa's driver.
EGLDisplay SurfacelessDisplay()
{
  static EGLDisplay const display = []() -> EGLDisplay
  {
    auto const getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
    {
      return EGL_NO_DISPLAY;
    }
    EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor))
    {
      return EGL_NO_DISPLAY;
    }
    return d;
  }();
  return display;
}

EGLint Attribute(EGLDisplay d, EGLConfig c, EGLint name)
{
  EGLint v = 0;
  eglGetConfigAttrib(d, c, name, &v);
  return v;
}

void ReleaseEGLCurrent()
{
  EGLDisplay d = eglGetCurrentDisplay();
  if (d != EGL_NO_DISPLAY)
  {
    eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
}

// A thread has one current context across EGL and GLX: the EGL one is let
// go while a desktop window is set up, and taken up again afterwards.
class EGLCurrentKept
{
public:
  EGLCurrentKept()
      : m_Display(eglGetCurrentDisplay()), m_Draw(eglGetCurrentSurface(EGL_DRAW)),
        m_Read(eglGetCurrentSurface(EGL_READ)), m_Context(eglGetCurrentContext())
  {
    ReleaseEGLCurrent();
  }
  ~EGLCurrentKept()
  {
    if (m_Context != EGL_NO_CONTEXT && !GLDesktopWindow::AnyCurrent())
    {
      eglMakeCurrent(m_Display, m_Draw, m_Read, m_Context);
    }
  }
  EGLCurrentKept(EGLCurrentKept const &) = delete;
  EGLCurrentKept &operator=(EGLCurrentKept const &) = delete;

private:
  EGLDisplay m_Display;
  EGLSurface m_Draw;
  EGLSurface m_Read;
  EGLContext m_Context;
};
} // namespace

bool GLWindowSurface::DesktopRequested()
{
  char const *wanted = std::getenv("KVX_WINDOW");
  return wanted != nullptr && std::strcmp(wanted, "desktop") == 0;
}

bool GLWindowSurface::CurrentRendererIsGeneric()
{
  char const *renderer = reinterpret_cast<char const *>(glGetString(GL_RENDERER));
  return renderer == nullptr || std::strstr(renderer, "llvmpipe") != nullptr ||
         std::strstr(renderer, "softpipe") != nullptr || std::strstr(renderer, "swrast") != nullptr;
}

GLWindowSurface::GLWindowSurface() = default;

GLWindowSurface::~GLWindowSurface()
{
  this->Destroy();
}

bool GLWindowSurface::Create(int width, int height, PixelFormatRequest const &request)
{
  this->Destroy();
  m_Error.clear();
  if (request.DrawToWindow)
  {
    EGLCurrentKept kept;
    m_Desktop = GLDesktopWindow::Create(m_Placement, width, height, request, m_Error);
    if (!m_Desktop)
    {
      return false;
    }
    m_CoreProfile = request.CoreProfile;
    m_Format = m_Desktop->GetFormat();
    return true;
  }
  EGLDisplay display = SurfacelessDisplay();
  if (display == EGL_NO_DISPLAY)
  {
    m_Error = "no surfaceless EGL display (Mesa's libegl-mesa0 and libgl1-mesa-dri)";
    return false;
  }
  if (!eglBindAPI(EGL_OPENGL_API))
  {
    m_Error = "EGL cannot bind desktop OpenGL";
    return false;
  }
  m_Display = display;
  EGLint const attributes[] = {EGL_SURFACE_TYPE,
                               EGL_PBUFFER_BIT,
                               EGL_RENDERABLE_TYPE,
                               EGL_OPENGL_BIT,
                               EGL_RED_SIZE,
                               8,
                               EGL_GREEN_SIZE,
                               8,
                               EGL_BLUE_SIZE,
                               8,
                               EGL_ALPHA_SIZE,
                               request.AlphaBits > 0 ? 1 : 0,
                               EGL_NONE};
  EGLConfig configs[64];
  EGLint count = 0;
  if (!eglChooseConfig(display, attributes, configs, 64, &count) || count < 1)
  {
    m_Error = "no pixel format for the request";
    return false;
  }
  // The closest depth, as a pixel-format choice gives: the smallest that
  // meets the request, else the deepest there is.
  EGLConfig best = nullptr;
  int bestDepth = -1;
  int const alphaWanted = request.AlphaBits > 0 ? 8 : 0;
  for (EGLint i = 0; i < count; ++i)
  {
    // Eight bits a channel, as the callers read the pixels back.
    if (Attribute(display, configs[i], EGL_RED_SIZE) != 8 ||
        Attribute(display, configs[i], EGL_GREEN_SIZE) != 8 ||
        Attribute(display, configs[i], EGL_BLUE_SIZE) != 8 ||
        Attribute(display, configs[i], EGL_ALPHA_SIZE) != alphaWanted)
    {
      continue;
    }
    int const depth = Attribute(display, configs[i], EGL_DEPTH_SIZE);
    bool const meets = depth >= request.DepthBits;
    bool const bestMeets = bestDepth >= request.DepthBits;
    if (best == nullptr || (meets && (!bestMeets || depth < bestDepth)) ||
        (!meets && !bestMeets && depth > bestDepth))
    {
      best = configs[i];
      bestDepth = depth;
    }
  }
  if (best == nullptr)
  {
    m_Error = "no pixel format of eight bits a channel for the request";
    return false;
  }
  if (width < 1 || height < 1 || width > Attribute(display, best, EGL_MAX_PBUFFER_WIDTH) ||
      height > Attribute(display, best, EGL_MAX_PBUFFER_HEIGHT))
  {
    m_Error = "no pixel format for a picture of " + std::to_string(width) + " x " +
              std::to_string(height);
    return false;
  }
  EGLint const size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  EGLSurface surface = eglCreatePbufferSurface(display, best, size);
  if (surface == EGL_NO_SURFACE)
  {
    m_Error = "no pbuffer of the size asked for";
    return false;
  }
  m_Config = best;
  m_Surface = surface;
  m_CoreProfile = request.CoreProfile;
  m_Width = width;
  m_Height = height;
  m_Format = PixelFormatDescription();
  m_Format.RedBits = Attribute(display, best, EGL_RED_SIZE);
  m_Format.GreenBits = Attribute(display, best, EGL_GREEN_SIZE);
  m_Format.BlueBits = Attribute(display, best, EGL_BLUE_SIZE);
  m_Format.AlphaBits = Attribute(display, best, EGL_ALPHA_SIZE);
  m_Format.ColorBits = m_Format.RedBits + m_Format.GreenBits + m_Format.BlueBits;
  m_Format.DepthBits = bestDepth;
  m_Format.StencilBits = Attribute(display, best, EGL_STENCIL_SIZE);
  m_Format.DoubleBuffer = request.DoubleBuffer;
  m_Format.Stereo = false;
  m_Format.SupportOpenGL = true;
  return true;
}

bool GLWindowSurface::CreateContext()
{
  if (!this->HasSurface())
  {
    m_Error = "no surface for a context";
    return false;
  }
  this->DeleteContext();
  if (m_Desktop)
  {
    // The window was made with its context; the format is described.
    m_Context = m_Desktop.get();
    return true;
  }
  // 2.1 gives a compatibility context for the fixed-function drawing.
  EGLint const compatibility[] = {EGL_CONTEXT_MAJOR_VERSION, 2, EGL_CONTEXT_MINOR_VERSION, 1,
                                  EGL_NONE};
  EGLint const core[] = {EGL_CONTEXT_MAJOR_VERSION,
                         3,
                         EGL_CONTEXT_MINOR_VERSION,
                         3,
                         EGL_CONTEXT_OPENGL_PROFILE_MASK,
                         EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                         EGL_NONE};
  EGLContext context =
      eglCreateContext(m_Display, m_Config, EGL_NO_CONTEXT, m_CoreProfile ? core : compatibility);
  if (context == EGL_NO_CONTEXT)
  {
    m_Error = m_CoreProfile ? "no OpenGL 3.3 core context" : "no OpenGL 2.1 compatibility context";
    return false;
  }
  m_Context = context;
  // The renderer decides whether the format is a software ("generic") one.
  GLDesktopWindow::CurrentKept desktopKept;
  EGLSurface drawPrevious = eglGetCurrentSurface(EGL_DRAW);
  EGLSurface readPrevious = eglGetCurrentSurface(EGL_READ);
  EGLContext previous = eglGetCurrentContext();
  EGLDisplay displayPrevious = eglGetCurrentDisplay();
  if (eglMakeCurrent(m_Display, m_Surface, m_Surface, m_Context))
  {
    m_Format.Generic = CurrentRendererIsGeneric();
    if (previous != EGL_NO_CONTEXT)
    {
      eglMakeCurrent(displayPrevious, drawPrevious, readPrevious, previous);
    }
    else
    {
      eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
  }
  return true;
}

void GLWindowSurface::DeleteContext()
{
  if (m_Context == nullptr)
  {
    return;
  }
  if (m_Desktop)
  {
    if (m_Desktop->IsCurrent())
    {
      GLDesktopWindow::ReleaseCurrent();
    }
    m_Context = nullptr;
    return;
  }
  if (eglGetCurrentContext() == m_Context)
  {
    eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  eglDestroyContext(m_Display, m_Context);
  m_Context = nullptr;
}

bool GLWindowSurface::IsCurrent() const
{
  if (m_Desktop)
  {
    return m_Context != nullptr && m_Desktop->IsCurrent();
  }
  return m_Context != nullptr && eglGetCurrentContext() == m_Context;
}

bool GLWindowSurface::AnyCurrent()
{
  return eglGetCurrentContext() != EGL_NO_CONTEXT || GLDesktopWindow::AnyCurrent();
}

bool GLWindowSurface::MakeCurrent()
{
  if (m_Context == nullptr)
  {
    m_Error = "no context";
    return false;
  }
  if (m_Desktop)
  {
    ReleaseEGLCurrent();
    if (!m_Desktop->MakeCurrent())
    {
      m_Error = "glfwMakeContextCurrent failed";
      return false;
    }
    return true;
  }
  GLDesktopWindow::ReleaseCurrent();
  if (!eglMakeCurrent(m_Display, m_Surface, m_Surface, m_Context))
  {
    m_Error = "eglMakeCurrent failed";
    return false;
  }
  return true;
}

void GLWindowSurface::ReleaseCurrent()
{
  ReleaseEGLCurrent();
  GLDesktopWindow::ReleaseCurrent();
}

void GLWindowSurface::SwapBuffers()
{
  if (!this->IsCurrent())
  {
    return;
  }
  if (m_Desktop)
  {
    m_Desktop->SwapBuffers();
  }
  else
  {
    glFinish();
  }
}

bool GLWindowSurface::Resize(int width, int height)
{
  if (!this->HasSurface())
  {
    m_Error = "no surface to resize";
    return false;
  }
  if (m_Desktop)
  {
    if (width < 1 || height < 1)
    {
      m_Error = "no window of " + std::to_string(width) + " x " + std::to_string(height);
      return false;
    }
    m_Desktop->Resize(width, height);
    return true;
  }
  if (width < 1 || height < 1 || width > Attribute(m_Display, m_Config, EGL_MAX_PBUFFER_WIDTH) ||
      height > Attribute(m_Display, m_Config, EGL_MAX_PBUFFER_HEIGHT))
  {
    m_Error = "no pbuffer of " + std::to_string(width) + " x " + std::to_string(height);
    return false;
  }
  EGLint const size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  EGLSurface surface = eglCreatePbufferSurface(m_Display, m_Config, size);
  if (surface == EGL_NO_SURFACE)
  {
    m_Error = "no pbuffer of the size asked for";
    return false;
  }
  bool const wasCurrent = this->IsCurrent();
  if (wasCurrent)
  {
    eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  eglDestroySurface(m_Display, m_Surface);
  m_Surface = surface;
  m_Width = width;
  m_Height = height;
  if (wasCurrent)
  {
    this->MakeCurrent();
  }
  return true;
}

void GLWindowSurface::Destroy()
{
  this->DeleteContext();
  if (m_Surface != nullptr)
  {
    eglDestroySurface(m_Display, m_Surface);
    m_Surface = nullptr;
  }
  m_Desktop.reset();
  m_Messages.clear();
  m_Config = nullptr;
  m_Width = m_Height = 0;
}

int GLWindowSurface::GetWidth() const
{
  return m_Desktop ? m_Desktop->GetWidth() : m_Width;
}

int GLWindowSurface::GetHeight() const
{
  return m_Desktop ? m_Desktop->GetHeight() : m_Height;
}

void GLWindowSurface::SetPlacement(WindowPlacement const &placement)
{
  m_Placement = placement;
  if (m_Desktop)
  {
    m_Desktop->SetTitle(placement.Title);
    m_Desktop->Move(placement.X, placement.Y);
  }
}

void GLWindowSurface::SetTitle(std::string const &title)
{
  m_Placement.Title = title;
  if (m_Desktop)
  {
    m_Desktop->SetTitle(title);
  }
}

void GLWindowSurface::Move(int x, int y)
{
  m_Placement.X = x;
  m_Placement.Y = y;
  if (m_Desktop)
  {
    m_Desktop->Move(x, y);
  }
}

void GLWindowSurface::Show()
{
  m_Placement.Visible = true;
  if (m_Desktop)
  {
    m_Desktop->Show();
  }
}

void GLWindowSurface::SetCursorVisible(bool visible)
{
  if (m_Desktop)
  {
    m_Desktop->SetCursorVisible(visible);
  }
}

bool GLWindowSurface::MoveCursor(int x, int y)
{
  return m_Desktop && m_Desktop->MoveCursor(x, y);
}

void GLWindowSurface::SetCursorShape(PointerShape shape)
{
  if (m_Desktop)
  {
    m_Desktop->SetCursorShape(shape);
  }
}

unsigned long GLWindowSurface::GetNativeWindow() const
{
  return m_Desktop ? m_Desktop->GetNativeWindow() : 0;
}

std::vector<WindowMessage> GLWindowSurface::TakeMessages()
{
  if (m_Desktop)
  {
    std::vector<WindowMessage> arrived = m_Desktop->TakeMessages();
    m_Messages.insert(m_Messages.end(), arrived.begin(), arrived.end());
  }
  std::vector<WindowMessage> taken;
  taken.swap(m_Messages);
  return taken;
}
} // namespace platform
} // namespace kvx
