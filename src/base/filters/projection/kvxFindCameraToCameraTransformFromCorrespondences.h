// kvx::FindCameraToCameraTransformFromCorrespondences finds the geometry
// between two cameras that see the same points: the fundamental matrix by
// the normalised eight-point method, the essential matrix through the two
// cameras' intrinsic matrices, and from it the rotation of camera 2 relative
// to camera 1 and the unit direction of the translation between them (image
// points alone cannot give its length).
//
//   auto f = kvx::MakeNew<kvx::FindCameraToCameraTransformFromCorrespondences>();
//   f->SetCameraPoints1(points1);              // >= 8 pixels, index-aligned
//   f->SetCameraPoints2(points2);
//   f->SetCameraIntrinsic1(k1);
//   f->SetCameraIntrinsic2(k2);
//   if (f->Update() == 0) { f->GetRelativeRotation(); f->GetRelativeTranslation(); }
//
// Camera 1 is [I | 0]; camera-2 coordinates of a point X of camera 1 are
// R X - lambda t for some lambda > 0. A failed Update releases the inputs
// as well as the outputs.
#ifndef kvxFindCameraToCameraTransformFromCorrespondences_h
#define kvxFindCameraToCameraTransformFromCorrespondences_h

#include "kvxDataArray.h"
#include "kvxMatrix3x3.h"
#include "kvxObject.h"
#include "kvxVector2.h"
#include "kvxVector3.h"

namespace kvx
{
class FindCameraToCameraTransformFromCorrespondences : public Object
{
public:
  kvxTypeMacro(FindCameraToCameraTransformFromCorrespondences, Object);
  kvxNewMacro(FindCameraToCameraTransformFromCorrespondences);

  void SetCameraPoints1(DataArray<Vector2> *const points)
  {
    SetCountedObject(m_CameraPoints1, points);
  }
  void SetCameraPoints2(DataArray<Vector2> *const points)
  {
    SetCountedObject(m_CameraPoints2, points);
  }
  void SetCameraIntrinsic1(Matrix3x3 *const k) { SetCountedObject(m_CameraIntrinsic1, k); }
  void SetCameraIntrinsic2(Matrix3x3 *const k) { SetCountedObject(m_CameraIntrinsic2, k); }

  // The outputs, held by the object (null before a successful Update and
  // after a failed one).
  Matrix3x3 *GetFundamentalMatrix() const { return m_FundamentalMatrix; }
  Matrix3x3 *GetEssentialMatrix() const { return m_EssentialMatrix; }
  Matrix3x3 *GetRelativeRotation() const { return m_RelativeRotation; }
  Vector3 GetRelativeTranslation() const { return m_RelativeTranslation; }

  // 0, or 149 with a custom text for missing or unusable input and for a
  // pose that no candidate explains.
  virtual int Update();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  FindCameraToCameraTransformFromCorrespondences() = default;
  ~FindCameraToCameraTransformFromCorrespondences() override;

  int CheckInputParameters();
  int ComputeFundamentalMatrix();
  int ComputeRelativeExtrinsics();
  void CleanupInput();
  void CleanupOutput();

private:
  DataArray<Vector2> *m_CameraPoints1 = nullptr;
  DataArray<Vector2> *m_CameraPoints2 = nullptr;
  Matrix3x3 *m_CameraIntrinsic1 = nullptr;
  Matrix3x3 *m_CameraIntrinsic2 = nullptr;
  Matrix3x3 *m_FundamentalMatrix = nullptr;
  Matrix3x3 *m_EssentialMatrix = nullptr;
  Matrix3x3 *m_RelativeRotation = nullptr;
  Vector3 m_RelativeTranslation;

  kvxNoCopyMacro(FindCameraToCameraTransformFromCorrespondences);
};
} // namespace kvx

#endif
