#include "kvxPinHoleProjection.h"

namespace kvx
{
namespace
{
// A new matrix holding the transpose of m.
Matrix3x3 *NewTranspose(Matrix3x3 const *m)
{
  Matrix3x3 *t = Matrix3x3::New();
  if (t)
  {
    t->CopyFull(m);
    t->Transpose();
  }
  return t;
}
} // namespace

void PinHoleProjection::SetParameters(double const *p, bool eulerFlag)
{
  for (int i = 0; i < 7; ++i)
  {
    m_Parameters[i] = p[i];
  }
  m_EulerFlag = eulerFlag;
  this->ParametersToTransform();
}

void PinHoleProjection::SetParameters(float const *p, bool eulerFlag)
{
  double wide[7];
  for (int i = 0; i < 7; ++i)
  {
    wide[i] = p[i];
  }
  this->SetParameters(wide, eulerFlag);
}

void PinHoleProjection::GetParameters(double *out, bool &eulerFlag) const
{
  for (int i = 0; i < 7; ++i)
  {
    out[i] = m_Parameters[i];
  }
  eulerFlag = m_EulerFlag;
}

void PinHoleProjection::GetParameters(float *out, bool &eulerFlag) const
{
  for (int i = 0; i < 7; ++i)
  {
    out[i] = static_cast<float>(m_Parameters[i]);
  }
  eulerFlag = m_EulerFlag;
}

void PinHoleProjection::ParametersToTransform()
{
  this->SetFocalScale(m_Parameters[6]);
  this->SetTranslation(Vector3(m_Parameters[3], m_Parameters[4], m_Parameters[5]));
  Matrix3x3 *r = Matrix3x3::New();
  if (!r)
  {
    return;
  }
  if (m_EulerFlag)
  {
    r->FillRotationFromEuler(m_Parameters);
  }
  else
  {
    r->FillRotationFromQuaternion(m_Parameters);
  }
  this->SetRotation(r);
  r->Release();
}

void PinHoleProjection::SetRotation(Matrix3x3 *r)
{
  if (!r)
  {
    Projection::SetGeneralizedRotationMatrix(nullptr, nullptr);
    return;
  }
  Matrix3x3 *inverse = NewTranspose(r);
  Projection::SetGeneralizedRotationMatrix(r, inverse);
  if (inverse)
  {
    inverse->Release();
  }
}

void PinHoleProjection::SetInverseRotation(Matrix3x3 *ri)
{
  if (!ri)
  {
    Projection::SetGeneralizedRotationMatrix(nullptr, nullptr);
    return;
  }
  Matrix3x3 *m = NewTranspose(ri);
  Projection::SetGeneralizedRotationMatrix(m, ri);
  if (m)
  {
    m->Release();
  }
}

void PinHoleProjection::ComputePixelWorldCoordNoWork(double const &u, double const &v,
                                                     Vector3 &out) const
{
  this->GetOutgoingRayHelper(u - m_CenterX - m_Translation.Getx(),
                             v - m_CenterY - m_Translation.Gety(),
                             -m_FocalScale - m_Translation.Getz(), out);
}
} // namespace kvx
