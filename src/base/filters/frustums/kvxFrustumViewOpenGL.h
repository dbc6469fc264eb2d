// kvx::FrustumViewOpenGL holds a viewer frustum in the conventions in which
// OpenGL image generators take it: the vertical frustum angles mirrored and
// the view orientation as three rotations about the fixed axes (or, with the
// setting "FrustumOutputEulerAngles" = 1, as Euler angles). The warp data
// writers fill it from a projector's frustum view and write out its values.
//
//   kvx::FrustumViewOpenGL *gl = kvx::FrustumViewOpenGL::New();
//   gl->FillFromView(view);
//   out << gl->GetLeftAngle() << gl->GetViewAngleA() << ...;
//   gl->Release();
//
// Euler angles (A, B, C) stand for Rz(A) Ry(B) Rx(-C), axis-aligned rotations
// (r0, r1, r2) for Rx(-r2) Ry(r1) Rz(r0), both turning the z axis into the
// view direction (right-handed rotations about the fixed axes).
#ifndef kvxFrustumViewOpenGL_h
#define kvxFrustumViewOpenGL_h

#include "kvxFrustumView.h"
#include "kvxVector2.h"
#include "kvxVector3.h"

namespace kvx
{
class FrustumViewOpenGL : public Object
{
public:
  kvxTypeMacro(FrustumViewOpenGL, Object);
  kvxNewMacro(FrustumViewOpenGL);

  double GetLeftAngle() const { return m_View->GetLeftAngle(); }
  double GetRightAngle() const { return m_View->GetRightAngle(); }
  double GetBottomAngle() const { return m_View->GetBottomAngle(); }
  double GetTopAngle() const { return m_View->GetTopAngle(); }
  double GetViewAngleA() const { return m_View->GetViewAngleA(); }
  double GetViewAngleB() const { return m_View->GetViewAngleB(); }
  double GetViewAngleC() const { return m_View->GetViewAngleC(); }
  Vector3 GetEyePoint() const { return m_View->GetEyePoint(); }
  Vector3 GetForwardVector() const { return m_View->GetForwardVector(); }

  // Copies the view, converts its orientation and mirrors bottom and top.
  // Reads "FrustumOutputEulerAngles" on every call.
  void FillFromView(FrustumView const *view);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  FrustumViewOpenGL();
  ~FrustumViewOpenGL() override;

  void SetLeftAngle(double const &v) { m_View->SetLeftAngle(v); }
  void SetRightAngle(double const &v) { m_View->SetRightAngle(v); }
  void SetBottomAngle(double const &v) { m_View->SetBottomAngle(v); }
  void SetTopAngle(double const &v) { m_View->SetTopAngle(v); }
  void SetViewAngleA(double const &v) { m_View->SetViewAngleA(v); }
  void SetViewAngleB(double const &v) { m_View->SetViewAngleB(v); }
  void SetViewAngleC(double const &v) { m_View->SetViewAngleC(v); }
  void SetEyePoint(Vector3 const &v) { m_View->SetEyePoint(v); }
  void SetForwardVector(Vector3 const &v) { m_View->SetForwardVector(v); }

  // atan2(b.y, b.x) - atan2(a.y, a.x), each angle narrowed to a float; the
  // difference is not wrapped.
  static double ComputeAngle(Vector2 const &a, Vector2 const &b);
  // Rz(A) Ry(B) Rx(-C) (0, 0, 1).
  static void EulerAnglesToUnit3DVector(Vector3 const &angles, Vector3 &direction);
  // The rotations (roll, about y, about x) that turn the z axis into the
  // same view as the Euler angles.
  static void EulerAnglesToAxisAlignedRotations(Vector3 const &angles, Vector3 &rotations);

  FrustumView *m_View;

  kvxNoCopyMacro(FrustumViewOpenGL);
};
} // namespace kvx

#endif
