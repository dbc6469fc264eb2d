// kvx::CreateSanyoWarping writes, for each projector, the grid warp in the
// settings-file form of a Sanyo projector's geometry correction
// ("<binary dir>../HKT/SanyoProjector-<forward|reverse><n>.spw": a fixed
// header, the "[Grid]" points in tenths of a pixel, a fixed footer) with a
// picture of the grid. Input and output are always 1024 x 768 and the grid
// 9 x 7, whatever the panel.
//
//   auto *w = kvx::CreateSanyoWarping::New();
//   w->DuplicateInputs(mainWriter);
//   w->SetScreenSpaceRec(region->GetScreenSpaceRec());
//   int err = w->Update();   // forward and reverse per projector
//   w->Release();
#ifndef kvxCreateSanyoWarping_h
#define kvxCreateSanyoWarping_h

#include "kvxCreateSiliconOptixWarping.h"

#include <cstdio>
#include <string>

namespace kvx
{
class CreateSanyoWarping : public CreateSiliconOptixWarping
{
public:
  kvxTypeMacro(CreateSanyoWarping, CreateSiliconOptixWarping);
  kvxNewMacro(CreateSanyoWarping);

  // The picture, then the warp file; the warp file's result.
  int WriteWarpingFile(int const &fileNumber, int const &direction, RectilinearGrid const &grid,
                       DataArray<Vector2> const &points, int const &inputWidth,
                       int const &inputHeight, int const &outputWidth,
                       int const &outputHeight) override;

  // The warp file; the four sizes are not used. 0, or 3 when it cannot be
  // written.
  static int WriteSanyoWarpingFile(char const *path, int const &direction,
                                   RectilinearGrid const &grid, DataArray<Vector2> const &points,
                                   int const &inputWidth, int const &inputHeight,
                                   int const &outputWidth, int const &outputHeight);
  static void WriteHeader(std::string &text);
  static void WriteFooter(std::string &text);
  // A coordinate in tenths of a pixel, rounded half up.
  static long long Tenths(float const &value);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  CreateSanyoWarping();
  ~CreateSanyoWarping() override = default;

  kvxNoCopyMacro(CreateSanyoWarping);
};
} // namespace kvx

#endif
