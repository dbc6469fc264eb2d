#include "kvxD3DMesh.h"

#include "kvxD3DDevice.h"

#include <new>

namespace kvx
{
namespace platform
{
namespace d3d
{
std::uint32_t Mesh::VertexSize(std::uint32_t fvf)
{
  std::uint32_t const known = D3DFVF_XYZ | D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
  if ((fvf & ~known) != 0 || ((fvf & D3DFVF_XYZ) != 0) == ((fvf & D3DFVF_XYZRHW) != 0))
  {
    return 0;
  }
  std::uint32_t size = (fvf & D3DFVF_XYZ) ? 12 : 16;
  size += (fvf & D3DFVF_DIFFUSE) ? 4 : 0;
  size += (fvf & D3DFVF_TEX1) ? 8 : 0;
  return size;
}

HRESULT Mesh::Create(std::uint32_t faces, std::uint32_t vertices, std::uint32_t options,
                     std::uint32_t fvf, Device *device, Mesh **mesh)
{
  if (!mesh)
  {
    return D3DERR_INVALIDCALL;
  }
  *mesh = nullptr;
  std::uint32_t const vertexBytes = VertexSize(fvf);
  bool const wide = (options & D3DXMESH_32BIT) != 0;
  // 16-bit indices cannot number more vertices than they can hold.
  if (!device || faces == 0 || vertices == 0 || vertexBytes == 0 || (!wide && vertices > 65535))
  {
    return D3DERR_INVALIDCALL;
  }
  Mesh *made = new (std::nothrow) Mesh;
  if (!made)
  {
    return E_OUTOFMEMORY;
  }
  try
  {
    made->m_VertexData.assign(static_cast<std::size_t>(vertices) * vertexBytes, 0);
    made->m_IndexData.assign(static_cast<std::size_t>(faces) * 3 * (wide ? 4 : 2), 0);
    made->m_Attributes.assign(faces, 0);
  }
  catch (std::bad_alloc const &)
  {
    delete made;
    return E_OUTOFMEMORY;
  }
  catch (std::length_error const &)
  {
    delete made;
    return E_OUTOFMEMORY;
  }
  made->m_Device = device;
  device->AddRef();
  made->m_Faces = faces;
  made->m_Vertices = vertices;
  made->m_Options = options;
  made->m_FVF = fvf;
  made->m_VertexBytes = vertexBytes;
  *mesh = made;
  return D3D_OK;
}

Mesh::~Mesh()
{
  if (m_Device)
  {
    m_Device->Release();
  }
}

HRESULT Mesh::GetIndexBufferDesc(D3DINDEXBUFFER_DESC *desc) const
{
  if (!desc)
  {
    return D3DERR_INVALIDCALL;
  }
  desc->Format = this->Has32BitIndices() ? D3DFMT_INDEX32 : D3DFMT_INDEX16;
  desc->Size = static_cast<std::uint32_t>(m_IndexData.size());
  return D3D_OK;
}

HRESULT Mesh::GetDevice(Device **device) const
{
  if (!device)
  {
    return D3DERR_INVALIDCALL;
  }
  m_Device->AddRef();
  *device = m_Device;
  return D3D_OK;
}

HRESULT Mesh::LockVertexBuffer(std::uint32_t, void **data)
{
  if (!data)
  {
    return D3DERR_INVALIDCALL;
  }
  *data = m_VertexData.data();
  return D3D_OK;
}

HRESULT Mesh::UnlockVertexBuffer()
{
  return D3D_OK;
}

HRESULT Mesh::LockIndexBuffer(std::uint32_t, void **data)
{
  if (!data)
  {
    return D3DERR_INVALIDCALL;
  }
  *data = m_IndexData.data();
  return D3D_OK;
}

HRESULT Mesh::UnlockIndexBuffer()
{
  return D3D_OK;
}

HRESULT Mesh::LockAttributeBuffer(std::uint32_t, std::uint32_t **data)
{
  if (!data)
  {
    return D3DERR_INVALIDCALL;
  }
  *data = m_Attributes.data();
  return D3D_OK;
}

HRESULT Mesh::UnlockAttributeBuffer()
{
  return D3D_OK;
}

HRESULT Mesh::DrawSubset(std::uint32_t attribute)
{
  if (m_FVF != (D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1))
  {
    return D3DERR_INVALIDCALL;
  }
  // Indices beyond the vertex buffer would read outside it: such a mesh is
  // refused rather than drawn.
  std::size_t const count = static_cast<std::size_t>(m_Faces) * 3;
  for (std::size_t i = 0; i < count; ++i)
  {
    std::uint32_t const index =
        this->Has32BitIndices() ? reinterpret_cast<std::uint32_t const *>(m_IndexData.data())[i]
                                : reinterpret_cast<std::uint16_t const *>(m_IndexData.data())[i];
    if (index >= m_Vertices)
    {
      return D3DERR_INVALIDCALL;
    }
  }
  // Runs of triangles of the subset are drawn in order.
  std::uint32_t first = 0;
  while (first < m_Faces)
  {
    if (m_Attributes[first] != attribute)
    {
      ++first;
      continue;
    }
    std::uint32_t end = first;
    while (end < m_Faces && m_Attributes[end] == attribute)
    {
      ++end;
    }
    HRESULT const hr =
        m_Device->DrawIndexedTriangles(m_VertexData.data(), m_Vertices, m_IndexData.data(),
                                       this->Has32BitIndices(), first, end - first);
    if (Failed(hr))
    {
      return hr;
    }
    first = end;
  }
  return D3D_OK;
}
} // namespace d3d
} // namespace platform
} // namespace kvx
