#include "kvxEGLTestContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

namespace kvx
{
namespace testing
{
EGLTestContext::EGLTestContext(int width, int height) : m_Width(width), m_Height(height)
{
  auto const getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay == nullptr)
  {
    m_Error = "EGL has no eglGetPlatformDisplayEXT";
    return;
  }
  EGLDisplay display =
      getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0;
  EGLint minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
  {
    m_Error = "no surfaceless EGL display (Mesa's libegl-mesa0 and libgl1-mesa-dri)";
    return;
  }
  m_Display = display;
  if (!eglBindAPI(EGL_OPENGL_API))
  {
    m_Error = "EGL cannot bind desktop OpenGL";
    return;
  }
  EGLint const configAttributes[] = {EGL_SURFACE_TYPE,
                                     EGL_PBUFFER_BIT,
                                     EGL_RED_SIZE,
                                     8,
                                     EGL_GREEN_SIZE,
                                     8,
                                     EGL_BLUE_SIZE,
                                     8,
                                     EGL_ALPHA_SIZE,
                                     8,
                                     EGL_DEPTH_SIZE,
                                     24,
                                     EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_BIT,
                                     EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1)
  {
    m_Error = "no RGBA8 pbuffer configuration for OpenGL";
    return;
  }
  EGLint const surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  m_Surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
  if (m_Surface == EGL_NO_SURFACE)
  {
    m_Surface = nullptr;
    m_Error = "no pbuffer of the size asked for";
    return;
  }
  // 2.1 gives a compatibility context: display lists, ARB shader objects and
  // the extension string.
  EGLint const contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 2, EGL_CONTEXT_MINOR_VERSION, 1,
                                      EGL_NONE};
  m_Context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (m_Context == EGL_NO_CONTEXT)
  {
    m_Context = nullptr;
    m_Error = "no OpenGL 2.1 context";
    return;
  }
  if (!MakeCurrent())
  {
    m_Error = "the context cannot be made current";
    return;
  }
  glViewport(0, 0, width, height);
}

// The shared surfaceless display stays initialised: other contexts of the
// process may use it, and terminating it unloads Mesa's driver.
EGLTestContext::~EGLTestContext()
{
  if (m_Display != nullptr)
  {
    eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_Context != nullptr)
    {
      eglDestroyContext(m_Display, m_Context);
    }
    if (m_Surface != nullptr)
    {
      eglDestroySurface(m_Display, m_Surface);
    }
  }
}

bool EGLTestContext::MakeCurrent()
{
  return m_Context != nullptr && eglMakeCurrent(m_Display, m_Surface, m_Surface, m_Context);
}

void EGLTestContext::ReleaseCurrent()
{
  if (m_Display != nullptr)
  {
    eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
}

std::vector<unsigned char> EGLTestContext::ReadPixels(unsigned int buffer) const
{
  std::vector<unsigned char> pixels(static_cast<std::size_t>(m_Width) * m_Height * 4);
  GLint previous = 0;
  glGetIntegerv(GL_READ_BUFFER, &previous);
  glReadBuffer(buffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glReadBuffer(static_cast<GLenum>(previous));
  return pixels;
}

} // namespace testing
} // namespace kvx
