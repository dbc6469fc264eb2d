// Test support of the Direct3D mesh writers: a written .x file read back as
// vertices and triangle indices, and a display of side-by-side clusters.
#ifndef kvxDirectXWriterTestSupport_h
#define kvxDirectXWriterTestSupport_h

#include "kvxD3DX.h"
#include "kvxDirectXMesh.h"
#include "kvxDirectXTestSupport.h"
#include "kvxMemoryDisplay.h"
#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace kvx
{
namespace testing
{
struct WrittenMesh
{
  std::vector<CUSTOMVERTEX> Vertices;
  std::vector<std::uint32_t> Indices;
  bool Read = false;
};

inline WrittenMesh ReadWrittenMesh(std::string const &file)
{
  WrittenMesh out;
  HeadlessDevice device(4, 4);
  d3d::Mesh *mesh = nullptr;
  if (d3d::Failed(d3d::D3DXLoadMeshFromX(file.c_str(), d3d::D3DXMESH_SYSTEMMEM, device.Get(),
                                         &mesh)))
  {
    return out;
  }
  void *v = nullptr;
  void *i = nullptr;
  mesh->LockVertexBuffer(d3d::D3DLOCK_READONLY, &v);
  out.Vertices.resize(mesh->GetNumVertices());
  std::memcpy(out.Vertices.data(), v, out.Vertices.size() * sizeof(CUSTOMVERTEX));
  mesh->UnlockVertexBuffer();
  mesh->LockIndexBuffer(d3d::D3DLOCK_READONLY, &i);
  for (std::size_t k = 0; k < 3 * std::size_t(mesh->GetNumFaces()); ++k)
  {
    out.Indices.push_back(mesh->Has32BitIndices() ? static_cast<std::uint32_t *>(i)[k]
                                                  : static_cast<std::uint16_t *>(i)[k]);
  }
  mesh->UnlockIndexBuffer();
  mesh->Release();
  out.Read = true;
  return out;
}

// `clusters` outputs of `perCluster` 1024 x 768 monitors each, side by side.
inline SmartPointer<MemoryDisplay> ClusterDisplay(int clusters, int perCluster)
{
  auto display = MakeNew<MemoryDisplay>();
  display->InitializeForAddingMonitors(clusters);
  int across = 0, down = 0;
  for (int c = 0; c < clusters; ++c)
  {
    display->AddClusterMonitor(1024 * perCluster * c, 0, 1024 * perCluster * (c + 1), 768,
                               across, down);
  }
  return display;
}
} // namespace testing
} // namespace kvx

#endif
