// What the grid-sampling writers (the Silicon Optix and Sanyo grid files)
// need of each projector before they sample it: its monitor rectangle, its
// measured input-space mesh, the screen position of every mesh point and its
// screen-space rectangle, all checked before any file is written.
//
//   std::vector<kvx::gridwarps::SampledProjector> projectors;
//   if (int err = kvx::gridwarps::FindSampledProjectors(*writer, rect, 33, 25, "SampleX",
//                                                       "SampleY", projectors)) return err;
#ifndef kvxGridWarpSampling_h
#define kvxGridWarpSampling_h

#include "kvxDataArray.h"
#include "kvxRectangle.h"
#include "kvxVector2.h"

#include <vector>

namespace kvx
{
class CreateWarpingRepresentation;
class RectilinearGrid;
class TriangleMesh;

namespace gridwarps
{
struct SampledProjector
{
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  TriangleMesh const *InputSpaceMesh = nullptr;
  DataArray<Vector2> const *ScreenPoints = nullptr;
  Rectangle ScreenRectangle;
};

// Every projector of the writer, in order. 0, or 149 (custom text naming
// the key) for a sample count below 2, a missing display or a projector
// without calibration data.
int FindSampledProjectors(CreateWarpingRepresentation const &writer,
                          Rectangle const &screenSpaceRectangle, int const &samplesX,
                          int const &samplesY, char const *keyX, char const *keyY,
                          std::vector<SampledProjector> &projectors);

// 0, or 149 (custom text) when the writer lacks the display, the texture
// mesh or a projector's input position for every texture-mesh point.
int CheckMeshInputs(CreateWarpingRepresentation const &writer);

// Fills the unset nodes of a grid of samples with a smoother over the whole
// grid: 1 the second-derivative one, otherwise the polynomial one (set
// nodes weigh 1, unset ones 0). 0, or 89 without memory.
int SmoothUnsetNodes(RectilinearGrid *grid, DataArray<Vector2> *points, int const &method);

// Runs the writer's Forward and then its Reverse, as switched on, for every
// projector in order; the first error ends the run.
template <class TWriter>
int SampleEveryProjector(TWriter &writer, std::vector<SampledProjector> const &projectors,
                         bool const &forward, bool const &reverse, int const &inputWidth,
                         int const &inputHeight, int const &outputWidth, int const &outputHeight)
{
  for (int p = 0; p < static_cast<int>(projectors.size()); ++p)
  {
    SampledProjector const &s = projectors[static_cast<size_t>(p)];
    int err = 0;
    if (forward)
    {
      err =
          writer.Forward(p, s.Left, s.Top, s.Width, s.Height, inputWidth, inputHeight, outputWidth,
                         outputHeight, *s.InputSpaceMesh, *s.ScreenPoints, s.ScreenRectangle);
    }
    if (reverse && !err)
    {
      err =
          writer.Reverse(p, s.Left, s.Top, s.Width, s.Height, inputWidth, inputHeight, outputWidth,
                         outputHeight, *s.InputSpaceMesh, *s.ScreenPoints, s.ScreenRectangle);
    }
    if (err)
    {
      return err;
    }
  }
  return 0;
}
} // namespace gridwarps
} // namespace kvx

#endif
