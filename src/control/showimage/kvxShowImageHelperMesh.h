// kvx::ShowImageHelperMesh warps a picture in software before it reaches one
// used monitor: the calibration mesh that the last mesh output left
// (kvx::CreateMeshWarpingRepresentation::m_CalibrationMesh, with its texture
// coordinates and blend values) carries the picture, scaled to the texture,
// onto the monitor, dimmed by the blend. Without that mesh nothing can be
// shown (1). In wire-frame mode the mesh's edges are drawn over the result.
//
//   auto helper = kvx::MakeNew<kvx::ShowImageHelperMesh>();
//   helper->SetDisplay(display);
//   helper->BeginShow();
//   for (int k = used - 1; k >= 0; --k) helper->ShowImageOnMonitor(k, picture);
//   helper->EndShow();
#ifndef kvxShowImageHelperMesh_h
#define kvxShowImageHelperMesh_h

#include "kvxDataArray.h"
#include "kvxShowImageHelper.h"
#include "kvxVector2.h"

namespace kvx
{
class ShowImageHelperMesh : public ShowImageHelper
{
  kvxTypeMacro(ShowImageHelperMesh, ShowImageHelper);
  kvxNewMacro(ShowImageHelperMesh);
  kvxNoCopyMacro(ShowImageHelperMesh);

public:
  // Starts the emulator when emulating and forgets the texture coordinates
  // scaled for the previous picture; 0.
  int BeginShow() override;
  // 1 without the calibration mesh, its texture coordinates or its blend
  // values; an allocation error of the output; else 0.
  int ShowImageOnMonitor(int const &k, Picture *picture) override;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  ShowImageHelperMesh() = default;
  ~ShowImageHelperMesh() override;

  // The picture warped into a new output (the caller releases it) whose
  // pixel (0, 0) is display position (left, top); wire-frame edges drawn
  // when on. 1 without the calibration mesh, 89 when the output cannot be
  // allocated.
  int Warp(Picture *picture, int const &left, int const &top, int const &width, int const &height,
           Picture *&output);
  // The texture coordinates in pixels of `picture`, made once per show.
  DataArray<Vector2> *ScaledTextureCoordinates(Picture const *picture);
  // Every edge of the calibration mesh at the mesh's own coordinates.
  static void DrawWireFrame(Picture *output);

  DataArray<Vector2> *m_ScaledTuv = nullptr;
};
} // namespace kvx

#endif
