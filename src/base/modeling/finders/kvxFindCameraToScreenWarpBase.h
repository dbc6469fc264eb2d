// kvx::FindCameraToScreenWarpBase finds camera-to-screen warps for a screen
// fully known from its parameters by fitting only the cameras' poses: it
// wraps the joint extrinsics fit (fiducials per camera, spot
// correspondences between cameras). Subclasses supply the fiducials of their
// screen shape and build the warps.
//
//   finder->Initialize(cameras, projectors);
//   finder->SetScreenRegion(region);
//   finder->SetCameraIntrinsics(0, cx, cy, f);
//   finder->SetCameraCorrespondences(0, p, seen);
//   finder->SetCameraControlPoints(0, fiducials);
//   if (finder->Update() == 0) finder->GetProjection(0, pin);
#ifndef kvxFindCameraToScreenWarpBase_h
#define kvxFindCameraToScreenWarpBase_h

#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxFindCameraExtrinsicsFromCorrespondences.h"
#include "kvxObject.h"
#include "kvxPinHoleProjection.h"
#include "kvxScreenRegion.h"
#include "kvxVector2.h"

namespace kvx
{
class FindCameraToScreenWarpBase : public Object
{
public:
  kvxTypeMacro(FindCameraToScreenWarpBase, Object);

  // The camera pixels of the shape's fiducials.
  virtual void SetCameraControlPoints(int const &camera, Data2D<Vector2, 1> *points) = 0;
  // The fit: 0 or an error code.
  virtual int Update();

  // Once, first.
  void Initialize(int const &cameras, int const &projectors);
  void SetCameraIntrinsics(int const &camera, int const &cx, int const &cy, int const &f);
  void SetCameraCorrespondences(int const &camera, int const &projector,
                                DataArray<Vector2> *points);
  void SetScreenRegion(ScreenRegion *region) { SetCountedObject(m_ScreenRegion, region); }
  ScreenRegion *GetScreenRegion() const { return m_ScreenRegion; }
  // The fit, for its options and initial guess.
  FindCameraExtrinsicsFromCorrespondences *GetAlgorithm() const { return m_Algorithm; }
  // Camera i's fitted pin-hole into `pin`; 0, or 149 without a solution.
  int GetProjection(int const &camera, PinHoleProjection *pin) const;
  // The pose of six values (a rotation vector, then the translation).
  static void SetPoseFromRotationVector(double const *values, PinHoleProjection *pin);

protected:
  FindCameraToScreenWarpBase() = default;
  ~FindCameraToScreenWarpBase() override;

  FindCameraExtrinsicsFromCorrespondences *m_Algorithm = nullptr;
  ScreenRegion *m_ScreenRegion = nullptr;

private:
  kvxNoCopyMacro(FindCameraToScreenWarpBase);
};
} // namespace kvx

#endif
