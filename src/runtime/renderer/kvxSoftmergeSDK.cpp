#include "kvxSoftmergeSDK.h"

#include "kvxCubicFilter.h"
#include "kvxOpenGLExtensions.h"
#include "kvxPluginManagerBinding.h"
#include "kvxSoftmergeRuntimeState.h"
#include "kvxWarpRuntime.h"

#include <cstdio>
#include <new>

namespace
{
SoftmergeSDK_RuntimeState *StateOf(SoftmergeSDK_RuntimeHandle const *handle)
{
  return handle != nullptr ? handle->m_RuntimeState : nullptr;
}

// A mesh handed over in memory must keep its indices inside its arrays.
bool IsDrawable(OpenMesh const &mesh)
{
  if ((mesh.m_NumberOfVertices > 0 && mesh.m_Vertices == nullptr) ||
      (mesh.m_NumberOfFaces > 0 && mesh.m_Faces == nullptr))
  {
    return false;
  }
  for (unsigned int f = 0; f < mesh.m_NumberOfFaces; ++f)
  {
    for (unsigned int index : mesh.m_Faces[f].m_Index)
    {
      if (index >= mesh.m_NumberOfVertices)
      {
        return false;
      }
    }
  }
  return true;
}

int Reject(OpenMesh *mesh, SoftmergeSDK_RuntimeHandle *handle, int code, char const *why)
{
  std::fprintf(stderr, "SoftmergeSDK: %s\n", why);
  delete mesh;
  if (handle != nullptr)
  {
    handle->m_RuntimeState = nullptr;
  }
  return code;
}

// Builds the runtime state around `mesh`, which it owns from here on (and
// deletes on failure).
int BuildRuntimeState(OpenMesh *mesh, SoftmergeSDK_RuntimeHandle *handle)
{
  if (handle == nullptr)
  {
    return Reject(mesh, handle, SoftmergeSDK_NotInitialized, "no handle");
  }
  if (!mesh->IsVersion(1.1) && !mesh->IsVersion(2.0))
  {
    return Reject(mesh, handle, SoftmergeSDK_UnsupportedVersion,
                  "only meshes of version 1.1 or 2.0 can be drawn");
  }
  bool const mapping = mesh->m_Mapping == OpenMesh_Normalized || mesh->m_Mapping == OpenMesh_Pixels;
  bool const sampling = mesh->m_Sampling == OpenMesh_Linear ||
                        mesh->m_Sampling == OpenMesh_Anisotropic ||
                        mesh->m_Sampling == OpenMesh_Cubic;
  bool const projection =
      mesh->m_Projection == OpenMesh_Perspective || mesh->m_Projection == OpenMesh_Orthographic;
  if (!mapping || !sampling || !projection)
  {
    return Reject(mesh, handle, SoftmergeSDK_MeshFileInvalid,
                  "the mesh's mapping, sampling or projection is not supported");
  }
  if (!IsDrawable(*mesh))
  {
    return Reject(mesh, handle, SoftmergeSDK_MeshFileInvalid,
                  "a face of the mesh names a vertex it does not have");
  }
  SoftmergeSDK_RuntimeState *state = new (std::nothrow) SoftmergeSDK_RuntimeState;
  if (state == nullptr)
  {
    return Reject(mesh, handle, SoftmergeSDK_OutOfMemory, "no memory for the runtime state");
  }
  state->m_Mesh = mesh;
  state->m_InputReadBuffer = GL_BACK;
  state->m_OutputDrawBuffer = GL_BACK;
  state->m_OutputWidth = mesh->m_NativeXResolution;
  state->m_OutputHeight = mesh->m_NativeYResolution;
  kvx::BindPluginManager(state->m_Plugin);

  handle->m_Mapping = mesh->m_Mapping;
  handle->m_Sampling = mesh->m_Sampling;
  if (mesh->m_Sampling == OpenMesh_Anisotropic)
  {
    handle->m_Anisotropy = mesh->m_Anisotropy;
  }
  handle->m_Projection = mesh->m_Projection;
  handle->m_OrthoBottom = static_cast<float>(mesh->m_OrthoBottom);
  handle->m_OrthoTop = static_cast<float>(mesh->m_OrthoTop);
  handle->m_OrthoLeft = static_cast<float>(mesh->m_OrthoLeft);
  handle->m_OrthoRight = static_cast<float>(mesh->m_OrthoRight);
  handle->m_Frustum = SoftmergeSDK_Frustum{mesh->m_PerspectiveXOffset, mesh->m_PerspectiveYOffset,
                                           mesh->m_PerspectiveZOffset, mesh->m_PerspectiveYaw,
                                           mesh->m_PerspectivePitch,   mesh->m_PerspectiveRoll,
                                           mesh->m_PerspectiveLeft,    mesh->m_PerspectiveRight,
                                           mesh->m_PerspectiveTop,     mesh->m_PerspectiveBottom};
  handle->m_Version = static_cast<float>(mesh->m_Version);
  handle->m_NativeXResolution = mesh->m_NativeXResolution;
  handle->m_NativeYResolution = mesh->m_NativeYResolution;
  handle->m_NativeXResolution2 = mesh->m_NativeXResolution;
  handle->m_NativeYResolution2 = mesh->m_NativeYResolution;
  handle->m_RuntimeState = state;
  kvx::SetTextureSize(*state);

  kvx::InitializePluginManager(state->m_Plugin);
  kvx::SendPluginEvent(state->m_Plugin, SoftmergeSDK_EventBuilt, nullptr);
  return SoftmergeSDK_Success;
}

// Drops the input's list and texture unless the input stays the same.
void SetInput(SoftmergeSDK_RuntimeState &state, int kind, double x, double y, double width,
              double height, int inputWidth, int inputHeight)
{
  // A change of kind changes the texture scale the list was built with.
  bool const unchanged = state.m_InputKind == kind && state.m_InputSubX == x &&
                         state.m_InputSubY == y && state.m_InputSubWidth == width &&
                         state.m_InputSubHeight == height && state.m_InputWidth == inputWidth &&
                         state.m_InputHeight == inputHeight;
  state.m_InputKind = kind;
  state.m_InputSubX = x;
  state.m_InputSubY = y;
  state.m_InputSubWidth = width;
  state.m_InputSubHeight = height;
  state.m_InputWidth = inputWidth;
  state.m_InputHeight = inputHeight;
  if (!unchanged)
  {
    kvx::DropList(state);
  }
}
} // namespace

