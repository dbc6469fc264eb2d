// What the current OpenGL context offers the runtime renderer: flags for the
// extensions it looks for, the number of texture units and the extension
// entry points, each fetched through the replaceable procedure lookup. An
// entry that was not fetched is null and never called.
//
//   SoftmergeSDK_OpenGLCapabilities caps;          // all off
//   if (kvx::LoadOpenGLExtensions(caps) == 0 && caps.m_ShadingLanguage) ...
#ifndef kvxSoftmergeOpenGLCapabilities_h
#define kvxSoftmergeOpenGLCapabilities_h

#include <GL/gl.h>
#include <GL/glext.h>

// The ARB shader-object entries, in the order they are fetched.
#define KVX_SHADER_OBJECT_FUNCTIONS(X)                                                             \
  X(PFNGLDELETEOBJECTARBPROC, glDeleteObjectARB)                                                   \
  X(PFNGLGETHANDLEARBPROC, glGetHandleARB)                                                         \
  X(PFNGLDETACHOBJECTARBPROC, glDetachObjectARB)                                                   \
  X(PFNGLCREATESHADEROBJECTARBPROC, glCreateShaderObjectARB)                                       \
  X(PFNGLSHADERSOURCEARBPROC, glShaderSourceARB)                                                   \
  X(PFNGLCOMPILESHADERARBPROC, glCompileShaderARB)                                                 \
  X(PFNGLCREATEPROGRAMOBJECTARBPROC, glCreateProgramObjectARB)                                     \
  X(PFNGLATTACHOBJECTARBPROC, glAttachObjectARB)                                                   \
  X(PFNGLLINKPROGRAMARBPROC, glLinkProgramARB)                                                     \
  X(PFNGLUSEPROGRAMOBJECTARBPROC, glUseProgramObjectARB)                                           \
  X(PFNGLVALIDATEPROGRAMARBPROC, glValidateProgramARB)                                             \
  X(PFNGLUNIFORM1FARBPROC, glUniform1fARB)                                                         \
  X(PFNGLUNIFORM2FARBPROC, glUniform2fARB)                                                         \
  X(PFNGLUNIFORM3FARBPROC, glUniform3fARB)                                                         \
  X(PFNGLUNIFORM4FARBPROC, glUniform4fARB)                                                         \
  X(PFNGLUNIFORM1IARBPROC, glUniform1iARB)                                                         \
  X(PFNGLUNIFORM2IARBPROC, glUniform2iARB)                                                         \
  X(PFNGLUNIFORM3IARBPROC, glUniform3iARB)                                                         \
  X(PFNGLUNIFORM4IARBPROC, glUniform4iARB)                                                         \
  X(PFNGLUNIFORM1FVARBPROC, glUniform1fvARB)                                                       \
  X(PFNGLUNIFORM2FVARBPROC, glUniform2fvARB)                                                       \
  X(PFNGLUNIFORM3FVARBPROC, glUniform3fvARB)                                                       \
  X(PFNGLUNIFORM4FVARBPROC, glUniform4fvARB)                                                       \
  X(PFNGLUNIFORM1IVARBPROC, glUniform1ivARB)                                                       \
  X(PFNGLUNIFORM2IVARBPROC, glUniform2ivARB)                                                       \
  X(PFNGLUNIFORM3IVARBPROC, glUniform3ivARB)                                                       \
  X(PFNGLUNIFORM4IVARBPROC, glUniform4ivARB)                                                       \
  X(PFNGLUNIFORMMATRIX2FVARBPROC, glUniformMatrix2fvARB)                                           \
  X(PFNGLUNIFORMMATRIX3FVARBPROC, glUniformMatrix3fvARB)                                           \
  X(PFNGLUNIFORMMATRIX4FVARBPROC, glUniformMatrix4fvARB)                                           \
  X(PFNGLGETOBJECTPARAMETERFVARBPROC, glGetObjectParameterfvARB)                                   \
  X(PFNGLGETOBJECTPARAMETERIVARBPROC, glGetObjectParameterivARB)                                   \
  X(PFNGLGETINFOLOGARBPROC, glGetInfoLogARB)                                                       \
  X(PFNGLGETATTACHEDOBJECTSARBPROC, glGetAttachedObjectsARB)                                       \
  X(PFNGLGETUNIFORMLOCATIONARBPROC, glGetUniformLocationARB)                                       \
  X(PFNGLGETACTIVEUNIFORMARBPROC, glGetActiveUniformARB)                                           \
  X(PFNGLGETUNIFORMFVARBPROC, glGetUniformfvARB)                                                   \
  X(PFNGLGETUNIFORMIVARBPROC, glGetUniformivARB)                                                   \
  X(PFNGLGETSHADERSOURCEARBPROC, glGetShaderSourceARB)

struct SoftmergeSDK_OpenGLCapabilities
{
  bool m_VertexBufferObject = false;
  bool m_PixelBufferObject = false;
  bool m_TextureRectangle = false;
  bool m_TextureCubeMap = false;
  bool m_Texture3D = false;
  bool m_Multitexture = false;
  bool m_VertexProgram = false;
  bool m_FragmentProgram = false;
  bool m_ShadingLanguage = false;
  // 1 until multitexturing is found.
  int m_NumberOfTextureUnits = 1;

  PFNGLBINDBUFFERARBPROC m_glBindBufferARB = nullptr;
  PFNGLACTIVETEXTUREPROC m_glActiveTexture = nullptr;
#define KVX_DECLARE_ENTRY(type, name) type m_##name = nullptr;
  KVX_SHADER_OBJECT_FUNCTIONS(KVX_DECLARE_ENTRY)
#undef KVX_DECLARE_ENTRY
};

#endif
