// kvx::MultiCameraToScreenTransform carries every projector's spot positions
// from the cameras into screen space for the screen types whose warps can be
// inverted: each camera that sees the projector inverts its camera-to-screen
// warp at the spot, and the cameras' screen points are blended by the camera
// weights. The result becomes the projector's processed correspondences and
// its correspondence state names the screen space.
//
//   auto *t = kvx::MultiCameraToScreenTransform::New();
//   t->SetScreenRegion(region);
//   t->SetSpatialConnectivity(connectivity);
//   t->SetAllProjectorCalibration(n, all);
//   int e = t->Update();   // 0, or the code of the step that failed
//   t->Release();
#ifndef kvxMultiCameraToScreenTransform_h
#define kvxMultiCameraToScreenTransform_h

#include "kvxFindMultiCameraToScreenTransform.h"

#include <functional>

namespace kvx
{
class MultiCameraToScreenTransform : public FindMultiCameraToScreenTransform
{
public:
  kvxTypeMacro(MultiCameraToScreenTransform, FindMultiCameraToScreenTransform);
  kvxNewMacro(MultiCameraToScreenTransform);

  // The correspondence state a screen type's screen space is recorded as;
  // -1 for an unknown type.
  static int GetCorrespondenceStateForScreenType(int const &type);

  // Camera c's pixel (u, v) to the screen point (x, y); 0 or non-zero.
  using Inversion = std::function<int(int camera, double u, double v, double &x, double &y)>;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  MultiCameraToScreenTransform() = default;
  ~MultiCameraToScreenTransform() override = default;

  // 0; 73 for an unknown screen type, 50 for a type whose warps cannot be
  // inverted, or the camera weights' code; no projector is changed then.
  int TransformCameraSpaceToScreenSpace(Object **&warps) override;

  // Blends the cameras that see projector p and have a warp.
  void FuseProjector(int const &projector, std::vector<bool> const &hasWarp,
                     Inversion const &invert, int const &state);

private:
  int TransformCave(Object **warps, int const &state);

  kvxNoCopyMacro(MultiCameraToScreenTransform);
};
} // namespace kvx

#endif
