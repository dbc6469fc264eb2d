#include "kvxD3DX.h"

#include "kvxXFile.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstring>

namespace kvx
{
namespace platform
{
namespace d3d
{
namespace
{
std::uint32_t const MeshFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// GLM's column-vector matrix, column by column, is Direct3D's row-vector
// matrix row by row: the floats are the same.
void Store(glm::mat4 const &m, D3DMATRIX *out)
{
  for (int i = 0; i < 4; ++i)
  {
    for (int j = 0; j < 4; ++j)
    {
      out->m[i][j] = m[i][j];
    }
  }
}

void Fail(std::string *why, std::string const &text)
{
  if (why)
  {
    *why = text;
  }
}
} // namespace

D3DMATRIX *D3DXMatrixIdentity(D3DMATRIX *out)
{
  Store(glm::mat4(1.0f), out);
  return out;
}

D3DMATRIX *D3DXMatrixLookAtLH(D3DMATRIX *out, D3DVECTOR const &eye, D3DVECTOR const &at,
                              D3DVECTOR const &up)
{
  Store(glm::lookAtLH(glm::vec3(eye.x, eye.y, eye.z), glm::vec3(at.x, at.y, at.z),
                      glm::vec3(up.x, up.y, up.z)),
        out);
  return out;
}

D3DMATRIX *D3DXMatrixOrthoLH(D3DMATRIX *out, float width, float height, float zNear, float zFar)
{
  // Depth 0 at the near plane and 1 at the far one, as Direct3D clips.
  Store(glm::orthoLH_ZO(-width / 2, width / 2, -height / 2, height / 2, zNear, zFar), out);
  return out;
}

D3DVECTOR *D3DXVec3Normalize(D3DVECTOR *out, D3DVECTOR const &v)
{
  float const length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  *out = length > 0 ? D3DVECTOR{v.x / length, v.y / length, v.z / length} : D3DVECTOR{0, 0, 0};
  return out;
}

HRESULT D3DXCreateMeshFVF(std::uint32_t faces, std::uint32_t vertices, std::uint32_t options,
                          std::uint32_t fvf, Device *device, Mesh **mesh)
{
  return Mesh::Create(faces, vertices, options, fvf, device, mesh);
}

HRESULT D3DXSaveMeshToX(char const *file, Mesh *mesh, std::uint32_t format, std::string *why)
{
  if (!file || !mesh || mesh->GetFVF() != MeshFormat ||
      (format != D3DXF_FILEFORMAT_BINARY && format != D3DXF_FILEFORMAT_TEXT))
  {
    Fail(why, "no mesh of the position, colour and texture format to save");
    return D3DERR_INVALIDCALL;
  }
  void *vertexData = nullptr;
  void *indexData = nullptr;
  if (Failed(mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertexData)) ||
      Failed(mesh->LockIndexBuffer(D3DLOCK_READONLY, &indexData)))
  {
    Fail(why, "the mesh cannot be locked");
    return D3DERR_INVALIDCALL;
  }
  XMeshData data;
  std::uint32_t const vertices = mesh->GetNumVertices();
  data.Positions.resize(3 * std::size_t(vertices));
  data.Colours.resize(vertices);
  data.TextureCoordinates.resize(2 * std::size_t(vertices));
  unsigned char const *v = static_cast<unsigned char const *>(vertexData);
  for (std::uint32_t i = 0; i < vertices; ++i, v += 24)
  {
    std::memcpy(&data.Positions[3 * std::size_t(i)], v, 12);
    std::memcpy(&data.Colours[i], v + 12, 4);
    std::memcpy(&data.TextureCoordinates[2 * std::size_t(i)], v + 16, 8);
  }
  std::size_t const indices = 3 * std::size_t(mesh->GetNumFaces());
  data.Triangles.resize(indices);
  for (std::size_t i = 0; i < indices; ++i)
  {
    data.Triangles[i] = mesh->Has32BitIndices() ? static_cast<std::uint32_t const *>(indexData)[i]
                                                : static_cast<std::uint16_t const *>(indexData)[i];
  }
  mesh->UnlockIndexBuffer();
  mesh->UnlockVertexBuffer();
  std::string error;
  if (!WriteXFile(file, data, format == D3DXF_FILEFORMAT_BINARY, error))
  {
    Fail(why, error);
    return E_FAIL;
  }
  return D3D_OK;
}

HRESULT D3DXLoadMeshFromX(char const *file, std::uint32_t options, Device *device, Mesh **mesh,
                          std::string *why)
{
  if (!mesh)
  {
    return D3DERR_INVALIDCALL;
  }
  *mesh = nullptr;
  if (!device)
  {
    Fail(why, "no device to load the mesh on");
    return D3DERR_INVALIDCALL;
  }
  XMeshData data;
  std::string error;
  if (!ReadXFile(file, data, error))
  {
    Fail(why, error);
    return E_FAIL;
  }
  std::uint32_t const vertices = std::uint32_t(data.Positions.size() / 3);
  std::uint32_t const faces = std::uint32_t(data.Triangles.size() / 3);
  if (faces == 0)
  {
    Fail(why, std::string(file) + " holds a mesh without triangles");
    return E_FAIL;
  }
  if (vertices > 65534 || faces > 65534)
  {
    options |= D3DXMESH_32BIT;
  }
  Mesh *made = nullptr;
  HRESULT const hr = Mesh::Create(faces, vertices, options, MeshFormat, device, &made);
  if (Failed(hr))
  {
    Fail(why, "no mesh of that size");
    return hr;
  }
  void *vertexData = nullptr;
  void *indexData = nullptr;
  made->LockVertexBuffer(0, &vertexData);
  unsigned char *v = static_cast<unsigned char *>(vertexData);
  for (std::uint32_t i = 0; i < vertices; ++i, v += 24)
  {
    std::memcpy(v, &data.Positions[3 * std::size_t(i)], 12);
    std::uint32_t const colour = data.Colours.empty() ? 0xFFFFFFFFu : data.Colours[i];
    std::memcpy(v + 12, &colour, 4);
    float const uv[2] = {data.TextureCoordinates.empty() ? 0.0f : data.TextureCoordinates[2 * i],
                         data.TextureCoordinates.empty() ? 0.0f
                                                         : data.TextureCoordinates[2 * i + 1]};
    std::memcpy(v + 16, uv, 8);
  }
  made->UnlockVertexBuffer();
  made->LockIndexBuffer(0, &indexData);
  for (std::size_t i = 0; i < data.Triangles.size(); ++i)
  {
    if (made->Has32BitIndices())
    {
      static_cast<std::uint32_t *>(indexData)[i] = data.Triangles[i];
    }
    else
    {
      static_cast<std::uint16_t *>(indexData)[i] = static_cast<std::uint16_t>(data.Triangles[i]);
    }
  }
  made->UnlockIndexBuffer();
  *mesh = made;
  return D3D_OK;
}
} // namespace d3d
} // namespace platform
} // namespace kvx
