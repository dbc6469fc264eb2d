// kvx::GeneralizedMatrixKeystoneWarp is a four-point keystone warp whose
// mapping is a general 3x3 matrix (a homography) instead of rotation,
// translation and focal length: H = [[R00, R01, tx], [R10, R11, ty],
// [R20, R21, tz]] with focal length 1, applied about the warp's centre. The
// articulated and cave screen warps hold one per screen section:
//
//   auto warp = kvx::MakeNew<kvx::GeneralizedMatrixKeystoneWarp>();
//   warp->SetCenterX(0); warp->SetCenterY(0);
//   warp->SetParameters(1, 0, 0, 1, 0, 0, 0, 0, 1);   // the identity
//   warp->Forward(x, y, u, v);
//
// The quaternion parameters are 0 and do not describe the matrix, so the
// rotation-based inverse of kvx::KeystoneWarp must never be used on it; its
// own Invert solves the general two-by-two system.
#ifndef kvxGeneralizedMatrixKeystoneWarp_h
#define kvxGeneralizedMatrixKeystoneWarp_h

#include "kvxFourPointKeystoneWarp.h"

namespace kvx
{
class GeneralizedMatrixKeystoneWarp : public FourPointKeystoneWarp
{
  kvxTypeMacro(GeneralizedMatrixKeystoneWarp, FourPointKeystoneWarp);
  kvxNewMacro(GeneralizedMatrixKeystoneWarp);

public:
  void SetRectPoints(OrderedQuadrilateral const &q) { m_RectPoints = q; }

  // The seven parameters become (0, 0, 0, g, h, i, 1) and the matrix
  // [[a, b, g], [c, d, h], [e, f, i]]; the centre stays.
  void SetParameters(double const &a, double const &b, double const &c, double const &d,
                     double const &e, double const &f, double const &g, double const &h,
                     double const &i);

  // The general solve: 0, or 1 (outputs unset) when the system of that
  // camera point is singular.
  int Invert(double const &u, double const &v, double &x, double &y) const;
  int Invert(float const &u, float const &v, float &x, float &y) const;
  int Invert(Vector2 const &in, Vector2 &out) const;

protected:
  GeneralizedMatrixKeystoneWarp() = default;
  ~GeneralizedMatrixKeystoneWarp() override = default;

private:
  kvxNoCopyMacro(GeneralizedMatrixKeystoneWarp);
};
} // namespace kvx

#endif
