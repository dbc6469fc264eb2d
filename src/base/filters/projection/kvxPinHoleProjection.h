// kvx::PinHoleProjection is the pin-hole camera: a kvx::Projection whose
// matrix is a true rotation built from three rotation parameters, described
// by seven numbers: [0..2] the rotation (three Euler angles, or the vector
// part of a unit quaternion), [3..5] the translation, [6] the focal length in
// pixels. The centre is set apart. The fits and the scene solvers adjust the
// seven numbers through SetParameters.
//
//   kvx::PinHoleProjection *cam = kvx::PinHoleProjection::New();
//   double const p[7] = {0, 0, 0, 0, 0, 10, 500};
//   cam->SetParameters(p, true);                    // Euler angles
//   cam->SetCameraCenterFromCameraSize(640, 480);
//   cam->GetPixel(kvx::Vector3(1, 2, 0), u, v);     // (369.5, 339.5)
#ifndef kvxPinHoleProjection_h
#define kvxPinHoleProjection_h

#include "kvxProjection.h"

namespace kvx
{
class PinHoleProjection : public Projection
{
public:
  kvxTypeMacro(PinHoleProjection, Projection);
  kvxNewMacro(PinHoleProjection);

  void SetFocalLengthInPixels(double const &f) { this->SetFocalScale(f); }
  double GetFocalLengthInPixels() const { return this->GetFocalScale(); }

  // Stores the seven values (floats widened) and the flag, then builds the
  // transform from them.
  void SetParameters(double const *p, bool eulerFlag);
  void SetParameters(float const *p, bool eulerFlag);
  // What SetParameters last stored (narrowed for the float form).
  void GetParameters(double *out, bool &eulerFlag) const;
  void GetParameters(float *out, bool &eulerFlag) const;

  // M = r (shared) and M^-1 = a new transpose of r; null releases both. The
  // seven parameters are not changed.
  void SetRotation(Matrix3x3 *r);
  // The mirror: M^-1 = ri (shared), M = a new transpose.
  void SetInverseRotation(Matrix3x3 *ri);
  // M and M^-1 (no reference added for the caller).
  Matrix3x3 *GetRotationMatrix() const { return m_GeneralizedRotationMatrix; }
  Matrix3x3 *GetInverseRotationMatrix() const { return m_GeneralizedInverseRotationMatrix; }

  // out = M^-1 (u - c_x - T_x, v - c_y - T_y, -f - T_z).
  void ComputePixelWorldCoordNoWork(double const &u, double const &v, Vector3 &out) const;

protected:
  PinHoleProjection() = default;
  ~PinHoleProjection() override = default;

  void ParametersToTransform();

  double m_Parameters[7] = {};
  bool m_EulerFlag = false;

private:
  kvxNoCopyMacro(PinHoleProjection);
};
} // namespace kvx

#endif
