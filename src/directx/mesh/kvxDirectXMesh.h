// kvx::DirectXMesh holds the warp mesh the Direct3D display draws every
// frame: vertices in drawing-area pixels with a colour whose alpha byte is
// the blend weight and a texture coordinate into the display's input
// texture, one subset. It makes empty meshes of a given size for the mesh
// writers, the built-in meshes (the identity mesh shown while calibrating,
// a three-colour identity mesh and a test mesh), and loads and saves .x
// files.
//
//   auto mesh = kvx::MakeNew<kvx::DirectXMesh>();
//   mesh->SetDevice(device);
//   mesh->SetDefaultMesh(0, 0, 1920, 1080);
//   mesh->RenderTexture();
#ifndef kvxDirectXMesh_h
#define kvxDirectXMesh_h

#include "kvxD3DDevice.h"
#include "kvxD3DX.h"
#include "kvxObject.h"
#include "kvxSetGet.h"

namespace kvx
{
namespace d3d = platform::d3d;

// The vertex of every Direct3D mesh (format 0x142: position, colour, one
// texture coordinate), 24 bytes.
struct CUSTOMVERTEX
{
  float x, y, z;
  d3d::D3DCOLOR color;
  float u, v;
};
static_assert(sizeof(CUSTOMVERTEX) == 24, "the vertex is stored as the file format gives it");

constexpr std::uint32_t D3DFVF_CUSTOMVERTEX =
    d3d::D3DFVF_XYZ | d3d::D3DFVF_DIFFUSE | d3d::D3DFVF_TEX1;

class DirectXMesh : public Object
{
  kvxTypeMacro(DirectXMesh, Object);
  kvxNewMacro(DirectXMesh);
  kvxNoCopyMacro(DirectXMesh);

public:
  void PrintSelf(std::ostream &os, Indent indent) const override;

  // Keeps one reference to `device`, releasing the one held.
  void SetDevice(d3d::Device *device);
  d3d::Device *GetDevice() const { return Device; }
  // Releases the mesh and the device.
  void Unitialize();
  d3d::Mesh *GetMesh() const { return Mesh; }
  float GetPositionOffsetX() const { return PositionOffsetX; }
  float GetPositionOffsetY() const { return PositionOffsetY; }
  // Draws subset 0 with the device's current state; nothing without a mesh.
  void RenderTexture();

  // A managed mesh of the vertex format, 32-bit indices when either count
  // passes 65,534; logs a failure and returns its code.
  static long CreateMesh(unsigned long faces, unsigned long vertices, d3d::Device *device,
                         d3d::Mesh *&mesh);
  // The same on the held device, replacing the current mesh.
  long CreateMesh(unsigned long faces, unsigned long vertices, d3d::Mesh *&mesh);
  // 0, or E_FAIL (logged with the file's name) leaving no mesh.
  long LoadMesh(char const *file);
  // The current mesh in binary .x form: 0 or KVX_UNABLE_TO_WRITE_MESH_TO_DISK.
  int WriteMesh(char const *file);
  // The identity mesh of the rectangle: 4 triangles over 8 vertices.
  long SetDefaultMesh(int const &x, int const &y, int const &width, int const &height);
  // Three layers (red, green, blue) of a 10 x 10 grid over the rectangle.
  long SetDefaultMultiColorMesh(int const &x, int const &y, int const &width, int const &height);
  // The default mesh file's blend weights raised to the power a / b.
  void ChangeGamma(float const &a, float const &b);
  long SimplifyMesh() { return 0; }
  // A 33 x 33 test grid written to the default mesh file.
  long junk();

protected:
  DirectXMesh() = default;
  ~DirectXMesh() override;

  d3d::Mesh *Mesh = nullptr;
  d3d::Device *Device = nullptr;
  float PositionOffsetX = -0.5f;
  float PositionOffsetY = -0.5f;
};
} // namespace kvx

#endif
