// kvx::CameraToEllipsoidWarp is the warp of a screen that is part of an
// ellipsoid cut out by a box of two angles (also used for domes: three equal
// radii and bounds of +-pi/2). Screen coordinates are the two angles, or the
// capped parametrisation when the box reaches a pole
// (kvx::EllipsoidAngleBoundingBoxParameters). Forward is the generic warp's;
// Invert casts the pixel's ray against the ellipsoid: with the camera inside,
// the one intersection in front; from outside, the far intersection only when
// it lies strictly nearer to the angle box than the near one.
//
//   auto *warp = kvx::CameraToEllipsoidWarp::New();
//   warp->SetScreenParameters(box);
//   warp->SetPinHoleProjection(camera);
//   if (warp->Invert(u, v, x, y) == 0 && warp->IsOnScreen(x, y, 0.01)) ...
//   warp->Release();
#ifndef kvxCameraToEllipsoidWarp_h
#define kvxCameraToEllipsoidWarp_h

#include "kvxCameraToGenericScreenWarp.h"
#include "kvxEllipsoidAngleBoundingBoxParameters.h"

namespace kvx
{
class CameraToEllipsoidWarp : public CameraToGenericScreenWarp<EllipsoidAngleBoundingBoxParameters>
{
public:
  typedef CameraToGenericScreenWarp<EllipsoidAngleBoundingBoxParameters> Superclass;
  char const *GetClassName() const override { return "CameraToEllipsoidWarp"; }
  kvxNewMacro(CameraToEllipsoidWarp);

  // 0, or 115 when the ray misses the ellipsoid or meets it only behind the
  // camera (outputs then untouched).
  int Invert(double const &u, double const &v, double &x, double &y) const;
  int Invert(float const &u, float const &v, float &x, float &y) const;
  int Invert(Vector2 const &in, Vector2 &out) const;

  // Only the object lines.
  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  CameraToEllipsoidWarp() = default;
  ~CameraToEllipsoidWarp() override = default;

private:
  kvxNoCopyMacro(CameraToEllipsoidWarp);
};
} // namespace kvx

#endif
