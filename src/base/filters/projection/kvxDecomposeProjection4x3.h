// kvx::DecomposeProjection4x3 splits a 3x4 projection P = [M | p4] into an
// upper-triangular intrinsic matrix K (five free entries), a rotation R of
// three parameters and one common scale s, refined by a few Gauss-Newton
// steps until s R^T K^-1 M is the identity, and derives the translation. The
// general 3x4 fit hands over a P solved on conditioned coordinates together
// with the scales and offsets of that conditioning, and reads K, R and t back
// in the units of its input points:
//
//   auto d = kvx::MakeNew<kvx::DecomposeProjection4x3>();
//   d->SetInputProjection4x3(p);
//   d->SetDescriptionType(kvx::FindRotationDescription::EulerAngles);
//   d->SetOpticalObjectScale(cs); d->SetOpticalObjectOffset(co);
//   d->SetWorldScale(ws); d->SetWorldOffset(wo);
//   if (d->Update() == 0) { k = d->CreateNewOutputIntrinsicMatrix(); ... }
//
// Parameter array: [0..2] the rotation description, [3] K(0,0), [4] K(1,1),
// [5] K(0,1), [6] K(0,2), [7] K(1,2), [8] the scale s.
#ifndef kvxDecomposeProjection4x3_h
#define kvxDecomposeProjection4x3_h

#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxFindRotationDescription.h"
#include "kvxMatrix3x3.h"
#include "kvxObject.h"
#include "kvxProjection4x3.h"
#include "kvxVector2.h"
#include "kvxVector3.h"

namespace kvx
{
class DecomposeProjection4x3 : public Object
{
public:
  kvxTypeMacro(DecomposeProjection4x3, Object);
  kvxNewMacro(DecomposeProjection4x3);

  static constexpr int NumParameters = 9;

  void SetInputProjection4x3(Projection4x3 *const p) { SetCountedObject(m_InputProjection4x3, p); }
  Projection4x3 *GetInputProjection4x3() const { return m_InputProjection4x3; }
  void SetDescriptionType(FindRotationDescription::RotationDescriptionType const &t)
  {
    m_DescriptionType = t;
  }
  FindRotationDescription::RotationDescriptionType GetDescriptionType() const
  {
    return m_DescriptionType;
  }
  // The conditioning of the camera points: divides the first two rows of the
  // output K; the offset is subtracted from its principal point.
  void SetOpticalObjectScale(double const &s) { m_OpticalObjectScale = s; }
  double GetOpticalObjectScale() const { return m_OpticalObjectScale; }
  void SetOpticalObjectOffset(Vector2 const &o) { m_OpticalObjectOffset = o; }
  Vector2 GetOpticalObjectOffset() const { return m_OpticalObjectOffset; }
  // The conditioning of the world points, X' = (X + offset) scale.
  void SetWorldScale(double const &s) { m_WorldScale = s; }
  double GetWorldScale() const { return m_WorldScale; }
  void SetWorldOffset(Vector3 const &o) { m_WorldOffset = o; }
  Vector3 GetWorldOffset() const { return m_WorldOffset; }

  // 0, the minimizer's code, or 149 (KVX_INVALID_PARAMETERS) for a missing
  // or degenerate projection (a zero third row, parallel rows, a singular
  // M); the output parameters change only on 0.
  int Update();

  void GetRotationParameters(double *const out) const;
  // -1 before the first initial guess, then 0, or 1 when K^-1 M was
  // left-handed and its columns were negated.
  int DidWeHaveToFlipSign() const { return m_FlipFlag; }

  // New matrices (reference count 1, the caller releases them).
  Matrix3x3 *CreateNewOutputIntrinsicMatrix() const;
  Matrix3x3 *CreateNewOutputRotationMatrix() const;
  // t in input world units, such that camera coordinates = R X + t.
  Vector3 CalculateTranslation() const;

  // The commands of the fit, forwarding to the members.
  static int InitParam(void *self, DataArray<double> &parameters);
  static int CalculateError(void *self, DataArray<double> const &parameters,
                            DataArray<double> &errors);
  static int CalculateGradient(void *self, DataArray<double> const &parameters,
                               Data2D<double, 1> &gradient);

protected:
  DecomposeProjection4x3();
  ~DecomposeProjection4x3() override;

  Matrix3x3 *CreateNewIntrinsicMatrix(double const *p) const;
  Matrix3x3 *CreateNewInverseIntrinsicMatrix(double const *p) const;
  Matrix3x3 *CreateNewRotationMatrix(double const *p) const;

  // The two halves of the initial guess: K and s from M's rows, then R.
  int ExtractIntrinsicMatrixOld(DataArray<double> &parameters);
  int ExtractRotationMatrix(DataArray<double> &parameters);

  int InitParam(DataArray<double> &parameters);
  // The nine elements of R(p)^T K(p)^-1 M p[8] - I in row order.
  int CalculateError(DataArray<double> const &parameters, DataArray<double> &errors);
  int CalculateGradient(DataArray<double> const &parameters, Data2D<double, 1> &gradient);

private:
  kvxNoCopyMacro(DecomposeProjection4x3);

  // R(p) into out (row-major).
  void FillRotation(double const *p, double (*out)[3]) const;

  Projection4x3 *m_InputProjection4x3 = nullptr;
  FindRotationDescription::RotationDescriptionType m_DescriptionType =
      FindRotationDescription::Quaternion;
  double m_OpticalObjectScale = 1.0;
  Vector2 m_OpticalObjectOffset = Vector2(0.0f, 0.0f);
  double m_WorldScale = 1.0;
  Vector3 m_WorldOffset = Vector3(0.0, 0.0, 0.0);
  double m_OutputParameters[NumParameters];
  int m_FlipFlag = -1;
  // Work of one Update.
  Matrix3x3 *m_Rotation = nullptr;
  DataArray<double> *m_Steps = nullptr;
};
} // namespace kvx

#endif
