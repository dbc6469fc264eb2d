// The platform's OpenGL procedure lookup, replaceable: by default
// eglGetProcAddress while an EGL context is current, else
// glXGetProcAddressARB. Tests install their own to make an entry missing.
//
//   auto use = kvx::GetOpenGLProcedure("glUseProgramObjectARB");   // null when missing
//   kvx::SetOpenGLProcedureLookup(&MyLookup);   // nullptr restores the default
#ifndef kvxOpenGLProcedureLookup_h
#define kvxOpenGLProcedureLookup_h

namespace kvx
{
using OpenGLProcedure = void (*)();
using OpenGLProcedureLookup = OpenGLProcedure (*)(char const *name);

OpenGLProcedure GetOpenGLProcedure(char const *name);
void SetOpenGLProcedureLookup(OpenGLProcedureLookup lookup);
// The default lookup.
OpenGLProcedure PlatformOpenGLProcedure(char const *name);

} // namespace kvx

#endif
