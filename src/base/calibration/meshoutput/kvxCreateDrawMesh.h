// kvx::CreateDrawMesh draws every used monitor's mesh, in projector input
// pixels and shaded by its blend alphas, into one diagnostic picture
// ("full-mesh.tif" in the temporary directory). Its edge drawing is shared
// by the writers that also draw their meshes.
//
//   writer->DuplicateInputs(main);
//   writer->Update(); // always 0
#ifndef kvxCreateDrawMesh_h
#define kvxCreateDrawMesh_h

#include "kvxCreateWarpingRepresentation.h"
#include "kvxData2D.h"
#include "kvxSmartPointer.h"

#include <string>

namespace kvx
{
class CreateDrawMesh : public CreateWarpingRepresentation
{
public:
  kvxTypeMacro(CreateDrawMesh, CreateWarpingRepresentation);
  kvxNewMacro(CreateDrawMesh);

  // Writes the picture; a picture that cannot be made or written is only
  // logged, so the result is always 0.
  int Update() override;

  // The name of the diagnostic picture, in the temporary directory.
  static std::string GetPictureFileName();

  // The colour of projector i: 255 in channel i mod 3.
  static void GetProjectorColour(int const &i, unsigned char colour[3]);
  // An edge from (x0, y0) weighted w0 to (x1, y1) weighted w1: each channel
  // whose colour is non-zero becomes the colour times the weight at that
  // point; points outside the picture land on its border.
  static void DrawEdge(Data2D<unsigned char, 3> *picture, unsigned char const colour[3],
                       int const &x0, int const &y0, float const &w0, int const &x1,
                       int const &y1, float const &w1);
  // The three edges of triangle t of the mesh, between the input positions
  // of its corners rounded to the nearest pixel, weighted by their alphas;
  // nothing when a corner has no position or alpha.
  static void DrawTriangle(Data2D<unsigned char, 3> *picture, unsigned char const colour[3],
                           TriangleMesh const *mesh, DataArray<Vector2> const *positions,
                           DataArray<float> const *alphas, int const &triangle);
  // A zeroed picture of the display's whole window, or null (logged).
  static SmartPointer<Data2D<unsigned char, 3>> NewFullWindowPicture(Display const *display);

protected:
  CreateDrawMesh() = default;
  ~CreateDrawMesh() override = default;

  kvxNoCopyMacro(CreateDrawMesh);
};
} // namespace kvx

#endif
