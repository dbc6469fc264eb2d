#include "kvxWarpRuntime.h"

#include "kvxCubicFilter.h"
#include "kvxPluginManagerBinding.h"
#include "kvxSoftmergeSDK.h"

namespace kvx
{
namespace
{
constexpr int MinViewportSize = 10;

// Leaves every texture unit with plain 2-D texturing on unit 0 only, so that
// what the application left enabled does not tint the output. Compiled into
// the list; entries that were not fetched are not called.
void ResetTextureUnits(SoftmergeSDK_RuntimeState const &state)
{
  if (state.m_ProfilingFlags & SoftmergeSDK_KeepTextureUnits)
  {
    return;
  }
  SoftmergeSDK_OpenGLCapabilities const &c = state.m_Capabilities;
  bool const units = c.m_Multitexture && c.m_glActiveTexture != nullptr;
  int const count = units ? c.m_NumberOfTextureUnits : 1;
  for (int unit = count - 1; unit >= 0; --unit)
  {
    if (units)
    {
      c.m_glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    }
    glDisable(GL_TEXTURE_1D);
    if (c.m_TextureRectangle)
    {
      glDisable(GL_TEXTURE_RECTANGLE_ARB);
    }
    if (c.m_TextureCubeMap)
    {
      glDisable(GL_TEXTURE_CUBE_MAP_ARB);
    }
    if (c.m_Texture3D)
    {
      glDisable(GL_TEXTURE_3D_EXT);
    }
    if (unit > 0)
    {
      glDisable(GL_TEXTURE_2D);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
  }
  if (c.m_ShadingLanguage && c.m_glUseProgramObjectARB != nullptr)
  {
    c.m_glUseProgramObjectARB(0);
  }
  if (c.m_VertexProgram)
  {
    glDisable(GL_VERTEX_PROGRAM_ARB);
  }
  if (c.m_FragmentProgram)
  {
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
  }
}

void CompileList(SoftmergeSDK_RuntimeState const &state)
{
  OpenMesh const &mesh = *state.m_Mesh;
  SoftmergeSDK_OpenGLCapabilities const &c = state.m_Capabilities;
  bool const filter = state.m_FilterProgram != 0;
  double const w = mesh.m_NativeXResolution;
  double const h = mesh.m_NativeYResolution;

  glNewList(state.m_DisplayList, GL_COMPILE);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  ResetTextureUnits(state);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  for (GLenum capability :
       {GL_BLEND, GL_COLOR_LOGIC_OP, GL_INDEX_LOGIC_OP, GL_DITHER, GL_DEPTH_TEST, GL_ALPHA_TEST,
        GL_COLOR_MATERIAL, GL_CULL_FACE, GL_FOG, GL_LIGHTING, GL_POLYGON_OFFSET_FILL,
        GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_POINT, GL_SCISSOR_TEST, GL_STENCIL_TEST,
        GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
  {
    glDisable(capability);
  }
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  GLfloat const border[4] = {0, 0, 0, 0};
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  // Outside the content is the black border.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glDrawBuffer(state.m_OutputDrawBuffer);
  glShadeModel(GL_SMOOTH);
  if (filter)
  {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    c.m_glUseProgramObjectARB(state.m_FilterProgram);
  }
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_TEXTURE);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(-w / 2, w / 2, -h / 2, h / 2, -1, 1);

  // Mesh positions run from the output's top left corner with y down (the
  // writer puts a pixel's centre at its number + 0.5), so (0, 0) is the top
  // left corner of the centred frame and (W, H) its bottom right.
  glBegin(GL_TRIANGLES);
  for (unsigned int f = 0; f < mesh.m_NumberOfFaces; ++f)
  {
    for (unsigned int index : mesh.m_Faces[f].m_Index)
    {
      OpenVertex const &v = mesh.m_Vertices[index];
      GLfloat const intensity = v.m_Intensity / 255.0f;
      glColor4f(intensity, intensity, intensity, 1.0f);
      glTexCoord2d((v.m_U * state.m_TextureCoordinateScaleU + state.m_TextureCoordinateOffsetU) *
                       state.m_TextureScaleX,
                   (v.m_V * state.m_TextureCoordinateScaleV + state.m_TextureCoordinateOffsetV) *
                       state.m_TextureScaleY);
      glVertex2d(v.m_X - w / 2, -(v.m_Y - h / 2));
    }
  }
  glEnd();

  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_TEXTURE);
  glPopMatrix();
  if (filter)
  {
    c.m_glUseProgramObjectARB(0);
  }
  glPopAttrib();
  glEndList();
}
} // namespace

unsigned int PowerOfTwoAtLeast(int n)
{
  unsigned int p = 1;
  while (static_cast<long long>(p) < n && p < 0x80000000u)
  {
    p <<= 1;
  }
  return p;
}

void SetTextureSize(SoftmergeSDK_RuntimeState &state)
{
  int const w = state.m_Mesh->m_NativeXResolution;
  int const h = state.m_Mesh->m_NativeYResolution;
  state.m_TextureWidth = PowerOfTwoAtLeast(w);
  state.m_TextureHeight = PowerOfTwoAtLeast(h);
  state.m_TextureScaleX = static_cast<float>(w) / static_cast<float>(state.m_TextureWidth);
  state.m_TextureScaleY = static_cast<float>(h) / static_cast<float>(state.m_TextureHeight);
}

void DropList(SoftmergeSDK_RuntimeState &state)
{
  if (state.m_DisplayList != 0)
  {
    glDeleteLists(state.m_DisplayList, 1);
  }
  if (state.m_Texture != 0)
  {
    glDeleteTextures(1, &state.m_Texture);
  }
  state.m_DisplayList = 0;
  state.m_Texture = 0;
  state.m_ListBuilt = false;
}

int BuildList(SoftmergeSDK_RuntimeState &state)
{
  glGenTextures(1, &state.m_Texture);
  if (state.m_Texture == 0)
  {
    return SoftmergeSDK_NoTexture;
  }
  bool const textureInput = state.m_InputKind == SoftmergeSDK_InputTexture;
  SetTextureSize(state);
  if (textureInput)
  {
    state.m_TextureScaleX = 1;
    state.m_TextureScaleY = 1;
  }
  glBindTexture(GL_TEXTURE_2D, state.m_Texture);
  if (state.m_FilterProgram != 0)
  {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (textureInput)
    {
      SetCubicFilterUniforms(state, static_cast<unsigned int>(state.m_InputWidth),
                             static_cast<unsigned int>(state.m_InputHeight));
    }
    else
    {
      SetCubicFilterUniforms(state, state.m_TextureWidth, state.m_TextureHeight);
    }
  }
  else
  {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);

  state.m_DisplayList = glGenLists(1);
  if (state.m_DisplayList == 0)
  {
    DropList(state);
    return SoftmergeSDK_NoDisplayList;
  }
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  if (viewport[2] < MinViewportSize || viewport[3] < MinViewportSize)
  {
    DropList(state);
    return SoftmergeSDK_ViewportTooSmall;
  }
  state.m_ViewportWidth = viewport[2];
  state.m_ViewportHeight = viewport[3];
  state.m_TextureCoordinateOffsetU = state.m_InputSubX;
  state.m_TextureCoordinateOffsetV = state.m_InputSubY;
  state.m_TextureCoordinateScaleU = state.m_InputSubWidth;
  state.m_TextureCoordinateScaleV = state.m_InputSubHeight;
  CompileList(state);
  state.m_ListBuilt = true;
  return SoftmergeSDK_Success;
}

int DrawFrame(SoftmergeSDK_RuntimeState &state, void *handle)
{
  SendPluginEvent(state.m_Plugin, SoftmergeSDK_EventDrawBegin, handle);
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  if (!state.m_ListBuilt || viewport[2] != state.m_ViewportWidth ||
      viewport[3] != state.m_ViewportHeight)
  {
    DropList(state);
    int const result = BuildList(state);
    if (result != SoftmergeSDK_Success)
    {
      return result;
    }
  }

  glViewport(0, 0, state.m_OutputWidth, state.m_OutputHeight);
  GLboolean const texturing = glIsEnabled(GL_TEXTURE_2D);
  GLint environmentMode = GL_MODULATE;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &environmentMode);
  GLint readBuffer = GL_BACK;
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  glEnable(GL_TEXTURE_2D);
  if (state.m_InputKind == SoftmergeSDK_InputReadBuffer)
  {
    glBindTexture(GL_TEXTURE_2D, state.m_Texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glReadBuffer(state.m_InputReadBuffer);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, static_cast<GLsizei>(state.m_TextureWidth),
                     static_cast<GLsizei>(state.m_TextureHeight), 0);
  }
  else
  {
    glBindTexture(GL_TEXTURE_2D, state.m_InputTexture);
  }

  glCallList(state.m_DisplayList);

  glBindTexture(GL_TEXTURE_2D, 0);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, environmentMode);
  if (!texturing)
  {
    glDisable(GL_TEXTURE_2D);
  }
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  glReadBuffer(static_cast<GLenum>(readBuffer));
  SendPluginEvent(state.m_Plugin, SoftmergeSDK_EventDrawEnd, handle);
  return SoftmergeSDK_Success;
}

} // namespace kvx
