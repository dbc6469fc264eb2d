#include "kvxD3DDevice.h"

#include "kvxGLWindowSurface.h"
#include "kvxPlatformWindow.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace kvx
{
namespace platform
{
namespace d3d
{
namespace
{
// The fixed-function pieces the callers use. Positions are row vectors
// times world, view and projection (uploaded untransposed, so OpenGL's
// column-vector product gives the same result); Direct3D's clip depth 0..w
// becomes OpenGL's -w..w, and the half-pixel shift puts pixel centres on
// whole coordinates.
char const *const VertexShader = R"(#version 330 core
layout(location = 0) in vec4 a_Position;
layout(location = 1) in vec4 a_Colour;
layout(location = 2) in vec2 a_TexCoord;
uniform mat4 u_World;
uniform mat4 u_View;
uniform mat4 u_Projection;
uniform int u_Pretransformed;
uniform vec2 u_Viewport;
out vec4 v_Colour;
out vec2 v_TexCoord;
void main()
{
  vec4 p;
  if (u_Pretransformed != 0)
  {
    p = vec4((a_Position.x + 0.5) / u_Viewport.x * 2.0 - 1.0,
             1.0 - (a_Position.y + 0.5) / u_Viewport.y * 2.0, a_Position.z * 2.0 - 1.0, 1.0);
  }
  else
  {
    p = u_Projection * (u_View * (u_World * vec4(a_Position.xyz, 1.0)));
    p.z = p.z * 2.0 - p.w;
    p.x += p.w / u_Viewport.x;
    p.y -= p.w / u_Viewport.y;
  }
  gl_Position = p;
  v_Colour = a_Colour;
  v_TexCoord = a_TexCoord;
}
)";

// Texture stage 0 (arguments: 0 diffuse, 1 current = diffuse at stage 0,
// 2 texture) and the alpha test.
char const *const FragmentShader = R"(#version 330 core
in vec4 v_Colour;
in vec2 v_TexCoord;
uniform sampler2D u_Texture;
uniform int u_HasTexture;
uniform ivec3 u_ColourStage;
uniform ivec3 u_AlphaStage;
uniform int u_AlphaFunc;
uniform float u_AlphaRef;
out vec4 o_Colour;
vec4 Argument(int a, vec4 texel)
{
  return a == 2 ? texel : v_Colour;
}
vec4 Operation(ivec3 stage, vec4 texel)
{
  if (stage.x == 2) return Argument(stage.y, texel);
  if (stage.x == 3) return Argument(stage.z, texel);
  if (stage.x == 4) return Argument(stage.y, texel) * Argument(stage.z, texel);
  return v_Colour;
}
bool Passes(float a)
{
  float v = floor(a * 255.0 + 0.5);
  if (u_AlphaFunc == 1) return false;
  if (u_AlphaFunc == 2) return v < u_AlphaRef;
  if (u_AlphaFunc == 3) return v == u_AlphaRef;
  if (u_AlphaFunc == 4) return v <= u_AlphaRef;
  if (u_AlphaFunc == 5) return v > u_AlphaRef;
  if (u_AlphaFunc == 6) return v != u_AlphaRef;
  if (u_AlphaFunc == 7) return v >= u_AlphaRef;
  return true;
}
void main()
{
  vec4 texel = u_HasTexture != 0 ? texture(u_Texture, v_TexCoord) : vec4(1.0);
  vec4 c = vec4(Operation(u_ColourStage, texel).rgb, Operation(u_AlphaStage, texel).a);
  if (u_AlphaFunc != 0 && !Passes(c.a)) discard;
  o_Colour = c;
}
)";

GLenum BlendFactor(std::uint32_t v)
{
  switch (v)
  {
  case D3DBLEND_ZERO:
    return GL_ZERO;
  case D3DBLEND_ONE:
    return GL_ONE;
  case D3DBLEND_SRCCOLOR:
    return GL_SRC_COLOR;
  case D3DBLEND_INVSRCCOLOR:
    return GL_ONE_MINUS_SRC_COLOR;
  case D3DBLEND_SRCALPHA:
    return GL_SRC_ALPHA;
  case D3DBLEND_INVSRCALPHA:
    return GL_ONE_MINUS_SRC_ALPHA;
  case D3DBLEND_DESTALPHA:
    return GL_DST_ALPHA;
  case D3DBLEND_INVDESTALPHA:
    return GL_ONE_MINUS_DST_ALPHA;
  case D3DBLEND_DESTCOLOR:
    return GL_DST_COLOR;
  case D3DBLEND_INVDESTCOLOR:
    return GL_ONE_MINUS_DST_COLOR;
  default:
    return GL_ONE;
  }
}

GLenum BlendEquation(std::uint32_t v)
{
  switch (v)
  {
  case D3DBLENDOP_SUBTRACT:
    return GL_FUNC_SUBTRACT;
  case D3DBLENDOP_REVSUBTRACT:
    return GL_FUNC_REVERSE_SUBTRACT;
  case D3DBLENDOP_MIN:
    return GL_MIN;
  case D3DBLENDOP_MAX:
    return GL_MAX;
  default:
    return GL_FUNC_ADD;
  }
}

GLenum DepthFunction(std::uint32_t v)
{
  static GLenum const table[] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                 GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return v < 9 ? table[v] : GL_ALWAYS;
}

D3DMATRIX Identity()
{
  D3DMATRIX m{};
  for (int i = 0; i < 4; ++i)
  {
    m.m[i][i] = 1.0f;
  }
  return m;
}

GLuint Compile(GLenum type, char const *source, std::string &error)
{
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok)
  {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
    error = std::string("shader does not compile: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}
} // namespace

struct Device::GL
{
  GLuint program = 0;
  GLuint vertexArray = 0;
  GLuint vertexBuffer = 0;
  GLuint indexBuffer = 0;
  GLint world = -1, view = -1, projection = -1, pretransformed = -1, viewport = -1;
  GLint texture = -1, hasTexture = -1, colourStage = -1, alphaStage = -1, alphaFunc = -1,
        alphaRef = -1;
  bool anisotropy = false;
};

Device::Device() : m_Surface(std::make_unique<GLWindowSurface>()), m_GL(std::make_unique<GL>())
{
  // Direct3D's defaults for the states the callers touch.
  m_RenderStates[D3DRS_ZENABLE] = 0;
  m_RenderStates[D3DRS_FILLMODE] = D3DFILL_SOLID;
  m_RenderStates[D3DRS_ZWRITEENABLE] = 1;
  m_RenderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  m_RenderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  m_RenderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
  m_RenderStates[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  m_RenderStates[D3DRS_LIGHTING] = 1;
  m_RenderStates[D3DRS_CLIPPING] = 1;
  m_RenderStates[D3DRS_COLORWRITEENABLE] = 0xF;
  m_RenderStates[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  m_SamplerStates[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
  m_SamplerStates[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
  m_SamplerStates[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
  m_SamplerStates[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
  m_SamplerStates[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
  m_SamplerStates[D3DSAMP_MAXANISOTROPY] = 1;
  m_StageStates[D3DTSS_COLOROP] = D3DTOP_MODULATE;
  m_StageStates[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
  m_StageStates[D3DTSS_COLORARG2] = D3DTA_CURRENT;
  m_StageStates[D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
  m_StageStates[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
  m_StageStates[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
  m_World = m_View = m_Projection = Identity();
}

Device::~Device()
{
  if (m_Texture)
  {
    m_Texture->Release();
  }
  if (m_Surface->HasContext() && this->MakeCurrent())
  {
    glDeleteBuffers(1, &m_GL->vertexBuffer);
    glDeleteBuffers(1, &m_GL->indexBuffer);
    glDeleteVertexArrays(1, &m_GL->vertexArray);
    glDeleteProgram(m_GL->program);
  }
  m_Surface->Destroy();
}

HRESULT Device::CreateHeadless(std::uint32_t width, std::uint32_t height, Window *window,
                               Device **device)
{
  if (!device || width < 1 || height < 1)
  {
    return D3DERR_INVALIDCALL;
  }
  *device = nullptr;
  Device *made = new (std::nothrow) Device;
  if (!made)
  {
    return E_OUTOFMEMORY;
  }
  made->m_Window = window;
  made->m_Width = width;
  made->m_Height = height;
  if (!made->Setup())
  {
    made->Release();
    return D3DERR_NOTAVAILABLE;
  }
  *device = made;
  return D3D_OK;
}

bool Device::Setup()
{
  PixelFormatRequest request;
  request.ColorBits = 32;
  request.AlphaBits = 8;
  request.DepthBits = 24;
  request.CoreProfile = true;
  // On the desktop only when asked for and when there is a window to show
  // in: over its client area, without borders, and hidden until the first
  // Present, so that a device made only to build meshes shows nothing.
  request.DrawToWindow = m_Window != nullptr && GLWindowSurface::DesktopRequested();
  if (request.DrawToWindow)
  {
    Rect const client = m_Window->GetClientRect();
    WindowPlacement placement;
    placement.X = static_cast<int>(client.left);
    placement.Y = static_cast<int>(client.top);
    placement.Borders = false;
    placement.Visible = false;
    placement.Title = "kvx Direct3D";
    m_Surface->SetPlacement(placement);
  }
  int const width = static_cast<int>(m_Width);
  int const height = static_cast<int>(m_Height);
  bool made = m_Surface->Create(width, height, request);
  if (!made && request.DrawToWindow)
  {
    m_Error = "no window on the desktop (" + m_Surface->GetError() + "): drawing headless";
    request.DrawToWindow = false;
    made = m_Surface->Create(width, height, request);
  }
  if (!made || !m_Surface->CreateContext() || !m_Surface->MakeCurrent())
  {
    m_Error = m_Surface->GetError();
    return false;
  }
  std::string error;
  GLuint const vs = Compile(GL_VERTEX_SHADER, VertexShader, error);
  GLuint const fs = vs ? Compile(GL_FRAGMENT_SHADER, FragmentShader, error) : 0;
  if (!vs || !fs)
  {
    m_Error = error;
    glDeleteShader(vs);
    return false;
  }
  GL &gl = *m_GL;
  gl.program = glCreateProgram();
  glAttachShader(gl.program, vs);
  glAttachShader(gl.program, fs);
  glLinkProgram(gl.program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = 0;
  glGetProgramiv(gl.program, GL_LINK_STATUS, &linked);
  if (!linked)
  {
    m_Error = "shaders do not link";
    return false;
  }
  gl.world = glGetUniformLocation(gl.program, "u_World");
  gl.view = glGetUniformLocation(gl.program, "u_View");
  gl.projection = glGetUniformLocation(gl.program, "u_Projection");
  gl.pretransformed = glGetUniformLocation(gl.program, "u_Pretransformed");
  gl.viewport = glGetUniformLocation(gl.program, "u_Viewport");
  gl.texture = glGetUniformLocation(gl.program, "u_Texture");
  gl.hasTexture = glGetUniformLocation(gl.program, "u_HasTexture");
  gl.colourStage = glGetUniformLocation(gl.program, "u_ColourStage");
  gl.alphaStage = glGetUniformLocation(gl.program, "u_AlphaStage");
  gl.alphaFunc = glGetUniformLocation(gl.program, "u_AlphaFunc");
  gl.alphaRef = glGetUniformLocation(gl.program, "u_AlphaRef");
  glGenVertexArrays(1, &gl.vertexArray);
  glGenBuffers(1, &gl.vertexBuffer);
  glGenBuffers(1, &gl.indexBuffer);
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  m_MaxTextureSize = static_cast<std::uint32_t>(std::max(maxSize, 0));
  GLint extensions = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
  for (GLint i = 0; i < extensions; ++i)
  {
    char const *name = reinterpret_cast<char const *>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
    if (name && std::strcmp(name, "GL_EXT_texture_filter_anisotropic") == 0)
    {
      gl.anisotropy = true;
    }
  }
  m_Viewport.Width = m_Width;
  m_Viewport.Height = m_Height;
  glViewport(0, 0, GLsizei(m_Width), GLsizei(m_Height));
  m_Front.assign(static_cast<std::size_t>(m_Width) * m_Height * 4, 0);
  for (std::size_t i = 3; i < m_Front.size(); i += 4)
  {
    m_Front[i] = 255;
  }
  return glGetError() == GL_NO_ERROR;
}

bool Device::IsOnScreen() const
{
  return m_Surface->IsOnScreen();
}

bool Device::MakeCurrent()
{
  return m_Surface->IsCurrent() || m_Surface->MakeCurrent();
}

HRESULT Device::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                              std::uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                              Texture **texture)
{
  if (!texture || levels > 1 || (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED) ||
      ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT))
  {
    return D3DERR_INVALIDCALL;
  }
  D3DSURFACE_DESC desc;
  desc.Format = format;
  desc.Pool = pool;
  desc.Usage = usage;
  desc.Width = width;
  desc.Height = height;
  return Texture::Make(this, desc, texture);
}

HRESULT Device::CreateOffscreenPlainSurface(std::uint32_t width, std::uint32_t height,
                                            D3DFORMAT format, D3DPOOL pool, Surface **surface)
{
  if (!surface || (pool != D3DPOOL_SYSTEMMEM && pool != D3DPOOL_SCRATCH))
  {
    return D3DERR_INVALIDCALL;
  }
  D3DSURFACE_DESC desc;
  desc.Format = format;
  desc.Pool = pool;
  desc.Width = width;
  desc.Height = height;
  HRESULT result = D3D_OK;
  *surface = Surface::Make(desc, nullptr, true, result);
  return result;
}

HRESULT Device::UpdateSurface(Surface *source, void const *rect, Surface *destination,
                              void const *point)
{
  if (!source || !destination || rect || point || source->GetContainer() ||
      source->GetDesc().Pool != D3DPOOL_SYSTEMMEM || !destination->GetContainer() ||
      destination->GetDesc().Pool != D3DPOOL_DEFAULT || source->IsLocked() ||
      source->GetDesc().Format != destination->GetDesc().Format ||
      source->GetDesc().Width > destination->GetDesc().Width ||
      source->GetDesc().Height > destination->GetDesc().Height ||
      destination->GetContainer()->GetDevice() != this)
  {
    return D3DERR_INVALIDCALL;
  }
  return destination->GetContainer()->Upload(source->GetBits(), source->GetPitch(),
                                             source->GetDesc().Width, source->GetDesc().Height);
}

HRESULT Device::GetFrontBufferData(std::uint32_t swapChain, Surface *destination)
{
  if (swapChain != 0 || !destination || destination->GetContainer() || destination->IsLocked() ||
      destination->GetDesc().Format != D3DFMT_A8R8G8B8)
  {
    return D3DERR_INVALIDCALL;
  }
  D3DSURFACE_DESC const &desc = destination->GetDesc();
  unsigned char *bits = destination->GetBits();
  int const pitch = destination->GetPitch();
  for (std::uint32_t y = 0; y < desc.Height; ++y)
  {
    unsigned char *row = bits + static_cast<std::size_t>(y) * pitch;
    for (std::uint32_t x = 0; x < desc.Width; ++x)
    {
      row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = 0;
      row[4 * x + 3] = 255;
    }
  }
  long left = 0;
  long top = 0;
  if (m_Window)
  {
    Rect const client = m_Window->GetClientRect();
    left = client.left;
    top = client.top;
  }
  for (std::uint32_t y = 0; y < m_Height; ++y)
  {
    long const dy = top + long(y);
    if (dy < 0 || dy >= long(desc.Height))
    {
      continue;
    }
    for (std::uint32_t x = 0; x < m_Width; ++x)
    {
      long const dx = left + long(x);
      if (dx < 0 || dx >= long(desc.Width))
      {
        continue;
      }
      std::memcpy(bits + static_cast<std::size_t>(dy) * pitch + 4 * dx,
                  m_Front.data() + (static_cast<std::size_t>(y) * m_Width + x) * 4, 4);
    }
  }
  return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, std::uint32_t value)
{
  if (state >= D3DRS_COUNT)
  {
    return D3DERR_INVALIDCALL;
  }
  m_RenderStates[state] = value;
  return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, std::uint32_t *value) const
{
  if (state >= D3DRS_COUNT || !value)
  {
    return D3DERR_INVALIDCALL;
  }
  *value = m_RenderStates[state];
  return D3D_OK;
}

HRESULT Device::SetSamplerState(std::uint32_t sampler, D3DSAMPLERSTATETYPE type,
                                std::uint32_t value)
{
  // One sampler: the callers texture from stage 0 only.
  if (sampler != 0 || type >= D3DSAMP_COUNT)
  {
    return D3DERR_INVALIDCALL;
  }
  m_SamplerStates[type] = value;
  return D3D_OK;
}

HRESULT Device::GetSamplerState(std::uint32_t sampler, D3DSAMPLERSTATETYPE type,
                                std::uint32_t *value) const
{
  if (sampler != 0 || type >= D3DSAMP_COUNT || !value)
  {
    return D3DERR_INVALIDCALL;
  }
  *value = m_SamplerStates[type];
  return D3D_OK;
}

HRESULT Device::SetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type,
                                     std::uint32_t value)
{
  if (type >= D3DTSS_COUNT)
  {
    return D3DERR_INVALIDCALL;
  }
  // Later stages are accepted and ignored: only stage 0 is drawn with.
  if (stage == 0)
  {
    m_StageStates[type] = value;
  }
  return D3D_OK;
}

HRESULT Device::GetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type,
                                     std::uint32_t *value) const
{
  if (stage != 0 || type >= D3DTSS_COUNT || !value)
  {
    return D3DERR_INVALIDCALL;
  }
  *value = m_StageStates[type];
  return D3D_OK;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX const *matrix)
{
  if (!matrix)
  {
    return D3DERR_INVALIDCALL;
  }
  switch (type)
  {
  case D3DTS_WORLD:
    m_World = *matrix;
    return D3D_OK;
  case D3DTS_VIEW:
    m_View = *matrix;
    return D3D_OK;
  case D3DTS_PROJECTION:
    m_Projection = *matrix;
    return D3D_OK;
  }
  return D3DERR_INVALIDCALL;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX *matrix) const
{
  if (!matrix)
  {
    return D3DERR_INVALIDCALL;
  }
  switch (type)
  {
  case D3DTS_WORLD:
    *matrix = m_World;
    return D3D_OK;
  case D3DTS_VIEW:
    *matrix = m_View;
    return D3D_OK;
  case D3DTS_PROJECTION:
    *matrix = m_Projection;
    return D3D_OK;
  }
  return D3DERR_INVALIDCALL;
}

HRESULT Device::SetLight(std::uint32_t index, D3DLIGHT9 const *light)
{
  if (index >= 8 || !light)
  {
    return D3DERR_INVALIDCALL;
  }
  m_Lights[index] = *light;
  return D3D_OK;
}

HRESULT Device::LightEnable(std::uint32_t index, int enable)
{
  if (index >= 8)
  {
    return D3DERR_INVALIDCALL;
  }
  m_LightEnabled[index] = enable ? 1 : 0;
  return D3D_OK;
}

HRESULT Device::GetLightEnable(std::uint32_t index, int *enable) const
{
  if (index >= 8 || !enable)
  {
    return D3DERR_INVALIDCALL;
  }
  *enable = m_LightEnabled[index];
  return D3D_OK;
}

HRESULT Device::SetViewport(D3DVIEWPORT9 const *viewport)
{
  if (!viewport || viewport->Width < 1 || viewport->Height < 1 ||
      viewport->X + viewport->Width > m_Width || viewport->Y + viewport->Height > m_Height)
  {
    return D3DERR_INVALIDCALL;
  }
  m_Viewport = *viewport;
  return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9 *viewport) const
{
  if (!viewport)
  {
    return D3DERR_INVALIDCALL;
  }
  *viewport = m_Viewport;
  return D3D_OK;
}

HRESULT Device::SetTexture(std::uint32_t stage, Texture *texture)
{
  if (stage != 0)
  {
    return texture ? D3DERR_INVALIDCALL : D3D_OK;
  }
  if (texture && texture->GetDevice() != this)
  {
    return D3DERR_INVALIDCALL;
  }
  if (texture)
  {
    texture->AddRef();
  }
  if (m_Texture)
  {
    m_Texture->Release();
  }
  m_Texture = texture;
  return D3D_OK;
}

Texture *Device::GetTexture(std::uint32_t stage) const
{
  return stage == 0 ? m_Texture : nullptr;
}

HRESULT Device::Clear(std::uint32_t flags, D3DCOLOR colour, float z)
{
  if (!this->MakeCurrent())
  {
    return D3DERR_INVALIDCALL;
  }
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET)
  {
    glClearColor(float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                 float(colour & 0xFF) / 255.0f, float(colour >> 24) / 255.0f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & D3DCLEAR_ZBUFFER)
  {
    glClearDepth(z);
    glDepthMask(GL_TRUE);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  glDisable(GL_SCISSOR_TEST);
  glClear(mask);
  return D3D_OK;
}

HRESULT Device::BeginScene()
{
  if (m_InScene)
  {
    return D3DERR_INVALIDCALL;
  }
  m_InScene = true;
  return D3D_OK;
}

HRESULT Device::EndScene()
{
  if (!m_InScene)
  {
    return D3DERR_INVALIDCALL;
  }
  m_InScene = false;
  return D3D_OK;
}

HRESULT Device::Present()
{
  if (!this->MakeCurrent())
  {
    return D3DERR_INVALIDCALL;
  }
  // The back buffer's bottom row comes first from OpenGL; the front buffer
  // holds the top row first, as the desktop does.
  std::vector<unsigned char> rows(m_Front.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, GLsizei(m_Width), GLsizei(m_Height), GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
  std::size_t const rowBytes = static_cast<std::size_t>(m_Width) * 4;
  for (std::uint32_t y = 0; y < m_Height; ++y)
  {
    std::memcpy(m_Front.data() + y * rowBytes, rows.data() + (m_Height - 1 - y) * rowBytes,
                rowBytes);
  }
  bool const read = glGetError() == GL_NO_ERROR;
  if (m_Surface->IsOnScreen())
  {
    if (!m_Shown)
    {
      m_Surface->Show();
      m_Shown = true;
    }
    m_Surface->SwapBuffers();
    // Closing and resizing the window are its owner's business; taking the
    // messages keeps the window answering the desktop.
    m_Surface->TakeMessages();
  }
  return read ? D3D_OK : E_FAIL;
}

void Device::ApplyState(bool pretransformed)
{
  GL const &gl = *m_GL;
  glUseProgram(gl.program);
  glBindVertexArray(gl.vertexArray);
  glViewport(GLint(m_Viewport.X), GLint(m_Height - m_Viewport.Y - m_Viewport.Height),
             GLsizei(m_Viewport.Width), GLsizei(m_Viewport.Height));
  glUniformMatrix4fv(gl.world, 1, GL_FALSE, &m_World.m[0][0]);
  glUniformMatrix4fv(gl.view, 1, GL_FALSE, &m_View.m[0][0]);
  glUniformMatrix4fv(gl.projection, 1, GL_FALSE, &m_Projection.m[0][0]);
  glUniform1i(gl.pretransformed, pretransformed ? 1 : 0);
  glUniform2f(gl.viewport, float(m_Viewport.Width), float(m_Viewport.Height));
  glUniform3i(gl.colourStage, GLint(m_StageStates[D3DTSS_COLOROP]),
              GLint(m_StageStates[D3DTSS_COLORARG1]), GLint(m_StageStates[D3DTSS_COLORARG2]));
  glUniform3i(gl.alphaStage, GLint(m_StageStates[D3DTSS_ALPHAOP]),
              GLint(m_StageStates[D3DTSS_ALPHAARG1]), GLint(m_StageStates[D3DTSS_ALPHAARG2]));
  glUniform1i(gl.alphaFunc,
              m_RenderStates[D3DRS_ALPHATESTENABLE] ? GLint(m_RenderStates[D3DRS_ALPHAFUNC]) : 0);
  glUniform1f(gl.alphaRef, float(m_RenderStates[D3DRS_ALPHAREF] & 0xFF));
  glActiveTexture(GL_TEXTURE0);
  glUniform1i(gl.texture, 0);
  glUniform1i(gl.hasTexture, m_Texture ? 1 : 0);
  if (m_Texture)
  {
    glBindTexture(GL_TEXTURE_2D, m_Texture->GetName());
    auto const wrap = [](std::uint32_t a) -> GLint
    {
      return a == D3DTADDRESS_CLAMP    ? GL_CLAMP_TO_EDGE
             : a == D3DTADDRESS_MIRROR ? GL_MIRRORED_REPEAT
                                       : GL_REPEAT;
    };
    auto const filter = [](std::uint32_t f) -> GLint
    { return f == D3DTEXF_LINEAR || f == D3DTEXF_ANISOTROPIC ? GL_LINEAR : GL_NEAREST; };
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap(m_SamplerStates[D3DSAMP_ADDRESSU]));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap(m_SamplerStates[D3DSAMP_ADDRESSV]));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                    filter(m_SamplerStates[D3DSAMP_MAGFILTER]));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    filter(m_SamplerStates[D3DSAMP_MINFILTER]));
    if (gl.anisotropy)
    {
      bool const on = m_SamplerStates[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC ||
                      m_SamplerStates[D3DSAMP_MAGFILTER] == D3DTEXF_ANISOTROPIC;
      glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                      on ? float(std::max<std::uint32_t>(m_SamplerStates[D3DSAMP_MAXANISOTROPY], 1))
                         : 1.0f);
    }
  }
  if (m_RenderStates[D3DRS_ALPHABLENDENABLE])
  {
    glEnable(GL_BLEND);
    glBlendFunc(BlendFactor(m_RenderStates[D3DRS_SRCBLEND]),
                BlendFactor(m_RenderStates[D3DRS_DESTBLEND]));
    glBlendEquation(BlendEquation(m_RenderStates[D3DRS_BLENDOP]));
  }
  else
  {
    glDisable(GL_BLEND);
  }
  std::uint32_t const cull = m_RenderStates[D3DRS_CULLMODE];
  if (cull == D3DCULL_NONE)
  {
    glDisable(GL_CULL_FACE);
  }
  else
  {
    // Direct3D's front faces wind clockwise on the screen; so do OpenGL's
    // once told so, as both show the same picture.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(cull == D3DCULL_CCW ? GL_BACK : GL_FRONT);
  }
  if (m_RenderStates[D3DRS_ZENABLE])
  {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(DepthFunction(D3DCMP_LESSEQUAL));
    glDepthMask(m_RenderStates[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
  }
  else
  {
    glDisable(GL_DEPTH_TEST);
  }
  glPolygonMode(GL_FRONT_AND_BACK, m_RenderStates[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                   : m_RenderStates[D3DRS_FILLMODE] == D3DFILL_POINT   ? GL_POINT
                                                                                       : GL_FILL);
  std::uint32_t const mask = m_RenderStates[D3DRS_COLORWRITEENABLE];
  glColorMask(mask & 4 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE,
              mask & 1 ? GL_TRUE : GL_FALSE, mask & 8 ? GL_TRUE : GL_FALSE);
}

HRESULT Device::DrawIndexedTriangles(void const *vertices, std::uint32_t vertexCount,
                                     void const *indices, bool indices32,
                                     std::uint32_t firstTriangle, std::uint32_t triangleCount)
{
  if (!vertices || !indices || !this->MakeCurrent())
  {
    return D3DERR_INVALIDCALL;
  }
  if (triangleCount == 0)
  {
    return D3D_OK;
  }
  this->ApplyState(false);
  GL const &gl = *m_GL;
  glBindBuffer(GL_ARRAY_BUFFER, gl.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCount) * 24, vertices, GL_STREAM_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void *>(0));
  glEnableVertexAttribArray(1);
  // A D3DCOLOR is blue, green, red, alpha in memory.
  glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 24, reinterpret_cast<void *>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void *>(16));
  std::size_t const indexBytes = indices32 ? 4 : 2;
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(triangleCount * 3 * indexBytes),
               static_cast<unsigned char const *>(indices) + firstTriangle * 3 * indexBytes,
               GL_STREAM_DRAW);
  glDrawElements(GL_TRIANGLES, GLsizei(triangleCount * 3),
                 indices32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
  return glGetError() == GL_NO_ERROR ? D3D_OK : E_FAIL;
}

HRESULT Device::DrawTransformedTriangles(void const *vertices, std::uint32_t vertexCount)
{
  if (!vertices || !this->MakeCurrent())
  {
    return D3DERR_INVALIDCALL;
  }
  if (vertexCount < 3)
  {
    return D3D_OK;
  }
  this->ApplyState(true);
  GL const &gl = *m_GL;
  glBindBuffer(GL_ARRAY_BUFFER, gl.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCount) * 28, vertices, GL_STREAM_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 28, reinterpret_cast<void *>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 28, reinterpret_cast<void *>(16));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 28, reinterpret_cast<void *>(20));
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertexCount - vertexCount % 3));
  return glGetError() == GL_NO_ERROR ? D3D_OK : E_FAIL;
}
} // namespace d3d
} // namespace platform
} // namespace kvx
