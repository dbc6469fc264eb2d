#include "kvxFindProjectionParameters.h"

#include "kvxErrorCode.h"
#include "kvxSmartPointer.h"

#include <cmath>

namespace kvx
{
int FindProjectionParameters::Update()
{
  if (!m_IntrinsicMatrix || !m_RotationMatrix || !m_CameraTranslation.IsInitialized())
  {
    if (int const err = this->Superclass::Update())
    {
      return err;
    }
    this->ComputeCameraEye();
    return KVX_SUCCESS;
  }
  auto projection = MakeNew<Projection4x3>();
  if (!projection)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  this->SetProjection4x3(projection);
  projection->SetGeneralizedRotationFromIntrinsicAndRotation(m_IntrinsicMatrix, m_RotationMatrix);
  Vector3 kt;
  m_IntrinsicMatrix->MultiplyVector3(m_CameraTranslation, kt);
  projection->SetTranslation(kt);
  this->ComputeCameraEye();
  return KVX_SUCCESS;
}

void FindProjectionParameters::ComputeCameraEye()
{
  if (!m_RotationMatrix)
  {
    return;
  }
  auto rt = MakeNew<Matrix3x3>();
  rt->CopyFull(m_RotationMatrix);
  rt->Transpose();
  rt->MultiplyVector3(m_CameraTranslation * -1.0, m_CameraEye);
}

Matrix3x3 *FindProjectionParameters::GetInverseIntrinsicMatrix() const
{
  if (!m_IntrinsicMatrix)
  {
    return nullptr;
  }
  Matrix3x3 *k = Matrix3x3::New();
  if (k)
  {
    k->CopyFull(m_IntrinsicMatrix);
    k->InplaceUpperDiagonalInvert();
  }
  return k;
}

void FindProjectionParameters::ComputePixelWorldCoord(double const &u, double const &v,
                                                      Vector3 &out) const
{
  auto kInverse = SmartPointer<Matrix3x3>::Take(this->GetInverseIntrinsicMatrix());
  if (!kInverse || !m_RotationMatrix)
  {
    kvxErrorMacro(<< "No camera to take a ray from");
    return;
  }
  Vector3 c;
  kInverse->MultiplyVector3(Vector3(u, v, 1.0), c);
  auto rt = MakeNew<Matrix3x3>();
  rt->CopyFull(m_RotationMatrix);
  rt->Transpose();
  Vector3 w;
  rt->MultiplyVector3(c, w);
  out = w + m_CameraEye;
}

void FindProjectionParameters::GetOutgoingRay(double const &u, double const &v, Vector3 &out) const
{
  Vector3 x;
  this->ComputePixelWorldCoord(u, v, x);
  out = m_CameraEye - x;
}

bool FindProjectionParameters::Intersect3DPlane(Vector3 const &n, double const &D, Vector3 const &p,
                                                Vector3 const &d, Vector3 &x, double &s)
{
  double const nd = n.Dot(d);
  if (std::fabs(nd) < 1e-8)
  {
    return false;
  }
  s = -(n.Dot(p) + D) / nd;
  x = p + d * s;
  return true;
}

bool FindProjectionParameters::Intersect3DPlane(Vector3 const &n, double const &D, Vector3 const &p,
                                                Vector3 const &d, Vector3 &x)
{
  double s = 0.0;
  return Intersect3DPlane(n, D, p, d, x, s);
}

void FindProjectionParameters::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  if (m_RotationMatrix)
  {
    os << indent << "Rotation: \n";
    m_RotationMatrix->Print(os);
  }
  if (m_IntrinsicMatrix)
  {
    os << indent << "Intrinsic Matrix: \n";
    m_IntrinsicMatrix->Print(os);
  }
  os << indent << "Translation t: " << m_CameraTranslation << "\n";
  os << indent << "Camera eye: " << m_CameraEye << "\n";
  os << "\n";
  os << indent << "Inverse K : \n";
  auto kInverse = SmartPointer<Matrix3x3>::Take(this->GetInverseIntrinsicMatrix());
  if (kInverse)
  {
    kInverse->Print(os);
  }
  os << "\n";
}
} // namespace kvx
