// Finds out which of the extensions the renderer can use the current OpenGL
// context offers and fetches their entry points. An advertised extension
// whose required entry is missing gives 13 (SoftmergeSDK_MissingOpenGLFunction).
//
//   SoftmergeSDK_OpenGLCapabilities caps;
//   int result = kvx::LoadOpenGLExtensions(caps);
#ifndef kvxOpenGLExtensions_h
#define kvxOpenGLExtensions_h

#include "kvxSoftmergeOpenGLCapabilities.h"

namespace kvx
{
int LoadOpenGLExtensions(SoftmergeSDK_OpenGLCapabilities &caps);
} // namespace kvx

#endif
