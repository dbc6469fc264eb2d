/* The C interface of the runtime renderer, kvxSoftmergeSDK: an application
 * hands it one projector's OPENMESH mesh and, once per frame, has what it drew
 * (the back buffer or a texture) drawn again warped through the mesh and
 * dimmed by its blend intensities. Every call must come from the thread whose
 * OpenGL context is current; results are SoftmergeSDK_Error codes.
 *
 *   SoftmergeSDK_RuntimeHandle handle;                 // caller-owned
 *   if (SoftmergeSDK_Initialize("projector1.ol", &handle) == 0)
 *     for (;;) { draw the frame; SoftmergeSDK_TransformInputToOutput(&handle); swap; }
 *   SoftmergeSDK_Uninitialize(&handle);
 */
#ifndef kvxSoftmergeSDK_h
#define kvxSoftmergeSDK_h

#include "kvxOpenMesh.h"

/* The exported functions: C linkage, unmangled names. */
#ifdef __cplusplus
#define SOFTMERGESDK_API extern "C" __attribute__((visibility("default")))
#else
#define SOFTMERGESDK_API __attribute__((visibility("default")))
#endif

typedef enum SoftmergeSDK_Error
{
  SoftmergeSDK_Success = 0,
  SoftmergeSDK_MeshFileNotOpened = 2,
  SoftmergeSDK_MeshFileInvalid = 3,
  SoftmergeSDK_NotInitialized = 6,
  SoftmergeSDK_OutOfMemory = 7,
  SoftmergeSDK_NoTexture = 8,
  SoftmergeSDK_NoDisplayList = 9,
  SoftmergeSDK_ViewportTooSmall = 10,
  SoftmergeSDK_UnsupportedVersion = 11,
  SoftmergeSDK_MissingOpenGLFunction = 13,
  SoftmergeSDK_FilterFailed = 15
} SoftmergeSDK_Error;

/* The projector's viewing frustum: offsets, then yaw, pitch, roll and the
 * left, right, top, bottom view angles, in degrees. */
typedef struct SoftmergeSDK_Frustum
{
  double m_XOffset;
  double m_YOffset;
  double m_ZOffset;
  double m_Yaw;
  double m_Pitch;
  double m_Roll;
  double m_Left;
  double m_Right;
  double m_Top;
  double m_Bottom;
} SoftmergeSDK_Frustum;

struct SoftmergeSDK_RuntimeState;

/* Allocated by the caller, filled by the initialisers; m_RuntimeState is null
 * while the handle is not initialised. */
typedef struct SoftmergeSDK_RuntimeHandle
{
  int m_Mapping;
  int m_Sampling;
  int m_Projection;
  SoftmergeSDK_Frustum m_Frustum;
  float m_Anisotropy;
  float m_OrthoBottom;
  float m_OrthoTop;
  float m_OrthoLeft;
  float m_OrthoRight;
  float m_Version;
  int m_NativeXResolution;
  int m_NativeYResolution;
  int m_NativeXResolution2;
  int m_NativeYResolution2;
  struct SoftmergeSDK_RuntimeState *m_RuntimeState;
} SoftmergeSDK_RuntimeHandle;

/* Reads the mesh file, loads the OpenGL extensions, builds the cubic filter
 * when the mesh asks for it; input and output on GL_BACK. */
SOFTMERGESDK_API int SoftmergeSDK_Initialize(char const *meshFile,
                                             SoftmergeSDK_RuntimeHandle *handle);
SOFTMERGESDK_API int Initialize(char const *meshFile, SoftmergeSDK_RuntimeHandle *handle);
/* Copies the mesh; loads no extensions and builds no filter. */
SOFTMERGESDK_API int InitializeUsingMesh(OpenMesh const *mesh, SoftmergeSDK_RuntimeHandle *handle);

/* Draws one warped, blended frame. */
SOFTMERGESDK_API int SoftmergeSDK_TransformInputToOutput(SoftmergeSDK_RuntimeHandle *handle);
SOFTMERGESDK_API int OpenGLSwap(SoftmergeSDK_RuntimeHandle *handle);

SOFTMERGESDK_API int SoftmergeSDK_Uninitialize(SoftmergeSDK_RuntimeHandle *handle);
SOFTMERGESDK_API int Uninitialize(SoftmergeSDK_RuntimeHandle *handle);

/* Input: a colour buffer of the current frame buffer (GL_BACK, ...), a whole
 * 2-D texture, or part of one in texture coordinates or in pixels. */
SOFTMERGESDK_API int SoftmergeSDK_SetInputReadBuffer(SoftmergeSDK_RuntimeHandle *handle,
                                                     unsigned int buffer);
SOFTMERGESDK_API int SoftmergeSDK_SetInputTexture2D(SoftmergeSDK_RuntimeHandle *handle,
                                                    unsigned int texture);
SOFTMERGESDK_API int SoftmergeSDK_SetInputSubTexture2D(SoftmergeSDK_RuntimeHandle *handle,
                                                       unsigned int texture, double x, double y,
                                                       double width, double height);
SOFTMERGESDK_API int
SoftmergeSDK_SetInputSubImageTexture2D(SoftmergeSDK_RuntimeHandle *handle, unsigned int texture,
                                       unsigned int textureWidth, unsigned int textureHeight, int x,
                                       int y, unsigned int width, unsigned int height);

/* Output: a draw buffer through a viewport of the native size, or of
 * width x height at the origin. */
SOFTMERGESDK_API int SoftmergeSDK_SetOutputDrawBuffer(SoftmergeSDK_RuntimeHandle *handle,
                                                      unsigned int buffer);
SOFTMERGESDK_API int SoftmergeSDK_SetOutputDrawSubBuffer(SoftmergeSDK_RuntimeHandle *handle,
                                                         unsigned int buffer, int width,
                                                         int height);

/* Bit 0: skip resetting the texture units, leaving them as the application
 * set them. */
SOFTMERGESDK_API int SoftmergeSDK_SetProfilingFlags(SoftmergeSDK_RuntimeHandle *handle,
                                                    unsigned int flags);

/* Kept for older callers; they do nothing. */
SOFTMERGESDK_API int OpenGLInit(void);
SOFTMERGESDK_API int DirectXSwap(void);

#endif
