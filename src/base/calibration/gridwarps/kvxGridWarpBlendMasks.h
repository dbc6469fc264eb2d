// kvx::GridWarpBlendMasks holds what the grid-based and the Barco writers
// share: the size of the content texture, the rendering of the merged mesh's
// alphas into one blend mask per projector (each grown by five rings so that
// the device never samples an uncovered pixel next to a covered one), the
// white mask, and the diagnostic pictures of the sampled grids.
//
//   int tw, th;
//   if (int err = kvx::GridWarpBlendMasks::GetTextureSize(*writer, overlap, tw, th)) return err;
//   kvx::GridWarpBlendMasks::Write(*writer, *mesh, *uv, *alphas, 1024, 768, overlap,
//                                  "GridBasedWarp-blend");
//
// All operations are static.
#ifndef kvxGridWarpBlendMasks_h
#define kvxGridWarpBlendMasks_h

#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxVector2.h"

#include <string>

namespace kvx
{
class CreateWarpingRepresentation;
class RectilinearGrid;
class TriangleMesh;

class GridWarpBlendMasks
{
public:
  // With the graphics card's overlap, the signals of the connectivity
  // graph's wall less their overlaps; otherwise monitor 0's size. 0, or 149
  // (custom text) without the display, the graph or a signal size.
  static int GetTextureSize(CreateWarpingRepresentation const &writer, int const &useOverlap,
                            int &width, int &height);

  // A new picture, the input with every zero pixel next to a non-zero one
  // (eight neighbours) given that neighbour's value, the last one in row
  // order winning; null without memory.
  static Data2D<unsigned char, 1> *Dilate(Data2D<unsigned char, 1> const &image);

  // Renders the merged mesh (points: input positions less half a pixel)
  // with its alphas at blend resolution over the display's full window,
  // cuts out each projector's monitor, dilates it five times and writes it
  // to "<calibration dir><stem><i>.bmp"; then the white blend-size mask
  // "<calibration dir>white.bmp". Pictures that cannot be written are
  // logged only. 0, or 149 (custom text) for inputs it cannot render, 89
  // without memory.
  static int Write(CreateWarpingRepresentation const &writer, TriangleMesh const &merged,
                   DataArray<Vector2> const &textureCoordinates, DataArray<float> const &alphas,
                   int const &blendWidth, int const &blendHeight, int const &useOverlap,
                   std::string const &stem);

  // A width x height 8-bit picture of `background` with the grid's cells
  // drawn through the points in `colour` (each point at its position less
  // the offsets), written by extension; failures are logged only.
  static void WriteGridPicture(char const *path, int const &width, int const &height,
                               unsigned char const &background, unsigned char const &colour,
                               RectilinearGrid const &grid, DataArray<Vector2> const &points,
                               int const &offsetX, int const &offsetY);
};
} // namespace kvx

#endif
