#include "kvxProjection4x3.h"

#include "kvxSmartPointer.h"

namespace kvx
{
void Projection4x3::SetGeneralizedRotationFromIntrinsicAndRotation(Matrix3x3 *k, Matrix3x3 *r)
{
  if (!k || !r)
  {
    kvxErrorMacro(<< "Intrinsic or rotation matrix missing");
    return;
  }
  auto m = SmartPointer<Matrix3x3>::Take(Matrix3x3::New());
  auto kInverse = SmartPointer<Matrix3x3>::Take(Matrix3x3::New());
  auto rTranspose = SmartPointer<Matrix3x3>::Take(Matrix3x3::New());
  auto inverse = SmartPointer<Matrix3x3>::Take(Matrix3x3::New());
  if (!m || !kInverse || !rTranspose || !inverse)
  {
    return;
  }
  Matrix3x3::Multiply3x3Slow(k, r, m);
  kInverse->CopyFull(k);
  kInverse->InplaceUpperDiagonalInvert();
  rTranspose->CopyFull(r);
  rTranspose->Transpose();
  Matrix3x3::Multiply3x3Slow(rTranspose, kInverse, inverse);
  this->SetGeneralizedRotationMatrix(m, inverse);
}
} // namespace kvx
