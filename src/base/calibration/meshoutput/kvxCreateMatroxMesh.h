// kvx::CreateMatroxMesh hands the calibration of all projectors, as one
// vertex and triangle list, to the graphics card's blend library
// ("<bin>/libmtxblend.so", loaded by absolute path, entry "SetMesh") and
// writes a text dump of what it hands over ("full-mesh.txt" in the
// temporary directory). The library stays loaded for the life of the
// process.
//
//   auto writer = kvx::MakeNew<kvx::CreateMatroxMesh>();
//   writer->DuplicateInputs(main);
//   if (int err = writer->Update()) return err;
#ifndef kvxCreateMatroxMesh_h
#define kvxCreateMatroxMesh_h

#include "kvxCreateWarpingRepresentation.h"

#include <cstdint>
#include <string>

namespace kvx
{
// The structures "SetMesh" receives, little-endian and packed.
struct MatroxMeshHeader
{
  std::int32_t NumVertices;
  std::int32_t NumTriangles;
  std::int32_t One;
  std::int32_t Two;
};
struct MatroxVertex
{
  float X, Y, Alpha, U, V;
};
struct MatroxTriangle
{
  std::int32_t Vertex[3];
};
static_assert(sizeof(MatroxMeshHeader) == 16 && sizeof(MatroxVertex) == 20 &&
                  sizeof(MatroxTriangle) == 12,
              "the library takes the structures unpadded");

class CreateMatroxMesh : public CreateWarpingRepresentation
{
public:
  kvxTypeMacro(CreateMatroxMesh, CreateWarpingRepresentation);
  kvxNewMacro(CreateMatroxMesh);

  // 0 once handed over; 1 when the dump cannot be written or the library
  // or its entry is missing (the dump is then still written).
  int Update() override;
  using CreateWarpingRepresentation::GetLocalOutputFileNameBase;
  int GetLocalOutputFileNameBase(char *const name) override;

  // The library's path and the dump's.
  static std::string LibraryPath();
  static std::string DebugFileName();

protected:
  CreateMatroxMesh() = default;
  ~CreateMatroxMesh() override = default;

  // Loads the library and finds "SetMesh": 1 on success, 0 otherwise.
  int GetLibraryAPI();
  // 1 without a library or once freed, 0 when freeing fails.
  int ReleaseLibraryAPI();

  void *m_Library = nullptr;

  kvxNoCopyMacro(CreateMatroxMesh);
};
} // namespace kvx

#endif
