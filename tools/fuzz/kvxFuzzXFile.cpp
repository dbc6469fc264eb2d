// Fuzz target: the DirectX .x mesh reader on a file of either form; what it
// reads must hold together and come back unchanged from both writers.
// Links: kvxPlatformD3D
#include "kvxFuzzSupport.h"
#include "kvxXFile.h"

#include <cstring>

namespace
{
using kvx::platform::d3d::XMeshData;

void Check(XMeshData const &mesh)
{
  std::size_t const vertices = mesh.Positions.size() / 3;
  if (vertices == 0 || mesh.Positions.size() % 3 != 0 || mesh.Triangles.size() % 3 != 0 ||
      (!mesh.Colours.empty() && mesh.Colours.size() != vertices) ||
      (!mesh.TextureCoordinates.empty() && mesh.TextureCoordinates.size() != 2 * vertices))
  {
    kvx::fuzz::Fail("a mesh read is not consistent");
  }
  for (std::uint32_t index : mesh.Triangles)
  {
    if (index >= vertices)
    {
      kvx::fuzz::Fail("a triangle corner lies outside the vertices");
    }
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  std::string const file = kvx::fuzz::WriteInput(data, size, "mesh.x");
  XMeshData mesh;
  std::string why;
  if (!kvx::platform::d3d::ReadXFile(file.c_str(), mesh, why))
  {
    return 0;
  }
  Check(mesh);
  for (bool binary : {false, true})
  {
    std::string const copy = kvx::fuzz::File(binary ? "copy-bin.x" : "copy-txt.x");
    XMeshData again;
    if (!kvx::platform::d3d::WriteXFile(copy.c_str(), mesh, binary, why) ||
        !kvx::platform::d3d::ReadXFile(copy.c_str(), again, why))
    {
      kvx::fuzz::Fail("a mesh read cannot be written and read again");
    }
    // NaN never equals itself: compare the bytes of the floats (an empty
    // vector may hold no storage at all, which memcmp must not be given).
    auto const sameBytes = [](auto const &a, auto const &b)
    {
      return a.size() == b.size() &&
             (a.empty() || std::memcmp(a.data(), b.data(), sizeof(a[0]) * a.size()) == 0);
    };
    bool const same = again.Triangles == mesh.Triangles && again.Colours == mesh.Colours &&
                      sameBytes(again.Positions, mesh.Positions) &&
                      sameBytes(again.TextureCoordinates, mesh.TextureCoordinates);
    if (!same)
    {
      kvx::fuzz::Fail("a mesh changed on its way through a writer");
    }
  }
  return 0;
}
