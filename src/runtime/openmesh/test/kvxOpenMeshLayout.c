/* The record's layout as a C compiler sees it, for comparison with C++. */
#include "kvxOpenMesh.h"

#include <stddef.h>

size_t kvxOpenMeshLayoutFromC(int i)
{
  size_t const layout[] = {sizeof(OpenMesh),
                           offsetof(OpenMesh, m_Anisotropy),
                           offsetof(OpenMesh, m_NumberOfVertices),
                           offsetof(OpenMesh, m_Version),
                           offsetof(OpenMesh, m_PerspectiveXOffset),
                           offsetof(OpenMesh, m_OrthoLeft),
                           offsetof(OpenMesh, m_Faces),
                           offsetof(OpenMesh, m_Vertices),
                           offsetof(OpenMesh, m_NativeXResolution),
                           offsetof(OpenMesh, m_MultiTextureNames),
                           sizeof(OpenVertex),
                           sizeof(OpenFace)};
  return i >= 0 && i < (int)(sizeof(layout) / sizeof(layout[0])) ? layout[i] : 0;
}