int Initialize(char const *meshFile, SoftmergeSDK_RuntimeHandle *handle)
{
  if (handle == nullptr)
  {
    return SoftmergeSDK_NotInitialized;
  }
  handle->m_RuntimeState = nullptr;
  OpenMesh *mesh = new (std::nothrow) OpenMesh;
  if (mesh == nullptr)
  {
    return SoftmergeSDK_OutOfMemory;
  }
  switch (mesh->ReadFromFile(meshFile))
  {
  case 0:
    break;
  case 1:
    return Reject(mesh, handle, SoftmergeSDK_MeshFileNotOpened, "the mesh file cannot be opened");
  case 3:
    return Reject(mesh, handle, SoftmergeSDK_UnsupportedVersion,
                  "the mesh file's version is not supported");
  default:
    return Reject(mesh, handle, SoftmergeSDK_MeshFileInvalid, "the mesh file is not valid");
  }
  int result = BuildRuntimeState(mesh, handle);
  if (result != SoftmergeSDK_Success)
  {
    return result;
  }
  SoftmergeSDK_RuntimeState &state = *handle->m_RuntimeState;
  result = kvx::LoadOpenGLExtensions(state.m_Capabilities);
  if (result == SoftmergeSDK_Success && state.m_Mesh->m_Sampling == OpenMesh_Cubic)
  {
    result = kvx::BuildCubicFilter(state);
  }
  if (result != SoftmergeSDK_Success)
  {
    Uninitialize(handle);
    return result;
  }
  SoftmergeSDK_SetInputReadBuffer(handle, GL_BACK);
  SoftmergeSDK_SetOutputDrawBuffer(handle, GL_BACK);
  return SoftmergeSDK_Success;
}

int SoftmergeSDK_Initialize(char const *meshFile, SoftmergeSDK_RuntimeHandle *handle)
{
  return Initialize(meshFile, handle);
}

int InitializeUsingMesh(OpenMesh const *mesh, SoftmergeSDK_RuntimeHandle *handle)
{
  if (handle == nullptr)
  {
    return SoftmergeSDK_NotInitialized;
  }
  handle->m_RuntimeState = nullptr;
  if (mesh == nullptr)
  {
    return Reject(nullptr, handle, SoftmergeSDK_MeshFileInvalid, "no mesh");
  }
  if (!IsDrawable(*mesh))
  {
    return Reject(nullptr, handle, SoftmergeSDK_MeshFileInvalid,
                  "the mesh's counts or faces do not match its arrays");
  }
  OpenMesh *copy = new (std::nothrow) OpenMesh;
  if (copy == nullptr)
  {
    return SoftmergeSDK_OutOfMemory;
  }
  mesh->CopyTo(copy);
  if ((mesh->m_Vertices != nullptr && copy->m_NumberOfVertices != mesh->m_NumberOfVertices) ||
      (mesh->m_Faces != nullptr && copy->m_NumberOfFaces != mesh->m_NumberOfFaces))
  {
    return Reject(copy, handle, SoftmergeSDK_OutOfMemory, "no memory for a copy of the mesh");
  }
  return BuildRuntimeState(copy, handle);
}

