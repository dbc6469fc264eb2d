// kvx::CreateIridasMesh writes, per projector, a FrameCycler text mesh
// ("IridasMesh<i>" in the temporary directory): every texture-mesh point
// with its position in the projector's picture, its blend alpha and its
// texture coordinate, then every triangle the projector draws. All
// projectors' triangles are also drawn into the diagnostic mesh picture.
//
//   writer->DuplicateInputs(main);
//   if (int err = writer->Update()) return err;
#ifndef kvxCreateIridasMesh_h
#define kvxCreateIridasMesh_h

#include "kvxCreateWarpingRepresentation.h"
#include "kvxVector2.h"

#include <ostream>

namespace kvx
{
class CreateIridasMesh : public CreateWarpingRepresentation
{
public:
  kvxTypeMacro(CreateIridasMesh, CreateWarpingRepresentation);
  kvxNewMacro(CreateIridasMesh);

  // 0, or 1 when a mesh file cannot be created (earlier files stay, the
  // picture is not written).
  int Update() override;
  // The playback software's settings file, for every file index.
  int GetRemoteFileName(char *const name, int const &fileIndex) override;
  using CreateWarpingRepresentation::GetLocalOutputFileNameBase;
  int GetLocalOutputFileNameBase(char *const name) override;

  // The four header lines.
  static void CreateHeader(std::ostream &os, int const &numPoints, int const &numTriangles);
  // One point line: position, alpha, texture coordinate.
  static void AddPoint(std::ostream &os, Vector2 const &position, float const &alpha,
                       Vector2 const &texture);
  // One triangle line, its vertex numbers as given.
  static void AddTriangle(std::ostream &os, int const *vertices);

protected:
  CreateIridasMesh() = default;
  ~CreateIridasMesh() override = default;

  // Prepares one point of the projector at (column, row) whose monitor
  // starts at (left, top) and writes it: an unset input position becomes
  // (-5, -5) with alpha 0; with an overlapping monitor array the texture
  // coordinate becomes the one within the projector's own share.
  void AddPoint(std::ostream &os, Vector2 const &input, float alpha, Vector2 const &texture,
                int const &column, int const &row, int const &left, int const &top,
                int const &monitorWidth, int const &monitorHeight, int const &totalWidth,
                int const &totalHeight) const;

  kvxNoCopyMacro(CreateIridasMesh);
};
} // namespace kvx

#endif
