// kvx::Matrix3x3 is the 3 x 3 double matrix of the geometry code: rotations
// of cameras and screens, 2-D affine transforms kept in homogeneous form (rows
// 0 and 1 hold the affine part, row 2 is (0, 0, 1)), and small linear solves.
// Stored by rows: element (r, c) is entry 3r + c; applied to column vectors.
// A new matrix is the identity.
//
//   kvx::Matrix3x3 *m = kvx::Matrix3x3::New();
//   double const euler[3] = {0, 0, 1.5707963267948966};
//   m->FillRotationFromEuler(euler);   // Rx(a0) Ry(a1) Rz(a2)
//   m->MultiplyVector3(v, out);
//   m->Release();
//
// Rotation conventions (exact matrices, not their transposes):
//   Rx(t) = (1, 0, 0; 0, cos t, sin t; 0, -sin t, cos t)
//   Ry(t) = (cos t, 0, -sin t; 0, 1, 0; sin t, 0, cos t)
//   Rz(t) = (cos t, sin t, 0; -sin t, cos t, 0; 0, 0, 1)
//   Rot(k, t) = cos t I + (1 - cos t) k k^T + sin t [k]x, counter-clockwise
//   about a unit axis k (right-hand rule).
#ifndef kvxMatrix3x3_h
#define kvxMatrix3x3_h

#include "kvxObject.h"
#include "kvxVector3.h"

namespace kvx
{
class Matrix3x3 : public Object
{
public:
  kvxTypeMacro(Matrix3x3, Object);
  kvxNewMacro(Matrix3x3);

  // Elements and rows.
  void Fill(double const *nineValuesInRowOrder);
  void SetElement(int r, int c, double const &value) { m_Elements[3 * r + c] = value; }
  double &SetElement(int r, int c) { return m_Elements[3 * r + c]; }
  double GetElement(int r, int c) const { return m_Elements[3 * r + c]; }
  void GetRow(int r, Vector3 &row) const;
  void SetRow(int r, Vector3 const &row);
  void GetColumn(int c, Vector3 &column) const;
  void SetColumn(int c, Vector3 const &column);
  // The nine elements in row order.
  double const *GetElements() const { return m_Elements; }

  void Identity();
  // The homogeneous zero of a 2-D affine transform: all 0 but (2, 2), which is 1.
  void Zero();
  // Rows 0 and 1 only (the affine part); row 2 stays.
  void Copy(Matrix3x3 const *other);
  void CopyFull(Matrix3x3 const *other);
  void Copy(Matrix3x3 const &other) { Copy(&other); }
  void CopyFull(Matrix3x3 const &other) { CopyFull(&other); }
  void ScaleEntireMatrix(double const &s);
  void Transpose();
  double Determinant() const;
  // The sum of the squares of the nine elements; no root is taken.
  double FrobeniusNorm() const;

  // c = a b (full product, through a temporary, so c may be a or b).
  static void Multiply3x3Slow(Matrix3x3 const *a, Matrix3x3 const *b, Matrix3x3 *c);
  // The product of two 2-D affine transforms: rows 2 of a and b are not read,
  // row 2 of c becomes (0, 0, 1).
  static void Multiply3x3(Matrix3x3 const *a, Matrix3x3 const *b, Matrix3x3 *c);
  static void Multiply3x3Slow(Matrix3x3 const &a, Matrix3x3 const &b, Matrix3x3 &c)
  {
    Multiply3x3Slow(&a, &b, &c);
  }
  static void Multiply3x3(Matrix3x3 const &a, Matrix3x3 const &b, Matrix3x3 &c)
  {
    Multiply3x3(&a, &b, &c);
  }
  // out = M v.
  void MultiplyVector3(Vector3 const &v, Vector3 &out) const;
  // The affine map of rows 0 and 1 (no division by row 2).
  void MultiplyPoint(double x, double y, double &u, double &v) const;

  // Inverse by adjugate over determinant; a singular matrix is not detected.
  void GeneralInvert();
  // Inverse of an upper-triangular matrix; elements below the diagonal stay.
  void InplaceUpperDiagonalInvert();
  // Inverts the affine transform of rows 0 and 1; warns on |det| < 0.0001.
  void Invert2x2Portion();
  // a x + b y = e, c x + d y = f; x and y are written only when det != 0.
  static void Solve2x2(double const &a, double const &b, double const &c, double const &d,
                       double const &e, double const &f, double &x, double &y, double &det);

  // Rotations: each overwrites the whole matrix.
  void FillRotationAboutAxis(Vector3 const &axis, double const &angle);
  // Rx(a0) Ry(a1) Rz(a2).
  void FillRotationFromEuler(double const *angles);
  // Rx(-a0) Ry(-a1) Rz(-a2).
  void FillInverseRotationFromEuler(double const *angles);
  // Rot(-X, a2) Rot(Y, a1) Rot(Z, a0): about z first, then the fixed y, then
  // the fixed -x.
  void FillRotationFromAxisAlignedRotations(double const *angles);
  // Rot(Z, a0) Rot(Y, a1) Rot(-X, a2): about z, then the moved y, then the
  // twice-moved -x.
  void FillRotationFromEuler_Frustum(double const *angles);
  // The rotation of the unit quaternion with vector part q[0..2] and scalar
  // part QuaternionReal(q).
  void FillRotationFromQuaternion(double const *q);
  static void FillRotationFromQuaternion(double const *q, double (*out)[3]);
  // The vector part of the quaternion of a rotation matrix (scalar part not
  // written).
  void MatrixToQuaternion(double *out) const;
  static void MatrixToQuaternion(double const (*m)[3], double *out);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  Matrix3x3() { Identity(); }
  ~Matrix3x3() override = default;

  // sqrt(1 - |q|^2), or 0 with an error line when |q|^2 > 1.
  static double QuaternionReal(double const *q);

private:
  kvxNoCopyMacro(Matrix3x3);

  double m_Elements[9];
};
} // namespace kvx

#endif
