// kvx::FindProjection4x3ToPlane estimates a 3x4 projection from world points
// that lie on one plane and their camera pixels. A general 3x4 fit is
// degenerate for coplanar points, so this one finds the plane, expresses the
// points in normalised plane coordinates, fits the 8-parameter plane-to-image
// homography and composes the two into a 3x4 matrix whose left 3x3 block
// stays invertible. The flat-screen warp fit runs one per camera:
//
//   auto fit = kvx::MakeNew<kvx::FindProjection4x3ToPlane>();
//   fit->SetWorldPoints(screenPoints);
//   fit->SetCameraPoints(pixels);
//   if (fit->Update() == 0) projection = fit->GetProjection4x3();
//
// At least four usable pairs are needed. Points off the plane are only
// reported ("Points do not appear to be quite planar!"); the best-fitting
// plane is used.
#ifndef kvxFindProjection4x3ToPlane_h
#define kvxFindProjection4x3ToPlane_h

#include "kvxFindProjection4x3Base.h"

namespace kvx
{
class FindProjection4x3ToPlane : public FindProjection4x3Base
{
public:
  kvxTypeMacro(FindProjection4x3ToPlane, FindProjection4x3Base);
  kvxNewMacro(FindProjection4x3ToPlane);

  // A new projection, filled by the fit: 0, or 149 for too few pairs,
  // collinear points or a homography that cannot be solved.
  int Update() override;

protected:
  FindProjection4x3ToPlane() = default;
  ~FindProjection4x3ToPlane() override = default;

  static int SolveProjectionMatrix(DataArray<Vector2> const *cameraPoints,
                                   DataArray<Vector3> const *worldPoints, Projection4x3 *p);
  // The earlier fit for world points given in plane coordinates (z = 0).
  static int SolveProjectionMatrixOld(DataArray<Vector2> const *cameraPoints,
                                      DataArray<Vector3> const *worldPoints, Projection4x3 *p);

private:
  kvxNoCopyMacro(FindProjection4x3ToPlane);
};
} // namespace kvx

#endif
