#include "kvxFindProjection4x3General.h"

#include "kvxDecomposeProjection4x3.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxFindRotationDescription.h"
#include "kvxNRMat.h"
#include "kvxNRVec.h"
#include "kvxSmartPointer.h"
#include "kvxSmoothCorrespondencesPolynomial.h"
#include "kvxSvdcmp.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kvx
{
FindProjection4x3General::~FindProjection4x3General()
{
  ReleaseCountedObject(m_RotationMatrix);
  ReleaseCountedObject(m_IntrinsicMatrix);
}

int FindProjection4x3General::FindScales(DataArray<Vector2> const *cameraPoints,
                                         DataArray<Vector3> const *worldPoints, double &cameraScale,
                                         double &worldScale, Vector2 &cameraOffset,
                                         Vector3 &worldOffset)
{
  unsigned const pairs = NumPairs(cameraPoints, worldPoints);
  double worldSum[3] = {0.0, 0.0, 0.0};
  double cameraSum[2] = {0.0, 0.0};
  double worldMin = 0.0;
  double worldMax = 0.0;
  double cameraMin = 0.0;
  double cameraMax = 0.0;
  int n = 0;
  for (unsigned i = 0; i < pairs; ++i)
  {
    Vector2 const &c = (*cameraPoints)[i];
    Vector3 const &w = (*worldPoints)[i];
    if (!IsUsable(c, w))
    {
      continue;
    }
    double const wc[3] = {w.Getx(), w.Gety(), w.Getz()};
    double const cc[2] = {c.Getx(), c.Gety()};
    if (n == 0)
    {
      worldMin = worldMax = wc[0];
      cameraMin = cameraMax = cc[0];
    }
    for (int k = 0; k < 3; ++k)
    {
      worldSum[k] += wc[k];
      worldMin = std::min(worldMin, wc[k]);
      worldMax = std::max(worldMax, wc[k]);
    }
    for (int k = 0; k < 2; ++k)
    {
      cameraSum[k] += cc[k];
      cameraMin = std::min(cameraMin, cc[k]);
      cameraMax = std::max(cameraMax, cc[k]);
    }
    ++n;
  }
  if (n == 0)
  {
    return KVX_FAILURE;
  }
  worldOffset = Vector3(-worldSum[0] / n, -worldSum[1] / n, -worldSum[2] / n);
  cameraOffset =
      Vector2(static_cast<float>(-cameraSum[0] / n), static_cast<float>(-cameraSum[1] / n));
  if (worldMax == worldMin || cameraMax == cameraMin)
  {
    return KVX_FAILURE;
  }
  cameraScale = 2.0 / (cameraMax - cameraMin);
  worldScale = 2.0 / (worldMax - worldMin);
  return KVX_SUCCESS;
}

void FindProjection4x3General::ScalePoints(DataArray<Vector2> const *cameraPoints,
                                           DataArray<Vector3> const *worldPoints,
                                           DataArray<Vector2> *outCamera,
                                           DataArray<Vector3> *outWorld) const
{
  unsigned const pairs = NumPairs(cameraPoints, worldPoints);
  float const cameraScale = static_cast<float>(m_CameraScale);
  unsigned k = 0;
  for (unsigned i = 0; i < pairs; ++i)
  {
    Vector2 const &c = (*cameraPoints)[i];
    Vector3 const &w = (*worldPoints)[i];
    if (!IsUsable(c, w))
    {
      continue;
    }
    (*outCamera)[k] = (c + m_CameraOffset) * cameraScale;
    (*outWorld)[k] = (w + m_WorldOffset) * m_WorldScale;
    ++k;
  }
}

int FindProjection4x3General::SolveProjectionMatrix(DataArray<Vector2> const *cameraPoints,
                                                    DataArray<Vector3> const *worldPoints,
                                                    Projection4x3 *p)
{
  int const n = GetNumCorrespondences(cameraPoints, worldPoints);
  if (2 * n <= 10)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "Not enough correspondencs for the solver.");
  }
  // Two rows per pair of the homogeneous system A p = 0 in the twelve
  // entries of the 3x4 matrix, row after row.
  int const rows = 2 * n;
  std::vector<double> a(static_cast<size_t>(rows) * 12, 0.0);
  unsigned const pairs = NumPairs(cameraPoints, worldPoints);
  int r = 0;
  for (unsigned i = 0; i < pairs; ++i)
  {
    Vector2 const &c = (*cameraPoints)[i];
    Vector3 const &w = (*worldPoints)[i];
    if (!IsUsable(c, w))
    {
      continue;
    }
    double const X = w.Getx();
    double const Y = w.Gety();
    double const Z = w.Getz();
    double const u = c.Getx();
    double const v = c.Gety();
    double *row = &a[static_cast<size_t>(r) * 12];
    double const first[12] = {X, Y, Z, 1, 0, 0, 0, 0, -u * X, -u * Y, -u * Z, -u};
    std::copy_n(first, 12, row);
    row += 12;
    double const second[12] = {0, 0, 0, 0, X, Y, Z, 1, -v * X, -v * Y, -v * Z, -v};
    std::copy_n(second, 12, row);
    r += 2;
  }
  NRMat<double> ata(12, 12);
  SmoothCorrespondencesPolynomial::FillInLeastSquaresMatrix(&ata, 12, rows, a.data());
  NRVec<double> w(12);
  NRMat<double> v(12, 12);
  if (int const err = svdcmp(&ata, &w, &v))
  {
    return err;
  }
  int k = 0;
  for (int j = 1; j < 12; ++j)
  {
    if (std::fabs(w[j]) < std::fabs(w[k]))
    {
      k = j;
    }
  }
  double e[12];
  for (int j = 0; j < 12; ++j)
  {
    e[j] = v[j][k];
  }
  double const s = e[11] < 0.0 ? 1.0 : -1.0;
  auto m = MakeNew<Matrix3x3>();
  auto mInverse = MakeNew<Matrix3x3>();
  if (!m || !mInverse)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  double const me[9] = {s * e[0], s * e[1], s * e[2], s * e[4], s * e[5],
                        s * e[6], s * e[8], s * e[9], s * e[10]};
  m->Fill(me);
  mInverse->CopyFull(m.Get());
  mInverse->GeneralInvert();
  p->SetGeneralizedRotationMatrix(m, mInverse);
  p->SetTranslation(Vector3(s * e[3], s * e[7], s * e[11]));
  if (DoWeHaveToFlip(cameraPoints, worldPoints, *p))
  {
    m->ScaleEntireMatrix(-1.0);
    mInverse->ScaleEntireMatrix(-1.0);
    // Setting the translation also forgets the eye computed by the test.
    p->SetTranslation(p->GetTranslation() * -1.0);
  }
  return KVX_SUCCESS;
}

