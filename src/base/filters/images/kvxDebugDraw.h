// kvx::DebugDraw draws grids of correspondences, triangle meshes and single
// triangles as one-pixel lines into 8-bit images, for the diagnostic
// pictures other subsystems write through the image writer. All operations
// are static and draw in place into an image the caller made; positions
// outside the image land on its border (nothing is written outside).
//
//   // a 200-pixel margin around the area drawn:
//   image->SetWidth(w + 400); image->SetHeight(h + 400); image->Allocate(); image->Zero();
//   unsigned char const white = 255;
//   kvx::DebugDraw::Draw(image, white, *grid, *points, -200, -200);
#ifndef kvxDebugDraw_h
#define kvxDebugDraw_h

#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxNonUniformRectilinearGrid.h"
#include "kvxObject.h"
#include "kvxRectilinearGrid.h"
#include "kvxTriangleMesh.h"
#include "kvxVector2.h"

namespace kvx
{
class DebugDraw : public Object
{
public:
  kvxTypeMacro(DebugDraw, Object);

  // The four edges of every cell of the grid's points (node (j, i) is point
  // i * numx + j), each point drawn at (x - offsetX, y - offsetY); a cell
  // with a missing corner is skipped. Instances for one- and three-channel
  // byte images (three channels get (value, value, value)).
  template <class TImage>
  static void Draw(TImage *image, unsigned char const &value, NonUniformRectilinearGrid const &grid,
                   DataArray<Vector2> const &points, int const &offsetX, int const &offsetY);
  // The same over the node counts of a rectilinear grid; every cell drawn.
  static void Draw(Data2D<unsigned char, 1> *image, unsigned char const &value,
                   RectilinearGrid const &grid, DataArray<Vector2> const &points,
                   int const &offsetX, int const &offsetY);
  // Every triangle of the mesh at the caller's points (indexed by the
  // mesh's own point numbers).
  static void Draw(Data2D<unsigned char, 1> *image, unsigned char const &value,
                   TriangleMesh const &mesh, DataArray<Vector2> const &points);

  // The triangle of points[corners[0..2]]: edges 0-1, 2-1, 2-0. `value` is
  // one byte or a colour of three.
  template <class TImage>
  static void DrawTriangle(TImage *image, unsigned char const *value, Vector2 const *points,
                           int *corners);
  // The same at (offsetX + trunc(x scale), offsetY + trunc(y scale)); warns
  // when a corner has a negative coordinate and draws it all the same.
  template <class TImage>
  static void DrawTriangleScale(TImage *image, unsigned char const *value, Vector2 const *points,
                                int *corners, float const &scale, int offsetX, int offsetY);

  // Every triangle whose corners are all present, in the colour.
  static void DrawMesh(Data2D<unsigned char, 3> *image, TriangleMesh const *mesh,
                       Vector2 const *points, unsigned char const *colour);
  static void DrawMesh(Data2D<unsigned char, 1> *image, TriangleMesh const *mesh,
                       Vector2 const *points, unsigned char const &value);
  // Every triangle whose skip flag is 0 (one flag per triangle, required).
  static void DrawMesh(Data2D<unsigned char, 1> *image, TriangleMesh const *mesh,
                       Vector2 const *points, DataArray<unsigned char> const *skip,
                       unsigned char const &value);
  // Scaled and shifted by 20 and 20; a null skip array draws every triangle.
  static void DrawMeshScale(Data2D<unsigned char, 1> *image, TriangleMesh const *mesh,
                            Vector2 const *points, DataArray<unsigned char> const *skip,
                            float const &scale, unsigned char const &value);
  static void DrawMeshScale(Data2D<unsigned char, 1> *image, TriangleMesh const *mesh,
                            Vector2 const *points, float const &scale, unsigned char const &value,
                            int offsetX, int offsetY);
  // The one-channel DrawMesh with the array's points; the triangle number
  // (which must name a triangle) does not change the picture.
  static void DrawBigRecMesh1(Data2D<unsigned char, 1> *image, unsigned char const &value,
                              TriangleMesh const *const mesh,
                              DataArray<Vector2> const *const points, int const &triangleNumber);

protected:
  DebugDraw() = default;
  ~DebugDraw() override = default;

private:
  kvxNoCopyMacro(DebugDraw);
};

extern template void DebugDraw::Draw<Data2D<unsigned char, 1>>(Data2D<unsigned char, 1> *,
                                                               unsigned char const &,
                                                               NonUniformRectilinearGrid const &,
                                                               DataArray<Vector2> const &,
                                                               int const &, int const &);
extern template void DebugDraw::Draw<Data2D<unsigned char, 3>>(Data2D<unsigned char, 3> *,
                                                               unsigned char const &,
                                                               NonUniformRectilinearGrid const &,
                                                               DataArray<Vector2> const &,
                                                               int const &, int const &);
extern template void DebugDraw::DrawTriangle<Data2D<unsigned char, 1>>(Data2D<unsigned char, 1> *,
                                                                       unsigned char const *,
                                                                       Vector2 const *, int *);
extern template void DebugDraw::DrawTriangle<Data2D<unsigned char, 3>>(Data2D<unsigned char, 3> *,
                                                                       unsigned char const *,
                                                                       Vector2 const *, int *);
extern template void
DebugDraw::DrawTriangleScale<Data2D<unsigned char, 1>>(Data2D<unsigned char, 1> *,
                                                       unsigned char const *, Vector2 const *,
                                                       int *, float const &, int, int);
} // namespace kvx

#endif
