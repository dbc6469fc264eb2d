// The D3DX helpers of the Direct3D stand-in: left-handed look-at and
// orthographic matrices (from GLM, in Direct3D's row-vector layout), mesh
// creation, and .x files loaded into and saved from meshes of the
// position, colour and texture format.
//
//   D3DMATRIX view; D3DXMatrixLookAtLH(&view, {w / 2, h / 2, 5}, {w / 2, h / 2, 0}, {0, -1, 0});
//   D3DXSaveMeshToX("QuorvaneData", mesh, D3DXF_FILEFORMAT_BINARY);
#ifndef kvxD3DX_h
#define kvxD3DX_h

#include "kvxD3DMesh.h"

#include <string>

namespace kvx
{
namespace platform
{
namespace d3d
{
constexpr std::uint32_t D3DXF_FILEFORMAT_BINARY = 0;
constexpr std::uint32_t D3DXF_FILEFORMAT_TEXT = 1;

D3DMATRIX *D3DXMatrixIdentity(D3DMATRIX *out);
D3DMATRIX *D3DXMatrixLookAtLH(D3DMATRIX *out, D3DVECTOR const &eye, D3DVECTOR const &at,
                              D3DVECTOR const &up);
D3DMATRIX *D3DXMatrixOrthoLH(D3DMATRIX *out, float width, float height, float zNear, float zFar);
D3DVECTOR *D3DXVec3Normalize(D3DVECTOR *out, D3DVECTOR const &v);

HRESULT D3DXCreateMeshFVF(std::uint32_t faces, std::uint32_t vertices, std::uint32_t options,
                          std::uint32_t fvf, Device *device, Mesh **mesh);
// Only meshes of the 0x142 format are saved; `why`, when given, receives
// the reason of a failure.
HRESULT D3DXSaveMeshToX(char const *file, Mesh *mesh, std::uint32_t format,
                        std::string *why = nullptr);
// A mesh of the 0x142 format (white where the file has no colours, 0, 0
// where it has no texture coordinates) with 32-bit indices when its size
// needs them.
HRESULT D3DXLoadMeshFromX(char const *file, std::uint32_t options, Device *device, Mesh **mesh,
                          std::string *why = nullptr);
} // namespace d3d
} // namespace platform
} // namespace kvx

#endif
