#include "kvxCreatePinHoleProjectionFromPosition.h"

#include "kvxMatrix3x3.h"
#include "kvxSmartPointer.h"

namespace kvx
{
CreatePinHoleProjectionFromPosition::CreatePinHoleProjectionFromPosition()
{
  m_Projection = PinHoleProjection::New();
}

CreatePinHoleProjectionFromPosition::~CreatePinHoleProjectionFromPosition()
{
  ReleaseCountedObject(m_Projection);
}

void CreatePinHoleProjectionFromPosition::DeriveRight()
{
  if (!m_RightDirection.IsInitialized() && m_UpDirection.IsInitialized() &&
      m_ViewDirection.IsInitialized())
  {
    m_RightDirection = m_UpDirection.Cross(m_ViewDirection);
  }
}

void CreatePinHoleProjectionFromPosition::SetViewDirection(Vector3 const &view)
{
  m_ViewDirection = view;
  m_ViewDirection.Normalize();
  DeriveRight();
}

void CreatePinHoleProjectionFromPosition::SetUpDirection(Vector3 const &up)
{
  m_UpDirection = up;
  m_UpDirection.Normalize();
  DeriveRight();
}

void CreatePinHoleProjectionFromPosition::ComputeRotation()
{
  auto rotation = MakeNew<Matrix3x3>();
  if (!rotation || !m_Projection)
  {
    kvxErrorMacro(<< "Unable to allocate the rotation");
    return;
  }
  rotation->SetRow(0, m_RightDirection);
  rotation->SetRow(1, m_UpDirection);
  rotation->SetRow(2, m_ViewDirection);
  m_Projection->SetRotation(rotation);
}

void CreatePinHoleProjectionFromPosition::ComputeTranslation()
{
  if (!m_Projection || !m_Projection->GetRotationMatrix())
  {
    kvxErrorMacro(<< "The rotation must be computed before the translation");
    return;
  }
  Vector3 moved;
  m_Projection->GetRotationMatrix()->MultiplyVector3(m_Position, moved);
  m_Projection->SetTranslation(moved * -1.0);
}
} // namespace kvx
