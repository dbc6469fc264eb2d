// kvx::Quaternion is a rotation quaternion: scalar part w, then vector part
// (x, y, z). A new quaternion is the identity (w = 1, vector 0). Its rotation
// matrix is (1 - 2(y^2 + z^2), 2(xy - wz), 2(xz + wy); 2(xy + wz),
// 1 - 2(x^2 + z^2), 2(yz - wx); 2(xz - wy), 2(yz + wx), 1 - 2(x^2 + y^2)).
//
//   kvx::Quaternion *q = kvx::Quaternion::New();
//   double const z[3] = {0, 0, 1};
//   q->SetFromAngleAndVector(angle, z);
//   q->FormRotationMatrix(R);
//   q->Release();
#ifndef kvxQuaternion_h
#define kvxQuaternion_h

#include "kvxObject.h"

namespace kvx
{
class Quaternion : public Object
{
public:
  kvxTypeMacro(Quaternion, Object);
  kvxNewMacro(Quaternion);

  void Identity();
  void Copy(Quaternion const &other);
  // Vector part v, scalar part 0 (a pure vector).
  void SetFrom3Vector(double *v);
  // Vector part v, scalar part sqrt(1 - |v|^2).
  void SetFromQuaternion3Vector(double *v);
  // w = cos(t/2), vector = sin(t/2) axis (the axis is used as passed).
  void SetFromAngleAndVector(double const &angle, double const *axis);
  // angle = 2 acos(w); the axis is left alone when the vector part is zero.
  void GetAngleAndVector(double &angle, double *axis) const;
  void FormRotationMatrix(double (*out)[3]) const;
  // out = R p, R from FormRotationMatrix.
  void RotatePointSuperSlow(double *p, double *out) const;
  // out = (2w^2 - 1) p + 2 (v.p) v + 2w (p x v): the rotation by the
  // conjugate, R^T p.
  void RotatePointSlow(double *p, double *out) const;
  // The Hamilton product a b; out must be a third quaternion.
  static void MultiplyQuaternion(Quaternion const &a, Quaternion const &b, Quaternion &out);
  // Negates the vector part.
  void InvertRotation();
  void FormConjugate() { InvertRotation(); }
  double NormSquared() const;
  double DotProduct(Quaternion const &other) const;
  // 1 when w = 0 and the vector part is not all zero.
  int Is3Vector() const;

  double GetScalar() const { return m_W; }
  double const *GetVector() const { return m_V; }
  void SetScalar(double const &w) { m_W = w; }
  void SetVector(double const *v);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  Quaternion() = default;
  ~Quaternion() override = default;

private:
  kvxNoCopyMacro(Quaternion);

  double m_W = 1.0;
  double m_V[3] = {0.0, 0.0, 0.0};
};
} // namespace kvx

#endif
