// The renderer's own state behind one initialised handle: the mesh it owns,
// the display list and texture it draws with, where its input comes from and
// where its output goes, the OpenGL capabilities and the plug-in record.
//
//   SoftmergeSDK_RuntimeState *state = handle->m_RuntimeState;
//   if (!state->m_ListBuilt) ...;   // the next draw builds the list
#ifndef kvxSoftmergeRuntimeState_h
#define kvxSoftmergeRuntimeState_h

#include "kvxOpenMesh.h"
#include "kvxSoftmergeOpenGLCapabilities.h"
#include "kvxSoftmergePluginRecord.h"

// Where a draw takes its picture from.
enum
{
  SoftmergeSDK_InputReadBuffer = 0,
  SoftmergeSDK_InputTexture = 1
};

// Profiling flag: leave the texture units as the application set them.
constexpr unsigned int SoftmergeSDK_KeepTextureUnits = 1;

struct SoftmergeSDK_RuntimeState
{
  bool m_ListBuilt = false;
  GLuint m_DisplayList = 0;
  OpenMesh *m_Mesh = nullptr;
  GLuint m_Texture = 0;
  // Powers of two that hold the native resolution, and native / power of two.
  unsigned int m_TextureWidth = 1;
  unsigned int m_TextureHeight = 1;
  float m_TextureScaleX = 1;
  float m_TextureScaleY = 1;
  // The viewport the list was built for.
  int m_ViewportWidth = 0;
  int m_ViewportHeight = 0;
  double m_TextureCoordinateScaleU = 1;
  double m_TextureCoordinateScaleV = 1;
  double m_TextureCoordinateOffsetU = 0;
  double m_TextureCoordinateOffsetV = 0;
  GLenum m_OutputDrawBuffer = GL_BACK;
  int m_InputKind = SoftmergeSDK_InputReadBuffer;
  GLenum m_InputReadBuffer = GL_BACK;
  GLuint m_InputTexture = 0;
  // The part of the input shown, in texture coordinates.
  double m_InputSubWidth = 1;
  double m_InputSubHeight = 1;
  double m_InputSubX = 0;
  double m_InputSubY = 0;
  int m_InputWidth = 1;
  int m_InputHeight = 1;
  int m_OutputWidth = 0;
  int m_OutputHeight = 0;
  SoftmergeSDK_OpenGLCapabilities m_Capabilities;
  unsigned int m_ProfilingFlags = 0;
  GLhandleARB m_FilterProgram = 0;
  SoftmergeSDK_PluginRecord m_Plugin;
};

#endif
