// Fuzz target: the triangle-mesh reader on a file (text) and on a stream
// (binary when the first byte is odd); what it builds must hold together.
// Links: kvxFilters
#include "kvxFuzzSupport.h"
#include "kvxSmartPointer.h"
#include "kvxWriteTriangleMesh.h"

#include <sstream>

namespace
{
void CheckMesh(kvx::WriteTriangleMesh *reader)
{
  kvx::TriangleMesh *mesh = reader->GetTriMesh();
  if (!mesh)
  {
    kvx::fuzz::Fail("a mesh read with 0 is missing");
  }
  int const p = mesh->GetNumPoints();
  for (int t = 0; t < mesh->GetNumTriangles(); ++t)
  {
    int corners[3];
    mesh->GetTriangleVerticiesInArray(t, corners);
    for (int k : corners)
    {
      if (k < 0 || k >= p)
      {
        kvx::fuzz::Fail("a triangle corner lies outside the points");
      }
    }
  }
  mesh->TotalSignedArea();
  std::ostringstream os;
  reader->Print(os);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  kvx::fuzz::Split const in = kvx::fuzz::SplitSelector(data, size);
  std::string const file = kvx::fuzz::WriteInput(in.Rest, "mesh.trimesh");
  auto reader = kvx::MakeNew<kvx::WriteTriangleMesh>();
  reader->SetFileName(file);
  if (reader->Read() == 0)
  {
    CheckMesh(reader);
  }
  std::istringstream stream{std::string(in.Rest)};
  auto binary = kvx::MakeNew<kvx::WriteTriangleMesh>();
  binary->SetIsBinary(in.Selector & 1);
  if (binary->Read(&stream) == 0)
  {
    CheckMesh(binary);
  }
  return 0;
}
