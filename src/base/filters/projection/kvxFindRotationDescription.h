// kvx::FindRotationDescription finds the three numbers of a rotation
// description (Euler angles, or the vector part of a unit quaternion) that
// best reproduce a given 3x3 matrix M: a Gauss-Newton fit of the nine
// residuals R(p)^T M - I. The pin-hole fit turns quaternions into Euler
// angles with it; the 3x4 decomposition expresses its rotation.
//
//   kvx::FindRotationDescription *f = kvx::FindRotationDescription::New();
//   f->SetInputRotationMatrix(m);
//   f->SetDescriptionType(kvx::FindRotationDescription::EulerAngles);
//   if (f->Update() == 0) f->GetOutputParameters(angles);
//   f->Release();
#ifndef kvxFindRotationDescription_h
#define kvxFindRotationDescription_h

#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxMatrix3x3.h"
#include "kvxObject.h"

namespace kvx
{
class FindRotationDescription : public Object
{
public:
  kvxTypeMacro(FindRotationDescription, Object);
  kvxNewMacro(FindRotationDescription);

  // EulerAngles: as FillRotationFromEuler; every other value: the vector
  // part of a unit quaternion, as FillRotationFromQuaternion.
  enum RotationDescriptionType
  {
    Quaternion = 0,
    EulerAngles = 2
  };

  void SetInputRotationMatrix(Matrix3x3 *const m) { SetCountedObject(m_InputRotationMatrix, m); }
  Matrix3x3 *GetInputRotationMatrix() const { return m_InputRotationMatrix; }
  void SetDescriptionType(RotationDescriptionType const &type) { m_DescriptionType = type; }
  RotationDescriptionType GetDescriptionType() const { return m_DescriptionType; }
  // Copies the three fitted numbers (-1.0 each before a successful fit).
  void GetOutputParameters(double *const out) const;

  // Logs M, then fits; 0 or the minimizer's result (the outputs then keep
  // their values). Without an input matrix: 150, nothing fitted.
  int Update();

  // The commands of the fit, forwarding to the members below.
  static int InitParam(void *self, DataArray<double> &parameters);
  static int CalculateError(void *self, DataArray<double> const &parameters,
                            DataArray<double> &errors);
  static int CalculateGradient(void *self, DataArray<double> const &parameters,
                               Data2D<double, 1> &gradient);

  // Euler angles start at (0.0001, -0.00001, -0.002); a quaternion starts at
  // the vector part of M's own quaternion.
  int InitParam(DataArray<double> &parameters);
  // The nine elements of R(p)^T M - I in row order.
  int CalculateError(DataArray<double> const &parameters, DataArray<double> &errors);
  // Central differences with a step of 0.00001.
  int CalculateGradient(DataArray<double> const &parameters, Data2D<double, 1> &gradient);

protected:
  FindRotationDescription() = default;
  ~FindRotationDescription() override;

private:
  kvxNoCopyMacro(FindRotationDescription);

  Matrix3x3 *m_InputRotationMatrix = nullptr;
  RotationDescriptionType m_DescriptionType = Quaternion;
  double m_OutputParameters[3] = {-1.0, -1.0, -1.0};
  // Work of one Update, made before the iterations.
  Matrix3x3 *m_Rotation = nullptr;
  DataArray<double> *m_Steps = nullptr;
};
} // namespace kvx

#endif
