#include "kvxCubicFilter.h"

#include "kvxSoftmergeSDK.h"

#include <cstdio>
#include <vector>

namespace kvx
{
namespace
{
char const *const VertexShader = R"(
void main()
{
  gl_FrontColor = gl_Color;
  gl_TexCoord[0] = gl_MultiTexCoord0;
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
)";

// Cubic convolution: the weights of the four neighbours at distances x + 1,
// x, 1 - x and 2 - x, combined along x first, then along y.
char const *const FragmentShader = R"(
uniform sampler2D tex;
uniform vec2 textureSize;
uniform vec2 texelSize;

const float A = -0.75;

float Outer(float d)
{
  return ((A * d - 5.0 * A) * d + 8.0 * A) * d - 4.0 * A;
}

float Inner(float d)
{
  return ((A + 2.0) * d - (A + 3.0)) * d * d + 1.0;
}

vec4 Weights(float x)
{
  return vec4(Outer(x + 1.0), Inner(x), Inner(1.0 - x), Outer(2.0 - x));
}

vec4 Row(vec2 tc, float j, vec4 wx)
{
  return wx.x * texture2D(tex, tc + vec2(-1.0, j) * texelSize) +
         wx.y * texture2D(tex, tc + vec2(0.0, j) * texelSize) +
         wx.z * texture2D(tex, tc + vec2(1.0, j) * texelSize) +
         wx.w * texture2D(tex, tc + vec2(2.0, j) * texelSize);
}

void main()
{
  vec2 tc = gl_TexCoord[0].st;
  vec2 f = fract(tc * textureSize);
  vec4 wx = Weights(f.x);
  vec4 wy = Weights(f.y);
  vec4 sum = wy.x * Row(tc, -1.0, wx) + wy.y * Row(tc, 0.0, wx) + wy.z * Row(tc, 1.0, wx) +
             wy.w * Row(tc, 2.0, wx);
  gl_FragColor = sum * gl_Color;
}
)";

bool HasFilterEntries(SoftmergeSDK_OpenGLCapabilities const &c)
{
  return c.m_glCreateShaderObjectARB && c.m_glShaderSourceARB && c.m_glCompileShaderARB &&
         c.m_glGetObjectParameterivARB && c.m_glGetInfoLogARB && c.m_glCreateProgramObjectARB &&
         c.m_glAttachObjectARB && c.m_glLinkProgramARB && c.m_glDeleteObjectARB &&
         c.m_glUseProgramObjectARB && c.m_glGetUniformLocationARB && c.m_glUniform2fARB;
}

GLhandleARB CompileShader(SoftmergeSDK_OpenGLCapabilities const &c, GLenum kind, char const *source,
                          bool printLog)
{
  GLhandleARB const shader = c.m_glCreateShaderObjectARB(kind);
  if (shader == 0)
  {
    return 0;
  }
  c.m_glShaderSourceARB(shader, 1, &source, nullptr);
  c.m_glCompileShaderARB(shader);
  GLint compiled = 0;
  c.m_glGetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &compiled);
  if (compiled)
  {
    return shader;
  }
  if (printLog)
  {
    GLint length = 0;
    c.m_glGetObjectParameterivARB(shader, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
    std::vector<GLcharARB> log(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    c.m_glGetInfoLogARB(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    std::printf("%s", log.data());
  }
  c.m_glDeleteObjectARB(shader);
  return 0;
}
} // namespace

int BuildCubicFilter(SoftmergeSDK_RuntimeState &state)
{
  SoftmergeSDK_OpenGLCapabilities const &c = state.m_Capabilities;
  if (!c.m_ShadingLanguage)
  {
    return SoftmergeSDK_FilterFailed;
  }
  if (!HasFilterEntries(c))
  {
    std::printf("Shader object functions missing.\n");
    return SoftmergeSDK_FilterFailed;
  }
  GLhandleARB const vertex = CompileShader(c, GL_VERTEX_SHADER_ARB, VertexShader, false);
  if (vertex == 0)
  {
    std::printf("Vertex shader compile failed.\n");
    return SoftmergeSDK_FilterFailed;
  }
  GLhandleARB const fragment = CompileShader(c, GL_FRAGMENT_SHADER_ARB, FragmentShader, true);
  if (fragment == 0)
  {
    std::printf("Fragment shader compile failed.\n");
    c.m_glDeleteObjectARB(vertex);
    return SoftmergeSDK_FilterFailed;
  }
  GLhandleARB const program = c.m_glCreateProgramObjectARB();
  if (program == 0)
  {
    std::printf("Failed to create shader program.\n");
    c.m_glDeleteObjectARB(vertex);
    c.m_glDeleteObjectARB(fragment);
    return SoftmergeSDK_FilterFailed;
  }
  c.m_glAttachObjectARB(program, vertex);
  c.m_glAttachObjectARB(program, fragment);
  // Attached shaders live on with the program.
  c.m_glDeleteObjectARB(vertex);
  c.m_glDeleteObjectARB(fragment);
  c.m_glLinkProgramARB(program);
  GLint linked = 0;
  c.m_glGetObjectParameterivARB(program, GL_OBJECT_LINK_STATUS_ARB, &linked);
  if (!linked)
  {
    std::printf("Link error for shader object.\n");
    c.m_glDeleteObjectARB(program);
    return SoftmergeSDK_FilterFailed;
  }
  std::printf("Filter program created.\n");
  state.m_FilterProgram = program;

  c.m_glUseProgramObjectARB(program);
  GLint const sizeIndex = c.m_glGetUniformLocationARB(program, "textureSize");
  GLint const texelIndex = c.m_glGetUniformLocationARB(program, "texelSize");
  c.m_glUniform2fARB(sizeIndex, static_cast<float>(state.m_TextureWidth),
                     static_cast<float>(state.m_TextureHeight));
  c.m_glUniform2fARB(texelIndex, 1.0f / static_cast<float>(state.m_TextureWidth),
                     1.0f / static_cast<float>(state.m_TextureHeight));
  std::printf("textureSize index: %d\n", sizeIndex);
  std::printf("texelSize index: %d\n", texelIndex);
  std::printf("width2: %u, height2: %u\n", state.m_TextureWidth, state.m_TextureHeight);
  c.m_glUseProgramObjectARB(0);
  std::fflush(stdout);
  return SoftmergeSDK_Success;
}

void SetCubicFilterUniforms(SoftmergeSDK_RuntimeState &state, unsigned int width,
                            unsigned int height)
{
  SoftmergeSDK_OpenGLCapabilities const &c = state.m_Capabilities;
  if (state.m_FilterProgram == 0 || width == 0 || height == 0)
  {
    return;
  }
  c.m_glUseProgramObjectARB(state.m_FilterProgram);
  c.m_glUniform2fARB(c.m_glGetUniformLocationARB(state.m_FilterProgram, "textureSize"),
                     static_cast<float>(width), static_cast<float>(height));
  c.m_glUniform2fARB(c.m_glGetUniformLocationARB(state.m_FilterProgram, "texelSize"),
                     1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
  c.m_glUseProgramObjectARB(0);
}

void DeleteCubicFilter(SoftmergeSDK_RuntimeState &state)
{
  if (state.m_FilterProgram != 0 && state.m_Capabilities.m_glDeleteObjectARB != nullptr)
  {
    state.m_Capabilities.m_glDeleteObjectARB(state.m_FilterProgram);
  }
  state.m_FilterProgram = 0;
}

} // namespace kvx
