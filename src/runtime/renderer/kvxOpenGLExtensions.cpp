#include "kvxOpenGLExtensions.h"

#include "kvxOpenGLProcedureLookup.h"
#include "kvxSoftmergeSDK.h"

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace kvx
{
namespace
{
template <typename T> T Fetch(char const *name)
{
  return reinterpret_cast<T>(GetOpenGLProcedure(name));
}

int Missing(char const *extension, char const *entry)
{
  std::fprintf(stderr, "SoftmergeSDK: %s is advertised but %s is missing\n", extension, entry);
  return SoftmergeSDK_MissingOpenGLFunction;
}
} // namespace

int LoadOpenGLExtensions(SoftmergeSDK_OpenGLCapabilities &caps)
{
  caps = SoftmergeSDK_OpenGLCapabilities();
  char const *const text = reinterpret_cast<char const *>(glGetString(GL_EXTENSIONS));
  if (text == nullptr)
  {
    return SoftmergeSDK_Success;
  }
  std::set<std::string> names;
  std::istringstream words(text);
  for (std::string name; words >> name;)
  {
    names.insert(name);
  }
  auto const has = [&names](char const *name) { return names.count(name) > 0; };

  if (has("GL_ARB_vertex_buffer_object"))
  {
    caps.m_VertexBufferObject = true;
    caps.m_glBindBufferARB = Fetch<PFNGLBINDBUFFERARBPROC>("glBindBufferARB");
    if (caps.m_glBindBufferARB == nullptr)
    {
      return Missing("GL_ARB_vertex_buffer_object", "glBindBufferARB");
    }
  }
  if (has("GL_EXT_pixel_buffer_object"))
  {
    caps.m_PixelBufferObject = true;
    caps.m_glBindBufferARB = Fetch<PFNGLBINDBUFFERARBPROC>("glBindBufferARB");
    if (caps.m_glBindBufferARB == nullptr)
    {
      return Missing("GL_EXT_pixel_buffer_object", "glBindBufferARB");
    }
  }
  caps.m_TextureRectangle = has("GL_ARB_texture_rectangle");
  caps.m_TextureCubeMap = has("GL_ARB_texture_cube_map");
  caps.m_Texture3D = has("GL_EXT_texture3D");
  if (has("GL_ARB_multitexture"))
  {
    caps.m_glActiveTexture = Fetch<PFNGLACTIVETEXTUREPROC>("glActiveTexture");
    if (caps.m_glActiveTexture == nullptr)
    {
      return Missing("GL_ARB_multitexture", "glActiveTexture");
    }
    caps.m_Multitexture = true;
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    caps.m_NumberOfTextureUnits = units > 0 ? units : 1;
  }
  if (has("GL_ARB_shading_language_100") && has("GL_ARB_shader_objects"))
  {
#define KVX_FETCH_ENTRY(type, name) caps.m_##name = Fetch<type>(#name);
    KVX_SHADER_OBJECT_FUNCTIONS(KVX_FETCH_ENTRY)
#undef KVX_FETCH_ENTRY
    if (caps.m_glUseProgramObjectARB == nullptr)
    {
      return Missing("GL_ARB_shader_objects", "glUseProgramObjectARB");
    }
    caps.m_ShadingLanguage = true;
  }
  caps.m_VertexProgram = has("GL_ARB_vertex_program");
  caps.m_FragmentProgram = has("GL_ARB_fragment_program");
  return SoftmergeSDK_Success;
}

} // namespace kvx
