// kvx::FindCameraToQuaywardAWTWarp finds the camera-to-screen warps of the
// Quayward screen shape: each camera's four fiducials lie at fixed points of
// the screen's parameters, the extrinsics fit poses the cameras, and each
// camera gets a generic screen warp with the region's Quayward parameters
// and its fitted pin-hole.
//
//   auto *finder = kvx::FindCameraToQuaywardAWTWarp::New();
//   finder->Initialize(cameras, projectors);
//   finder->SetScreenRegion(region);             // before the fiducials
//   finder->SetCameraControlPoints(0, fourPixels);
//   if (finder->Update() == 0) warp = finder->GetWarp(0);
#ifndef kvxFindCameraToQuaywardAWTWarp_h
#define kvxFindCameraToQuaywardAWTWarp_h

#include "kvxCameraToGenericScreenWarp.h"
#include "kvxFindCameraToScreenWarpBase.h"
#include "kvxQuaywardAWTParameters.h"

#include <vector>

namespace kvx
{
class FindCameraToQuaywardAWTWarp : public FindCameraToScreenWarpBase
{
public:
  kvxTypeMacro(FindCameraToQuaywardAWTWarp, FindCameraToScreenWarpBase);
  kvxNewMacro(FindCameraToQuaywardAWTWarp);

  typedef CameraToGenericScreenWarp<QuaywardAWTParameters> Warp;

  void SetCameraControlPoints(int const &camera, Data2D<Vector2, 1> *points) override;
  int Update() override;
  // Camera i's warp (no reference added); null before a successful Update.
  Warp *GetWarp(int const &camera) const;

  // The four screen points the fiducials mark.
  static void GetFiducialPoints(QuaywardAWTParameters const &p, Vector3 out[4]);

protected:
  FindCameraToQuaywardAWTWarp() = default;
  ~FindCameraToQuaywardAWTWarp() override;

  std::vector<Warp *> m_Warps;

private:
  void ReleaseWarps();

  kvxNoCopyMacro(FindCameraToQuaywardAWTWarp);
};
} // namespace kvx

#endif
