// kvx::FourPointKeystoneWarp is a keystone warp (kvx::KeystoneWarp) for one
// quadrilateral: it adds the four corners at which a camera sees the
// quadrilateral and the four corners of the ideal rectangle they show, the
// error of the warp on them, numerical first and second derivatives of that
// error with respect to the warp parameters and an agreement picture. The
// keystone fit (kvx::FindKeystoneParameters) fills it:
//
//   auto warp = kvx::MakeNew<kvx::FourPointKeystoneWarp>();
//   warp->SetCameraPoints(cameraCorners);     // corner order 0 (-x,-y), 1 (+x,-y),
//                                             // 2 (-x,+y), 3 (+x,+y)
//   warp->SetParameters(p);
//   double e = warp->EvalFunc();              // squared pixel error, four corners
//
// The rectangle starts as (+-100, +-100) with ratio 1. The derivative
// routines change the warp's own parameters while they run; one warp serves
// one caller at a time.
#ifndef kvxFourPointKeystoneWarp_h
#define kvxFourPointKeystoneWarp_h

#include "kvxData2D.h"
#include "kvxKeystoneWarp.h"
#include "kvxOrderedQuadrilateral.h"

namespace kvx
{
class FourPointKeystoneWarp : public KeystoneWarp
{
  kvxTypeMacro(FourPointKeystoneWarp, KeystoneWarp);
  kvxNewMacro(FourPointKeystoneWarp);

public:
  ~FourPointKeystoneWarp() override = default;

  void SetCameraPoints(OrderedQuadrilateral const &q) { m_CameraPoints = q; }
  // Corner i, 0 to 3 (not checked).
  void SetCameraPoint(int const &i, Vector2 const &p) { m_CameraPoints.SetPoint(i, p); }
  OrderedQuadrilateral const &GetCameraPoints() const { return m_CameraPoints; }
  OrderedQuadrilateral const &GetRectPoints() const { return m_RectPoints; }
  // The rectangle's corners for writing in place.
  OrderedQuadrilateral &DangerousSetRectPoints() { return m_RectPoints; }

  // Multiplies the x of every rectangle corner by r (successive calls
  // compound) and keeps r as the ratio.
  void SetRatio(float const &r);
  float GetRatio() const { return m_Ratio; }

  // The sum over the corners of |camera point - Forward(rectangle point)|^2.
  double EvalFunc() const;
  double EvalFuncAndDeriv(double, double) { return 0.0; }

  // Numerical derivatives of EvalFunc with respect to the first six
  // parameters (rotation and translation) at the seven parameters p, with
  // the caller's steps h. Each leaves the warp with p set and returns
  // EvalFunc at p (GetHessianIJ returns the Hessian entry).
  double EvalNumericalFuncAndDeriv(double const *p, double const *h, double *d);
  double EvalNumericalFuncAndDerivSym(double const *p, double const *h, double *d);
  // Any i and j of 0..6; i == j gives the second difference with step 2 h[i].
  double GetHessianIJ(double const *p, double const *h, int const &i, int const &j);
  // g[0..5] and H[0..5][0..5]; the seventh row and column are not written.
  double EvalNumericalHessian(double const *p, double const *h, double *g, double (*H)[7]);

  // A new one-channel picture (the caller releases it): the camera
  // quadrilateral in 200, the warped rectangle in 250, in the camera points'
  // bounding box widened by 50 pixels.
  Data2D<unsigned char, 1> *VisualizeAgreement() const;

protected:
  FourPointKeystoneWarp();

  // Parameter k to value; the rotation's used columns follow the quaternion.
  void SetParameterValue(int k, double value);
  // The central gradient of the first six parameters at q.
  double CentralGradient(double const *q, double const *h, double *d);

  OrderedQuadrilateral m_CameraPoints;
  OrderedQuadrilateral m_RectPoints;
  float m_Ratio = 1.0f;

private:
  kvxNoCopyMacro(FourPointKeystoneWarp);
};
} // namespace kvx

#endif
