// kvx::Projection is the camera model: a world point X goes to camera
// coordinates q = M X + T (M the generalized rotation, T the translation) and
// to the pixel (f q_x / q_z + c_x, f q_y / q_z + c_y); the point is in front
// when q_z > 0. The eye (pin hole) is -M^-1 T; the ray through a pixel has
// the world direction M^-1 (u - c_x, v - c_y, f). M^-1 is held beside M,
// not computed on use.
//
//   kvx::Projection *p = kvx::Projection::New();
//   p->SetGeneralizedRotationMatrix(m, mInverse);   // both registered
//   p->SetTranslation(t);
//   p->SetFocalScale(800.0);
//   p->SetCameraCenterFromCameraSize(640, 480);
//   if (p->IsInitialized() && p->GetPixel(x, u, v)) { ... in front ... }
//
// -7.777 in all three coordinates (translation, eye) and -1444.4444580078125
// (centre, focal scale) are the unset marks.
#ifndef kvxProjection_h
#define kvxProjection_h

#include "kvxMatrix3x3.h"
#include "kvxObject.h"
#include "kvxVector3.h"

namespace kvx
{
class Projection : public Object
{
public:
  kvxTypeMacro(Projection, Object);
  kvxNewMacro(Projection);

  // The single-precision number -1444.4445 widened to double.
  static constexpr double UnsetValue = -1444.4444580078125;

  Matrix3x3 *GetGeneralizedRotationMatrix() const { return m_GeneralizedRotationMatrix; }
  Matrix3x3 *GetGeneralizedInverseRotationMatrix() const
  {
    return m_GeneralizedInverseRotationMatrix;
  }
  // Holds both (counted replacement); the caller keeps its own references.
  void SetGeneralizedRotationMatrix(Matrix3x3 *m, Matrix3x3 *inverse);

  void SetTranslation(Vector3 const &t);
  Vector3 GetTranslation() const { return m_Translation; }
  void SetCenterX(double const &x) { m_CenterX = x; }
  double GetCenterX() const { return m_CenterX; }
  void SetCenterY(double const &y) { m_CenterY = y; }
  double GetCenterY() const { return m_CenterY; }
  void SetFocalScale(double const &f) { m_FocalScale = f; }
  double GetFocalScale() const { return m_FocalScale; }

  // False when a matrix is missing, the translation is unset, or the centre
  // or the focal scale is unset.
  bool IsInitialized() const;
  // c_x = (width - 1) / 2, c_y = (height - 1) / 2.
  void SetCameraCenterFromCameraSize(int const &width, int const &height);

  // The pixel of X with the given focal scale and centre; (0, 0) at depth
  // exactly 0. 1 when the point is in front (q_z > 0), else 0 (the pixel is
  // computed all the same).
  int GetPixelHelper(Vector3 const &x, double &u, double &v, double const &f, double const &cx,
                     double const &cy) const;
  // GetPixelHelper with the model's own focal scale and centre.
  int GetPixel(Vector3 const &x, double &u, double &v) const;
  // M^-1 (u - c_x, v - c_y, f), not normalised.
  void GetOutgoingRay(double const &u, double const &v, Vector3 &ray) const;
  // The eye, computed when unset and kept.
  Vector3 GetPinHole() const;
  // Shares the other's matrices and copies T, the centre and the focal
  // scale; the eye is unset.
  void ShallowCopy(Projection const &other);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  Projection() = default;
  ~Projection() override;

  void SetGeneralizedRotationMatrix(Matrix3x3 *m);
  void SetGeneralizedInverseRotationMatrix(Matrix3x3 *inverse);
  // out = M^-1 (a, b, c).
  void GetOutgoingRayHelper(double const &a, double const &b, double const &c, Vector3 &out) const;
  // eye = M^-1 (-T) when unset.
  void ComputePinHole() const;
  void UnSetPinHole() const { m_CameraEye = Vector3(); }

  Matrix3x3 *m_GeneralizedRotationMatrix = nullptr;
  Matrix3x3 *m_GeneralizedInverseRotationMatrix = nullptr;
  Vector3 m_Translation;
  // A cache of -M^-1 T.
  mutable Vector3 m_CameraEye;
  double m_CenterX = UnsetValue;
  double m_CenterY = UnsetValue;
  double m_FocalScale = UnsetValue;

private:
  kvxNoCopyMacro(Projection);
};
} // namespace kvx

#endif
