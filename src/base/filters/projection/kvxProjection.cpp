#include "kvxProjection.h"

namespace kvx
{
Projection::~Projection()
{
  ReleaseCountedObject(m_GeneralizedRotationMatrix);
  ReleaseCountedObject(m_GeneralizedInverseRotationMatrix);
}

void Projection::SetGeneralizedRotationMatrix(Matrix3x3 *m, Matrix3x3 *inverse)
{
  this->SetGeneralizedRotationMatrix(m);
  this->SetGeneralizedInverseRotationMatrix(inverse);
}

void Projection::SetGeneralizedRotationMatrix(Matrix3x3 *m)
{
  SetCountedObject(m_GeneralizedRotationMatrix, m);
  this->UnSetPinHole();
}

void Projection::SetGeneralizedInverseRotationMatrix(Matrix3x3 *inverse)
{
  SetCountedObject(m_GeneralizedInverseRotationMatrix, inverse);
  this->UnSetPinHole();
}

void Projection::SetTranslation(Vector3 const &t)
{
  m_Translation = t;
  this->UnSetPinHole();
}

bool Projection::IsInitialized() const
{
  if (!m_GeneralizedRotationMatrix || !m_GeneralizedInverseRotationMatrix)
  {
    return false;
  }
  if (!m_Translation.IsInitialized())
  {
    return false;
  }
  return m_CenterX != UnsetValue && m_CenterY != UnsetValue && m_FocalScale != UnsetValue;
}

void Projection::SetCameraCenterFromCameraSize(int const &width, int const &height)
{
  m_CenterX = (width - 1) / 2.0;
  m_CenterY = (height - 1) / 2.0;
}

int Projection::GetPixelHelper(Vector3 const &x, double &u, double &v, double const &f,
                               double const &cx, double const &cy) const
{
  if (!m_GeneralizedRotationMatrix)
  {
    kvxErrorMacro(<< "Projecting with no rotation matrix");
    u = 0.0;
    v = 0.0;
    return 0;
  }
  Vector3 q;
  m_GeneralizedRotationMatrix->MultiplyVector3(x, q);
  q += m_Translation;
  if (q.Getz() == 0.0)
  {
    u = 0.0;
    v = 0.0;
  }
  else
  {
    u = f * q.Getx() / q.Getz() + cx;
    v = f * q.Gety() / q.Getz() + cy;
  }
  return q.Getz() > 0.0 ? 1 : 0;
}

int Projection::GetPixel(Vector3 const &x, double &u, double &v) const
{
  return this->GetPixelHelper(x, u, v, m_FocalScale, m_CenterX, m_CenterY);
}

void Projection::GetOutgoingRay(double const &u, double const &v, Vector3 &ray) const
{
  this->GetOutgoingRayHelper(u - m_CenterX, v - m_CenterY, m_FocalScale, ray);
}

void Projection::GetOutgoingRayHelper(double const &a, double const &b, double const &c,
                                      Vector3 &out) const
{
  if (!m_GeneralizedInverseRotationMatrix)
  {
    kvxErrorMacro(<< "Casting a ray with no inverse rotation matrix");
    out = Vector3(0.0, 0.0, 0.0);
    return;
  }
  m_GeneralizedInverseRotationMatrix->MultiplyVector3(Vector3(a, b, c), out);
}

void Projection::ComputePinHole() const
{
  if (m_CameraEye.IsInitialized())
  {
    return;
  }
  if (!m_GeneralizedInverseRotationMatrix)
  {
    kvxErrorMacro(<< "Computing the eye with no inverse rotation matrix");
    return;
  }
  Vector3 const minusT(-m_Translation.Getx(), -m_Translation.Gety(), -m_Translation.Getz());
  Vector3 eye;
  m_GeneralizedInverseRotationMatrix->MultiplyVector3(minusT, eye);
  m_CameraEye = eye;
}

Vector3 Projection::GetPinHole() const
{
  this->ComputePinHole();
  return m_CameraEye;
}

void Projection::ShallowCopy(Projection const &other)
{
  this->SetGeneralizedRotationMatrix(other.m_GeneralizedRotationMatrix,
                                     other.m_GeneralizedInverseRotationMatrix);
  m_Translation = other.m_Translation;
  m_CenterX = other.m_CenterX;
  m_CenterY = other.m_CenterY;
  m_FocalScale = other.m_FocalScale;
  this->UnSetPinHole();
}

void Projection::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "Camera Eye: " << m_CameraEye << "\n";
  os << indent << "Translation: " << m_Translation << "\n";
  PrintObjectField(os, indent, "GeneralizedRotationMatrix", m_GeneralizedRotationMatrix);
  PrintObjectField(os, indent, "GeneralizedInverseRotationMatrix",
                   m_GeneralizedInverseRotationMatrix);
  os << indent << "Focal_Length: " << m_FocalScale << "\n";
  os << indent << "Center: " << m_CenterX << " " << m_CenterY << "\n";
}
} // namespace kvx
