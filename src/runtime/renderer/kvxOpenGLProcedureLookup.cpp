#include "kvxOpenGLProcedureLookup.h"

#include <EGL/egl.h>
#include <GL/glx.h>

namespace kvx
{
namespace
{
// One context thread by the renderer's rules, so no lock.
OpenGLProcedureLookup s_Lookup = nullptr;
} // namespace

OpenGLProcedure PlatformOpenGLProcedure(char const *name)
{
  if (eglGetCurrentContext() != EGL_NO_CONTEXT)
  {
    return eglGetProcAddress(name);
  }
  return glXGetProcAddressARB(reinterpret_cast<GLubyte const *>(name));
}

OpenGLProcedure GetOpenGLProcedure(char const *name)
{
  return s_Lookup != nullptr ? s_Lookup(name) : PlatformOpenGLProcedure(name);
}

void SetOpenGLProcedureLookup(OpenGLProcedureLookup lookup)
{
  s_Lookup = lookup;
}

} // namespace kvx
