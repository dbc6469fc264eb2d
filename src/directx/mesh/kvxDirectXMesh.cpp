#include "kvxDirectXMesh.h"

#include "kvxDirectoryInitializer.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"

#include <cmath>
#include <string>

namespace kvx
{
namespace
{
d3d::D3DCOLOR const White = 0xFFFFFFFF;

void SetVertex(CUSTOMVERTEX &v, float x, float y, d3d::D3DCOLOR colour, float u, float t)
{
  v.x = x;
  v.y = y;
  v.z = 0.0f;
  v.color = colour;
  v.u = u;
  v.v = t;
}

// Writes a triangle in the mesh's own index width.
void SetTriangle(d3d::Mesh *mesh, void *indices, std::size_t triangle, std::uint32_t a,
                 std::uint32_t b, std::uint32_t c)
{
  if (mesh->Has32BitIndices())
  {
    std::uint32_t *p = static_cast<std::uint32_t *>(indices) + 3 * triangle;
    p[0] = a;
    p[1] = b;
    p[2] = c;
  }
  else
  {
    std::uint16_t *p = static_cast<std::uint16_t *>(indices) + 3 * triangle;
    p[0] = static_cast<std::uint16_t>(a);
    p[1] = static_cast<std::uint16_t>(b);
    p[2] = static_cast<std::uint16_t>(c);
  }
}

char const *const MeshCreationText =
    "Unable to create mesh For the Quorvane Player. A more powerful graphics card may fix this "
    "problem. (Embedded graphics chips often cause this problem because they are not "
    "sufficiently powerful).";
} // namespace

DirectXMesh::~DirectXMesh()
{
  this->Unitialize();
}

void DirectXMesh::PrintSelf(std::ostream &os, Indent indent) const
{
  this->Superclass::PrintSelf(os, indent);
  os << indent << "Mesh: " << static_cast<void const *>(Mesh) << "\n";
  os << indent << "Device: " << static_cast<void const *>(Device) << "\n";
  os << indent << "PositionOffsetX: " << PositionOffsetX << "\n";
  os << indent << "PositionOffsetY: " << PositionOffsetY << "\n";
}

void DirectXMesh::SetDevice(d3d::Device *device)
{
  if (device)
  {
    device->AddRef();
  }
  d3d::SafeRelease(Device);
  Device = device;
}

void DirectXMesh::Unitialize()
{
  d3d::SafeRelease(Mesh);
  d3d::SafeRelease(Device);
}

void DirectXMesh::RenderTexture()
{
  if (Mesh)
  {
    Mesh->DrawSubset(0);
  }
}

long DirectXMesh::CreateMesh(unsigned long faces, unsigned long vertices, d3d::Device *device,
                             d3d::Mesh *&mesh)
{
  std::uint32_t options = d3d::D3DXMESH_MANAGED;
  if (faces > 65534 || vertices > 65534)
  {
    options |= d3d::D3DXMESH_32BIT;
  }
  // Counts beyond 32 bits cannot be a mesh.
  d3d::HRESULT const hr = faces > 0xFFFFFFFFul || vertices > 0xFFFFFFFFul
                              ? d3d::E_OUTOFMEMORY
                              : d3d::D3DXCreateMeshFVF(static_cast<std::uint32_t>(faces),
                                                       static_cast<std::uint32_t>(vertices),
                                                       options, D3DFVF_CUSTOMVERTEX, device, &mesh);
  if (d3d::Failed(hr))
  {
    mesh = nullptr;
    kvxErrorMacro(<< "Could not create Mesh with " << faces << " indexes and " << vertices
                  << " Verticies" << hr << " " << d3d::D3DERR_INVALIDCALL << " "
                  << d3d::E_OUTOFMEMORY);
    return hr;
  }
  return 0;
}

long DirectXMesh::CreateMesh(unsigned long faces, unsigned long vertices, d3d::Mesh *&mesh)
{
  d3d::SafeRelease(Mesh);
  long const hr = CreateMesh(faces, vertices, Device, Mesh);
  if (hr != 0)
  {
    Mesh = nullptr;
    return hr;
  }
  mesh = Mesh;
  return 0;
}

long DirectXMesh::LoadMesh(char const *file)
{
  d3d::SafeRelease(Mesh);
  std::string why;
  d3d::HRESULT const hr =
      d3d::D3DXLoadMeshFromX(file, d3d::D3DXMESH_SYSTEMMEM, Device, &Mesh, &why);
  if (d3d::Failed(hr))
  {
    Mesh = nullptr;
    // The message box of the original, as a line that keeps its caption.
    kvxErrorMacro(<< "kvxDirectXMesh Class: Could not Find Mesh: " << (file ? file : "(null)")
                  << " (" << why << ")");
    return d3d::E_FAIL;
  }
  return 0;
}

int DirectXMesh::WriteMesh(char const *file)
{
  std::string why;
  if (!Mesh || d3d::Failed(d3d::D3DXSaveMeshToX(file, Mesh, d3d::D3DXF_FILEFORMAT_BINARY, &why)))
  {
    kvxErrorMacro(<< "Could not write the mesh to " << (file ? file : "(null)") << ": "
                  << (Mesh ? why : std::string("no mesh")));
    return KVX_UNABLE_TO_WRITE_MESH_TO_DISK;
  }
  return 0;
}

long DirectXMesh::SetDefaultMesh(int const &x, int const &y, int const &width, int const &height)
{
  d3d::Mesh *mesh = nullptr;
  if (long const hr = this->CreateMesh(4, 8, mesh))
  {
    return hr;
  }
  float const ox = PositionOffsetX;
  float const oy = PositionOffsetY;
  float const left = float(x) + ox;
  float const top = float(y) + oy;
  float const middle = float(x) + ox + float(width / 2);
  float const right = float(x) + ox + float(width);
  float const bottom = float(y) + oy + float(height);
  void *data = nullptr;
  mesh->LockVertexBuffer(0, &data);
  CUSTOMVERTEX *v = static_cast<CUSTOMVERTEX *>(data);
  SetVertex(v[0], left, top, White, 0.0f, 0.0f);
  SetVertex(v[1], left, bottom, White, 0.0f, 1.0f);
  SetVertex(v[2], middle, top, White, 0.5f, 0.0f);
  SetVertex(v[3], middle, bottom, White, 0.5f, 1.0f);
  SetVertex(v[4], middle, top, White, 0.5f, 0.0f);
  SetVertex(v[5], middle, bottom, White, 0.5f, 1.0f);
  SetVertex(v[6], right, top, White, 1.0f, 0.0f);
  SetVertex(v[7], right, bottom, White, 1.0f, 1.0f);
  mesh->UnlockVertexBuffer();
  mesh->LockIndexBuffer(0, &data);
  SetTriangle(mesh, data, 0, 0, 3, 2);
  SetTriangle(mesh, data, 1, 3, 0, 1);
  SetTriangle(mesh, data, 2, 4, 7, 6);
  SetTriangle(mesh, data, 3, 7, 4, 5);
  return mesh->UnlockIndexBuffer();
}

long DirectXMesh::SetDefaultMultiColorMesh(int const &x, int const &y, int const &width,
                                           int const &height)
{
  d3d::Mesh *mesh = nullptr;
  if (long const hr = this->CreateMesh(486, 300, mesh))
  {
    return hr;
  }
  d3d::D3DCOLOR const layers[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  void *data = nullptr;
  mesh->LockVertexBuffer(0, &data);
  CUSTOMVERTEX *v = static_cast<CUSTOMVERTEX *>(data);
  for (int layer = 0; layer < 3; ++layer)
  {
    for (int i = 0; i < 10; ++i)
    {
      for (int k = 0; k < 10; ++k)
      {
        SetVertex(v[layer * 100 + 10 * i + k],
                  float(x) + PositionOffsetX + float(width) * float(k) / 9.0f,
                  float(y) + PositionOffsetY + float(height) * float(i) / 9.0f, layers[layer],
                  float(k) / 9.0f, float(i) / 9.0f);
      }
    }
  }
  mesh->UnlockVertexBuffer();
  mesh->LockIndexBuffer(0, &data);
  std::size_t triangle = 0;
  for (std::uint32_t layer = 0; layer < 3; ++layer)
  {
    for (std::uint32_t i = 0; i < 9; ++i)
    {
      for (std::uint32_t k = 0; k < 9; ++k)
      {
        std::uint32_t const e = layer * 100 + 10 * i + k;
        SetTriangle(mesh, data, triangle++, e, e + 10, e + 1);
        SetTriangle(mesh, data, triangle++, e + 10, e + 1, e + 11);
      }
    }
  }
  return mesh->UnlockIndexBuffer();
}

void DirectXMesh::ChangeGamma(float const &a, float const &b)
{
  this->LoadMesh(DirectoryInitializer::GetMeshFileName());
  if (!Mesh)
  {
    return;
  }
  double const power = double(a / b);
  void *data = nullptr;
  Mesh->LockVertexBuffer(0, &data);
  CUSTOMVERTEX *v = static_cast<CUSTOMVERTEX *>(data);
  for (std::uint32_t i = 0; i < Mesh->GetNumVertices(); ++i)
  {
    std::uint32_t const alpha = v[i].color >> 24;
    if (alpha == 255)
    {
      continue;
    }
    double const changed = std::floor(255.0 * std::pow(double(alpha) / 255.0, power));
    // A weight stays a byte whatever the power (a negative one would pass 255).
    std::uint32_t const byte = changed >= 255.0 ? 255u
                               : changed <= 0.0 ? 0u
                                                : std::uint32_t(changed);
    v[i].color = (v[i].color & 0x00FFFFFFu) | byte << 24;
  }
  Mesh->UnlockVertexBuffer();
}

long DirectXMesh::junk()
{
  d3d::Mesh *mesh = nullptr;
  if (this->CreateMesh(2048, 1089, mesh))
  {
    return ErrorHelper::ErrorWithCustomMessage(KVX_UNABLE_TO_CREATE_MESH, MeshCreationText);
  }
  void *data = nullptr;
  if (d3d::Failed(mesh->LockVertexBuffer(0, &data)))
  {
    return KVX_UNABLE_TO_LOCK_VERTEX_BUFFER;
  }
  CUSTOMVERTEX *v = static_cast<CUSTOMVERTEX *>(data);
  for (int r = 0; r <= 32; ++r)
  {
    for (int k = 0; k <= 32; ++k)
    {
      float const s = float(k) / 32.0f;
      float const t = float(r) / 32.0f;
      SetVertex(v[33 * r + k], 1280.0f * s, 720.0f * t, White, s * s, t * t);
    }
  }
  mesh->UnlockVertexBuffer();
  if (d3d::Failed(mesh->LockIndexBuffer(0, &data)))
  {
    return KVX_UNABLE_TO_LOCK_INDEX_BUFFER;
  }
  std::size_t triangle = 0;
  for (std::uint32_t r = 0; r < 32; ++r)
  {
    for (std::uint32_t k = 0; k < 32; ++k)
    {
      std::uint32_t const b = 33 * r + k;
      SetTriangle(mesh, data, triangle++, b, b + 34, b + 1);
      SetTriangle(mesh, data, triangle++, b, b + 33, b + 34);
    }
  }
  if (d3d::Failed(mesh->UnlockIndexBuffer()))
  {
    return KVX_UNABLE_TO_UNLOCK_INDEX_BUFFER;
  }
  return this->WriteMesh(DirectoryInitializer::GetMeshFileName());
}
} // namespace kvx
