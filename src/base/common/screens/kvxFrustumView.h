// kvx::FrustumView describes one viewing frustum: the four half-angles of the
// view volume, three view angles that orient it, the eye point and the
// forward vector. A plain record with accessors, which the frustum and view
// calculations of the screen warps create, fill, copy and print. Values never
// set are -1111 (angles) and -7777 (vector components).
#ifndef kvxFrustumView_h
#define kvxFrustumView_h

#include "kvxObject.h"
#include "kvxVector3.h"

namespace kvx
{
class FrustumView : public Object
{
public:
  kvxTypeMacro(FrustumView, Object);
  kvxNewMacro(FrustumView);

  static constexpr double UnsetAngle = -1111.0;
  static constexpr double UnsetComponent = -7777.0;

  double GetLeftAngle() const { return m_LeftAngle; }
  void SetLeftAngle(double const &v) { m_LeftAngle = v; }
  double GetRightAngle() const { return m_RightAngle; }
  void SetRightAngle(double const &v) { m_RightAngle = v; }
  double GetBottomAngle() const { return m_BottomAngle; }
  void SetBottomAngle(double const &v) { m_BottomAngle = v; }
  double GetTopAngle() const { return m_TopAngle; }
  void SetTopAngle(double const &v) { m_TopAngle = v; }
  double GetViewAngleA() const { return m_ViewAngleA; }
  void SetViewAngleA(double const &v) { m_ViewAngleA = v; }
  double GetViewAngleB() const { return m_ViewAngleB; }
  void SetViewAngleB(double const &v) { m_ViewAngleB = v; }
  double GetViewAngleC() const { return m_ViewAngleC; }
  void SetViewAngleC(double const &v) { m_ViewAngleC = v; }

  Vector3 GetEyePoint() const { return m_EyePoint; }
  Vector3 GetEyePointForTesting() const { return m_EyePoint; }
  void SetEyePoint(Vector3 const &v) { m_EyePoint = v; }
  Vector3 GetForwardVector() const { return m_ForwardVector; }
  void SetForwardVector(Vector3 const &v) { m_ForwardVector = v; }

  // All seven angles and both vectors; the reference count stays.
  void CopyFrom(FrustumView const *other);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  FrustumView() = default;
  ~FrustumView() override = default;

  double m_LeftAngle = UnsetAngle;
  double m_RightAngle = UnsetAngle;
  double m_BottomAngle = UnsetAngle;
  double m_TopAngle = UnsetAngle;
  double m_ViewAngleA = UnsetAngle;
  double m_ViewAngleB = UnsetAngle;
  double m_ViewAngleC = UnsetAngle;
  Vector3 m_EyePoint{UnsetComponent, UnsetComponent, UnsetComponent};
  Vector3 m_ForwardVector{UnsetComponent, UnsetComponent, UnsetComponent};

  kvxNoCopyMacro(FrustumView);
};
} // namespace kvx

#endif
