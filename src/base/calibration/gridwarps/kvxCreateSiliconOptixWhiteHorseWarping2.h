// kvx::CreateSiliconOptixWhiteHorseWarping2 is the grid-based writer set up
// for a Silicon Optix warper: its reverse maps (per projector, a grid over
// the normalised monitor with the normalised content position at each node)
// are written in pixels as the grid text file, one folder above the
// calibration directory ("<information dir>SiliconOptix-reverse<n>.txt"),
// with the grid-based writer's pictures and blend masks.
//
//   auto *w = kvx::CreateSiliconOptixWhiteHorseWarping2::New();
//   w->DuplicateInputs(mainWriter);
//   int err = w->Update();
//   w->Release();
//
// Sizes and sampling come from "WhiteHorse_OutputSpaceNumx/y" and
// "WhiteHorse_SampleX/Y"; the blend size equals the output size.
#ifndef kvxCreateSiliconOptixWhiteHorseWarping2_h
#define kvxCreateSiliconOptixWhiteHorseWarping2_h

#include "kvxCreateGridBasedWarping.h"

namespace kvx
{
class CreateSiliconOptixWhiteHorseWarping2 : public CreateGridBasedWarping
{
public:
  kvxTypeMacro(CreateSiliconOptixWhiteHorseWarping2, CreateGridBasedWarping);
  kvxNewMacro(CreateSiliconOptixWhiteHorseWarping2);

  // The grid text file, "LastCalibration/" cut out of the path: direction,
  // rows, columns, the blend and output sizes, four lines "1", then per
  // node the point in blend pixels. 0, or 3 when it cannot be written.
  int WriteWarpingFile(char const *path, int const &direction, RectilinearGrid const &grid,
                       DataArray<Vector2> const &points, int const &columns,
                       int const &rows) override;

protected:
  CreateSiliconOptixWhiteHorseWarping2();
  ~CreateSiliconOptixWhiteHorseWarping2() override = default;

  kvxNoCopyMacro(CreateSiliconOptixWhiteHorseWarping2);
};
} // namespace kvx

#endif
