#include "kvxFindCameraToScreenWarpBase.h"

#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxMatrix3x3.h"
#include "kvxSmartPointer.h"

#include <cmath>

namespace kvx
{
FindCameraToScreenWarpBase::~FindCameraToScreenWarpBase()
{
  ReleaseCountedObject(m_ScreenRegion);
  ReleaseCountedObject(m_Algorithm);
}

void FindCameraToScreenWarpBase::Initialize(int const &cameras, int const &projectors)
{
  ReleaseCountedObject(m_Algorithm);
  m_Algorithm = FindCameraExtrinsicsFromCorrespondences::New();
  m_Algorithm->Initialize(cameras, projectors);
}

void FindCameraToScreenWarpBase::SetCameraIntrinsics(int const &camera, int const &cx,
                                                     int const &cy, int const &f)
{
  if (m_Algorithm)
  {
    m_Algorithm->SetIntrinsics(camera, cx, cy, f);
  }
}

void FindCameraToScreenWarpBase::SetCameraCorrespondences(int const &camera, int const &projector,
                                                          DataArray<Vector2> *points)
{
  if (m_Algorithm)
  {
    m_Algorithm->SetCorrespondences(camera, projector, points);
  }
}

int FindCameraToScreenWarpBase::Update()
{
  if (!m_Algorithm)
  {
    return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS,
                                               "FindCameraToScreenWarpBase not fully initialized.");
  }
  return m_Algorithm->Update();
}

int FindCameraToScreenWarpBase::GetProjection(int const &camera, PinHoleProjection *pin) const
{
  DataArray<double> const *solution = m_Algorithm ? m_Algorithm->GetSolution() : nullptr;
  if (!pin || !solution || camera < 0 ||
      static_cast<unsigned>(6 * camera + 6) > solution->GetNumElements() ||
      camera >= static_cast<int>(m_Algorithm->GetIntrinsics().size()))
  {
    kvxErrorMacro(<< "No fitted pose for camera " << camera);
    return KVX_INVALID_PARAMETERS;
  }
  auto const intrinsics = m_Algorithm->GetIntrinsics()[camera];
  pin->SetCenterX(static_cast<double>(intrinsics[0]));
  pin->SetCenterY(static_cast<double>(intrinsics[1]));
  pin->SetFocalLengthInPixels(static_cast<double>(intrinsics[2]));
  SetPoseFromRotationVector(solution->GetDataPointer() + 6 * camera, pin);
  return KVX_SUCCESS;
}

void FindCameraToScreenWarpBase::SetPoseFromRotationVector(double const *s, PinHoleProjection *pin)
{
  Vector3 axis(s[0], s[1], s[2]);
  double const angle = std::sqrt(axis.MagnitudeSquared());
  auto rotation = MakeNew<Matrix3x3>();
  if (angle > 0)
  {
    axis.Normalize();
    rotation->FillRotationAboutAxis(axis, angle);
  }
  else
  {
    // No turn: normalising the zero vector would give NaN.
    rotation->Identity();
  }
  auto inverse = MakeNew<Matrix3x3>();
  inverse->CopyFull(*rotation);
  inverse->Transpose();
  pin->SetGeneralizedRotationMatrix(rotation, inverse);
  pin->SetTranslation(Vector3(s[3], s[4], s[5]));
}
} // namespace kvx
