// A mesh of the Direct3D stand-in (D3DX's mesh): a vertex buffer of a
// flexible vertex format, an index buffer of 16- or 32-bit triangle
// indices and one attribute (subset number) a triangle, kept in memory and
// drawn through the device it was made on. Only the position, colour and
// texture format (0x142) can be drawn.
//
//   Mesh *m = nullptr; CreateMeshFVF(2, 4, D3DXMESH_MANAGED, 0x142, device, &m);
//   void *v; m->LockVertexBuffer(0, &v); fill(v); m->UnlockVertexBuffer();
//   m->DrawSubset(0); m->Release();
#ifndef kvxD3DMesh_h
#define kvxD3DMesh_h

#include "kvxD3DTypes.h"
#include "kvxD3DUnknown.h"

#include <vector>

namespace kvx
{
namespace platform
{
namespace d3d
{
class Device;

constexpr std::uint32_t D3DXMESH_32BIT = 0x001;
constexpr std::uint32_t D3DXMESH_SYSTEMMEM = 0x110;
constexpr std::uint32_t D3DXMESH_MANAGED = 0x220;

class Mesh : public Unknown
{
public:
  std::uint32_t GetNumFaces() const { return m_Faces; }
  std::uint32_t GetNumVertices() const { return m_Vertices; }
  std::uint32_t GetOptions() const { return m_Options; }
  std::uint32_t GetFVF() const { return m_FVF; }
  std::uint32_t GetNumBytesPerVertex() const { return m_VertexBytes; }
  bool Has32BitIndices() const { return (m_Options & D3DXMESH_32BIT) != 0; }
  HRESULT GetIndexBufferDesc(D3DINDEXBUFFER_DESC *desc) const;
  HRESULT GetDevice(Device **device) const;

  HRESULT LockVertexBuffer(std::uint32_t flags, void **data);
  HRESULT UnlockVertexBuffer();
  HRESULT LockIndexBuffer(std::uint32_t flags, void **data);
  HRESULT UnlockIndexBuffer();
  HRESULT LockAttributeBuffer(std::uint32_t flags, std::uint32_t **data);
  HRESULT UnlockAttributeBuffer();
  // Draws the triangles whose attribute is `attribute`, with the device's
  // current states.
  HRESULT DrawSubset(std::uint32_t attribute);

  // The bytes of one vertex of `fvf`; 0 for a format this stand-in lacks.
  static std::uint32_t VertexSize(std::uint32_t fvf);
  // D3DXCreateMeshFVF.
  static HRESULT Create(std::uint32_t faces, std::uint32_t vertices, std::uint32_t options,
                        std::uint32_t fvf, Device *device, Mesh **mesh);

private:
  Mesh() = default;
  ~Mesh() override;

  Device *m_Device = nullptr;
  std::uint32_t m_Faces = 0;
  std::uint32_t m_Vertices = 0;
  std::uint32_t m_Options = 0;
  std::uint32_t m_FVF = 0;
  std::uint32_t m_VertexBytes = 0;
  std::vector<unsigned char> m_VertexData;
  std::vector<unsigned char> m_IndexData;
  std::vector<std::uint32_t> m_Attributes;
};
} // namespace d3d
} // namespace platform
} // namespace kvx

#endif
