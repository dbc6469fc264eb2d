// kvx::CreatePinHoleProjectionFromPosition makes a pin-hole camera from where
// it stands and where it looks: the rotation's rows are the right, up and
// view directions, and the translation puts the camera centre at the
// position. The dome fits and the frustum transform use it.
//
//   auto b = kvx::MakeNew<kvx::CreatePinHoleProjectionFromPosition>();
//   b->GetProjection()->SetFocalLengthInPixels(1500);
//   b->GetProjection()->SetCenterX(cx); b->GetProjection()->SetCenterY(cy);
//   b->SetPosition(kvx::Vector3(0, 0, -150));
//   b->SetViewDirection(kvx::Vector3(0, 0, 1));
//   b->SetUpDirection(kvx::Vector3(0, 1, 0));        // right = up x view
//   b->ComputeRotation();
//   b->ComputeTranslation();
//   warp->SetPinHoleProjection(b->GetProjection()); // the user registers it
#ifndef kvxCreatePinHoleProjectionFromPosition_h
#define kvxCreatePinHoleProjectionFromPosition_h

#include "kvxObject.h"
#include "kvxPinHoleProjection.h"
#include "kvxVector3.h"

namespace kvx
{
class CreatePinHoleProjectionFromPosition : public Object
{
public:
  kvxTypeMacro(CreatePinHoleProjectionFromPosition, Object);
  kvxNewMacro(CreatePinHoleProjectionFromPosition);

  // The builder's own projection (no reference added).
  PinHoleProjection *GetProjection() const { return m_Projection; }

  // Both are stored normalised; once both are known the right direction
  // becomes up x view, and it is not changed afterwards.
  void SetViewDirection(Vector3 const &view);
  void SetUpDirection(Vector3 const &up);
  Vector3 GetViewDirection() const { return m_ViewDirection; }
  Vector3 GetUpDirection() const { return m_UpDirection; }
  Vector3 GetRightDirection() const { return m_RightDirection; }

  // The camera centre in world space.
  void SetPosition(Vector3 const &position) { m_Position = position; }
  Vector3 GetPosition() const { return m_Position; }

  // The projection's rotation: rows right, up, view.
  void ComputeRotation();
  // The projection's translation -(M position), M its rotation.
  void ComputeTranslation();

protected:
  CreatePinHoleProjectionFromPosition();
  ~CreatePinHoleProjectionFromPosition() override;

private:
  void DeriveRight();

  PinHoleProjection *m_Projection = nullptr;
  Vector3 m_ViewDirection;
  Vector3 m_UpDirection;
  Vector3 m_RightDirection;
  Vector3 m_Position;

  kvxNoCopyMacro(CreatePinHoleProjectionFromPosition);
};
} // namespace kvx

#endif
