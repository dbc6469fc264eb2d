// Reads and writes DirectX .x files that hold one triangle mesh of
// positions, vertex colours and texture coordinates (the "Mesh" object
// with its "MeshVertexColors" and "MeshTextureCoords"), in the text form
// ("xof 0303txt 0032") and the binary form ("xof 0303bin 0032"). The reader
// skips templates, frames and every other object, takes the first mesh it
// finds and fans polygons into triangles; a malformed file is refused with
// a reason, never read past its end. Files are written to a temporary name
// beside the target and renamed into place.
//
//   kvx::platform::d3d::XMeshData mesh; std::string why;
//   if (!kvx::platform::d3d::ReadXFile("QuorvaneData", mesh, why)) log(why);
#ifndef kvxXFile_h
#define kvxXFile_h

#include <cstdint>
#include <string>
#include <vector>

namespace kvx
{
namespace platform
{
namespace d3d
{
struct XMeshData
{
  std::vector<float> Positions;          // x, y, z a vertex
  std::vector<std::uint32_t> Colours;    // ARGB a vertex (empty: none in the file)
  std::vector<float> TextureCoordinates; // u, v a vertex (empty: none in the file)
  std::vector<std::uint32_t> Triangles;  // three vertex numbers a triangle
};

bool ReadXFile(char const *file, XMeshData &mesh, std::string &error);
bool WriteXFile(char const *file, XMeshData const &mesh, bool binary, std::string &error);
} // namespace d3d
} // namespace platform
} // namespace kvx

#endif
