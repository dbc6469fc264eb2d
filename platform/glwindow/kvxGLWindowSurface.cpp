#include "kvxGLWindowSurface.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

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
} // namespace

GLWindowSurface::~GLWindowSurface()
{
  this->Destroy();
}

bool GLWindowSurface::Create(int width, int height, PixelFormatRequest const &request)
{
  this->Destroy();
  m_Error.clear();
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
  if (m_Surface == nullptr)
  {
    m_Error = "no surface for a context";
    return false;
  }
  this->DeleteContext();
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
  EGLSurface drawPrevious = eglGetCurrentSurface(EGL_DRAW);
  EGLSurface readPrevious = eglGetCurrentSurface(EGL_READ);
  EGLContext previous = eglGetCurrentContext();
  EGLDisplay displayPrevious = eglGetCurrentDisplay();
  if (eglMakeCurrent(m_Display, m_Surface, m_Surface, m_Context))
  {
    char const *renderer = reinterpret_cast<char const *>(glGetString(GL_RENDERER));
    m_Format.Generic = renderer == nullptr || std::strstr(renderer, "llvmpipe") != nullptr ||
                       std::strstr(renderer, "softpipe") != nullptr ||
                       std::strstr(renderer, "swrast") != nullptr;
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
  if (eglGetCurrentContext() == m_Context)
  {
    eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  eglDestroyContext(m_Display, m_Context);
  m_Context = nullptr;
}

bool GLWindowSurface::IsCurrent() const
{
  return m_Context != nullptr && eglGetCurrentContext() == m_Context;
}

bool GLWindowSurface::AnyCurrent()
{
  return eglGetCurrentContext() != EGL_NO_CONTEXT;
}

bool GLWindowSurface::MakeCurrent()
{
  if (m_Context == nullptr)
  {
    m_Error = "no context";
    return false;
  }
  if (!eglMakeCurrent(m_Display, m_Surface, m_Surface, m_Context))
  {
    m_Error = "eglMakeCurrent failed";
    return false;
  }
  return true;
}

void GLWindowSurface::ReleaseCurrent()
{
  EGLDisplay d = eglGetCurrentDisplay();
  if (d != EGL_NO_DISPLAY)
  {
    eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
}

void GLWindowSurface::SwapBuffers()
{
  if (this->IsCurrent())
  {
    glFinish();
  }
}

bool GLWindowSurface::Resize(int width, int height)
{
  if (m_Surface == nullptr)
  {
    m_Error = "no surface to resize";
    return false;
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
  m_Config = nullptr;
  m_Width = m_Height = 0;
}
} // namespace platform
} // namespace kvx