int FindProjection4x3General::PreconditionedSolveProjectionMatrix(
    DataArray<Vector2> const *cameraPoints, DataArray<Vector3> const *worldPoints, Projection4x3 *p)
{
  if (FindScales(cameraPoints, worldPoints, m_CameraScale, m_WorldScale, m_CameraOffset,
                 m_WorldOffset) != KVX_SUCCESS)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "Not enough points for solver");
  }
  kvxMessageAtLineMacro(205, << m_CameraScale << " " << m_WorldScale << " " << m_WorldOffset << " "
                             << m_CameraOffset);
  int const n = GetNumCorrespondences(cameraPoints, worldPoints);
  auto camera = MakeNew<DataArray<Vector2>>();
  auto world = MakeNew<DataArray<Vector3>>();
  if (!camera || !world)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  camera->SetNumElements(static_cast<unsigned>(n));
  world->SetNumElements(static_cast<unsigned>(n));
  if (int const err = camera->Allocate())
  {
    return err;
  }
  if (int const err = world->Allocate())
  {
    return err;
  }
  this->ScalePoints(cameraPoints, worldPoints, camera, world);
  int const result = SolveProjectionMatrix(camera, world, p);
  if (result == KVX_SUCCESS)
  {
    CalculateSquaredError(*p, camera, world);
  }
  return result;
}

void FindProjection4x3General::UpdateProjection4x3FromScalings()
{
  Projection4x3 *p = m_Projection4x3;
  Matrix3x3 *m = p->GetGeneralizedRotationMatrix();
  Matrix3x3 *mInverse = p->GetGeneralizedInverseRotationMatrix();
  // P' X' with X' = (X + o) s is (s M) X + (T + s M o).
  m->ScaleEntireMatrix(m_WorldScale);
  mInverse->ScaleEntireMatrix(1.0 / m_WorldScale);
  Vector3 mo;
  m->MultiplyVector3(m_WorldOffset, mo);
  p->SetTranslation(p->GetTranslation() + mo);
  // Normalised pixels were (x + offset) scale.
  p->SetFocalScale(1.0 / m_CameraScale);
  p->SetCenterX(-m_CameraOffset.Getx());
  p->SetCenterY(-m_CameraOffset.Gety());
}

int FindProjection4x3General::Update()
{
  auto projection = MakeNew<Projection4x3>();
  if (!projection)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  this->SetProjection4x3(projection);
  if (int const err =
          this->PreconditionedSolveProjectionMatrix(m_CameraPoints, m_WorldPoints, projection))
  {
    return err;
  }
  auto decomposition = MakeNew<DecomposeProjection4x3>();
  if (!decomposition)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  decomposition->SetInputProjection4x3(projection);
  decomposition->SetDescriptionType(FindRotationDescription::EulerAngles);
  decomposition->SetOpticalObjectScale(m_CameraScale);
  decomposition->SetOpticalObjectOffset(m_CameraOffset);
  decomposition->SetWorldScale(m_WorldScale);
  decomposition->SetWorldOffset(m_WorldOffset);
  if (int const err = decomposition->Update())
  {
    return err;
  }
  Matrix3x3 *k = decomposition->CreateNewOutputIntrinsicMatrix();
  this->SetIntrinsicMatrix(k);
  ReleaseCountedObject(k);
  Matrix3x3 *r = decomposition->CreateNewOutputRotationMatrix();
  this->SetRotationMatrix(r);
  ReleaseCountedObject(r);
  m_CameraTranslation = decomposition->CalculateTranslation();
  this->UpdateProjection4x3FromScalings();
  return KVX_SUCCESS;
}

void FindProjection4x3General::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintObjectField(os, indent, "IntrinsicMatrix", m_IntrinsicMatrix);
  PrintObjectField(os, indent, "RotationMatrix", m_RotationMatrix);
  os << indent << "Camera Scale: " << m_CameraScale << "\n";
  os << indent << "Camera Offset:" << m_CameraOffset << "\n";
  os << indent << "World Scale:  " << m_WorldScale << "\n";
  os << indent << "World Offset: " << m_WorldOffset << "\n";
}
} // namespace kvx