int OpenGLSwap(SoftmergeSDK_RuntimeHandle *handle)
{
  SoftmergeSDK_RuntimeState *state = StateOf(handle);
  if (state == nullptr)
  {
    return SoftmergeSDK_NotInitialized;
  }
  return kvx::DrawFrame(*state, handle);
}

int SoftmergeSDK_TransformInputToOutput(SoftmergeSDK_RuntimeHandle *handle)
{
  return OpenGLSwap(handle);
}

int Uninitialize(SoftmergeSDK_RuntimeHandle *handle)
{
  SoftmergeSDK_RuntimeState *state = StateOf(handle);
  if (state == nullptr)
  {
    return SoftmergeSDK_Success;
  }
  kvx::SendPluginEvent(state->m_Plugin, SoftmergeSDK_EventUninitialize, handle);
  kvx::UninitializePluginManager(state->m_Plugin);
  kvx::DeleteCubicFilter(*state);
  // The texture and list are the context's memory, not the application's.
  kvx::DropList(*state);
  delete state->m_Mesh;
  delete state;
  handle->m_RuntimeState = nullptr;
  return SoftmergeSDK_Success;
}

int SoftmergeSDK_Uninitialize(SoftmergeSDK_RuntimeHandle *handle)
{
  return Uninitialize(handle);
}

int SoftmergeSDK_SetInputReadBuffer(SoftmergeSDK_RuntimeHandle *handle, unsigned int buffer)
{
  SoftmergeSDK_RuntimeState *state = StateOf(handle);
  if (state == nullptr)
  {
    return SoftmergeSDK_NotInitialized;
  }
  SetInput(*state, SoftmergeSDK_InputReadBuffer, 0, 0, 1, 1, state->m_Mesh->m_NativeXResolution,
           state->m_Mesh->m_NativeYResolution);
  state->m_InputReadBuffer = buffer;
  return SoftmergeSDK_Success;
}

int SoftmergeSDK_SetInputSubTexture2D(SoftmergeSDK_RuntimeHandle *handle, unsigned int texture,
                                      double x, double y, double width, double height)
{
  SoftmergeSDK_RuntimeState *state = StateOf(handle);
  if (state == nullptr)
  {
    return SoftmergeSDK_NotInitialized;
  }
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, texture);
  GLint textureWidth = 0;
  GLint textureHeight = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &textureWidth);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &textureHeight);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  SetInput(*state, SoftmergeSDK_InputTexture, x, y, width, height, textureWidth, textureHeight);
  state->m_InputTexture = texture;
  return SoftmergeSDK_Success;
}

int SoftmergeSDK_SetInputTexture2D(SoftmergeSDK_RuntimeHandle *handle, unsigned int texture)
{
  return SoftmergeSDK_SetInputSubTexture2D(handle, texture, 0, 0, 1, 1);
}

int SoftmergeSDK_SetInputSubImageTexture2D(SoftmergeSDK_RuntimeHandle *handle, unsigned int texture,
                                           unsigned int textureWidth, unsigned int textureHeight,
                                           int x, int y, unsigned int width, unsigned int height)
{
  double const tw = textureWidth;
  double const th = textureHeight;
  return SoftmergeSDK_SetInputSubTexture2D(handle, texture, x / tw, y / th, width / tw,
                                           height / th);
}

int SoftmergeSDK_SetOutputDrawSubBuffer(SoftmergeSDK_RuntimeHandle *handle, unsigned int buffer,
                                        int width, int height)
{
  SoftmergeSDK_RuntimeState *state = StateOf(handle);
  if (state == nullptr)
  {
    return SoftmergeSDK_NotInitialized;
  }
  state->m_OutputDrawBuffer = buffer;
  state->m_OutputWidth = width;
  state->m_OutputHeight = height;
  kvx::DropList(*state);
  return SoftmergeSDK_Success;
}

int SoftmergeSDK_SetOutputDrawBuffer(SoftmergeSDK_RuntimeHandle *handle, unsigned int buffer)
{
  SoftmergeSDK_RuntimeState *state = StateOf(handle);
  if (state == nullptr)
  {
    return SoftmergeSDK_NotInitialized;
  }
  return SoftmergeSDK_SetOutputDrawSubBuffer(handle, buffer, state->m_Mesh->m_NativeXResolution,
                                             state->m_Mesh->m_NativeYResolution);
}

int SoftmergeSDK_SetProfilingFlags(SoftmergeSDK_RuntimeHandle *handle, unsigned int flags)
{
  SoftmergeSDK_RuntimeState *state = StateOf(handle);
  if (state == nullptr)
  {
    return SoftmergeSDK_NotInitialized;
  }
  if (state->m_ProfilingFlags != flags)
  {
    state->m_ProfilingFlags = flags;
    state->m_ListBuilt = false;
  }
  return SoftmergeSDK_Success;
}

int OpenGLInit(void)
{
  return SoftmergeSDK_Success;
}

int DirectXSwap(void)
{
  return SoftmergeSDK_Success;
}
