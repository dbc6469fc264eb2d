// kvx::FindProjectionParameters turns correspondences (or a given intrinsic
// matrix K, rotation R and translation t) into a camera: K, R, t, the eye and
// a 3x4 projection, and answers ray questions about it. The cave and dome
// warp fits keep one per camera as their first guess; the pin-hole fit starts
// from it:
//
//   auto cam = kvx::MakeNew<kvx::FindProjectionParameters>();
//   cam->SetWorldPoints(world); cam->SetCameraPoints(pixels);
//   if (cam->Update() == 0) eye = cam->GetCameraEye();
//
// Camera coordinates are R X + t; a pixel is K (camera coordinates) divided by
// its third component. With K, R and t all set before Update no fit runs.
#ifndef kvxFindProjectionParameters_h
#define kvxFindProjectionParameters_h

#include "kvxFindProjection4x3General.h"

namespace kvx
{
class FindProjectionParameters : public FindProjection4x3General
{
public:
  kvxTypeMacro(FindProjectionParameters, FindProjection4x3General);
  kvxNewMacro(FindProjectionParameters);

  // The 3x4 fit and decomposition while K, R or t is unset; else the
  // projection K [R | t] from them. 0 or the fit's code (the eye then keeps
  // its value).
  int Update() override;

  Vector3 GetCameraEye() const { return m_CameraEye; }

  // The world point on the ray of pixel (u, v) at depth 1 in camera
  // coordinates: R^T K^-1 (u, v, 1) + eye.
  void ComputePixelWorldCoord(double const &u, double const &v, Vector3 &out) const;
  // The ray of pixel (u, v) from the scene towards the camera,
  // -R^T K^-1 (u, v, 1), not normalised.
  void GetOutgoingRay(double const &u, double const &v, Vector3 &out) const;

  // The point X = p + s d of the line on the plane n . X + D = 0; false (and
  // nothing written) when |n . d| < 1e-8.
  static bool Intersect3DPlane(Vector3 const &n, double const &D, Vector3 const &p,
                               Vector3 const &d, Vector3 &x, double &s);
  static bool Intersect3DPlane(Vector3 const &n, double const &D, Vector3 const &p,
                               Vector3 const &d, Vector3 &x);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  FindProjectionParameters() = default;
  ~FindProjectionParameters() override = default;

  // eye = R^T (-t).
  void ComputeCameraEye();
  // A new K^-1; the caller releases it. Null without K.
  Matrix3x3 *GetInverseIntrinsicMatrix() const;

  int UsefulFunctionB() { return 0; }

  Vector3 m_CameraEye;

private:
  kvxNoCopyMacro(FindProjectionParameters);
};
} // namespace kvx

#endif
