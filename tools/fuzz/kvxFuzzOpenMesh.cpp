// Fuzz target: the OPENMESH (.ol) reader. What it reads must hold together
// (every face names vertices it has; counts match their arrays even after a
// failure) and must come back from the writer as the same mesh.
// Links: kvxOpenMesh
#include "kvxFuzzSupport.h"
#include "kvxOpenMesh.h"

#include <string>

namespace
{
void Check(OpenMesh const &mesh, bool read)
{
  if ((mesh.m_NumberOfVertices != 0) != (mesh.m_Vertices != nullptr) ||
      (mesh.m_NumberOfFaces != 0) != (mesh.m_Faces != nullptr))
  {
    kvx::fuzz::Fail("a count without its array, or an array without its count");
  }
  // After a failure the record holds what was read so far, faces not yet
  // read included; no caller uses it.
  for (unsigned int i = 0; read && i < mesh.m_NumberOfFaces; ++i)
  {
    for (unsigned int index : mesh.m_Faces[i].m_Index)
    {
      if (index >= mesh.m_NumberOfVertices)
      {
        kvx::fuzz::Fail("a face names a vertex the mesh does not have");
      }
    }
  }
  if (read && mesh.IsVersion(2.1) &&
      (mesh.m_NumberOfMultiTextures < 1 || mesh.m_MultiTextureNames == nullptr ||
       mesh.m_MultiTextureNames[0] == nullptr))
  {
    kvx::fuzz::Fail("a version 2.1 mesh without its texture name");
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  std::string const file = kvx::fuzz::WriteInput(data, size, "mesh.ol");
  OpenMesh mesh;
  int const result = mesh.ReadFromFile(file.c_str());
  if (result < 0 || result > 3)
  {
    kvx::fuzz::Fail("a result the reader does not document");
  }
  Check(mesh, result == 0);
  if (result != 0)
  {
    return 0;
  }
  std::string const copy = kvx::fuzz::File("copy.ol");
  OpenMesh again;
  if (mesh.WriteToFile(copy.c_str()) != 0 || again.ReadFromFile(copy.c_str()) != 0)
  {
    kvx::fuzz::Fail("a mesh read cannot be written and read again");
  }
  Check(again, true);
  if (again.m_NumberOfVertices != mesh.m_NumberOfVertices ||
      again.m_NumberOfFaces != mesh.m_NumberOfFaces || again.m_Mapping != mesh.m_Mapping ||
      again.m_Sampling != mesh.m_Sampling || again.m_Projection != mesh.m_Projection ||
      again.m_NativeXResolution != mesh.m_NativeXResolution ||
      again.m_NativeYResolution != mesh.m_NativeYResolution)
  {
    kvx::fuzz::Fail("a mesh changed on its way through the writer");
  }
  for (unsigned int i = 0; i < mesh.m_NumberOfFaces; ++i)
  {
    for (int k = 0; k < 3; ++k)
    {
      if (again.m_Faces[i].m_Index[k] != mesh.m_Faces[i].m_Index[k])
      {
        kvx::fuzz::Fail("a face changed on its way through the writer");
      }
    }
  }
  return 0;
}
