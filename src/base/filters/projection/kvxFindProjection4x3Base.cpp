#include "kvxFindProjection4x3Base.h"

#include "kvxData2D.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDrawCorrespondenceAgreement.h"
#include "kvxFindPinHoleParametersFromCorrespondences.h"
#include "kvxImageWriter.h"
#include "kvxSmartPointer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

namespace kvx
{
namespace
{
// Numbers the agreement pictures of the process.
std::atomic<int> AgreementPictureCounter{0};
} // namespace

FindProjection4x3Base::~FindProjection4x3Base()
{
  ReleaseCountedObject(m_WorldPoints);
  ReleaseCountedObject(m_CameraPoints);
  ReleaseCountedObject(m_Projection4x3);
}

unsigned FindProjection4x3Base::NumPairs(DataArray<Vector2> const *cameraPoints,
                                         DataArray<Vector3> const *worldPoints)
{
  if (!cameraPoints || !worldPoints || !cameraPoints->GetDataPointer() ||
      !worldPoints->GetDataPointer())
  {
    return 0;
  }
  return std::min(cameraPoints->GetNumElements(), worldPoints->GetNumElements());
}

int FindProjection4x3Base::GetNumCorrespondences(DataArray<Vector2> const *cameraPoints,
                                                 DataArray<Vector3> const *worldPoints)
{
  unsigned const n = NumPairs(cameraPoints, worldPoints);
  int count = 0;
  for (unsigned i = 0; i < n; ++i)
  {
    if (IsUsable((*cameraPoints)[i], (*worldPoints)[i]))
    {
      ++count;
    }
  }
  return count;
}

bool FindProjection4x3Base::DoWeHaveToFlip(DataArray<Vector2> const *cameraPoints,
                                           DataArray<Vector3> const *worldPoints, Projection4x3 &p)
{
  Vector3 const eye = p.GetPinHole();
  unsigned const n = NumPairs(cameraPoints, worldPoints);
  int front = 0;
  int behind = 0;
  for (unsigned i = 0; i < n; ++i)
  {
    Vector2 const &c = (*cameraPoints)[i];
    Vector3 const &w = (*worldPoints)[i];
    if (!IsUsable(c, w))
    {
      continue;
    }
    Vector3 ray;
    p.GetOutgoingRay(c.Getx(), c.Gety(), ray);
    Vector3 d = w - eye;
    ray.Normalize();
    d.Normalize();
    if (ray.Dot(d) > 0.0)
    {
      ++front;
    }
    else
    {
      ++behind;
    }
  }
  return behind > front;
}

double FindProjection4x3Base::CalculateSquaredError(Projection4x3 const &p,
                                                    DataArray<Vector2> const *cameraPoints,
                                                    DataArray<Vector3> const *worldPoints)
{
  unsigned const n = NumPairs(cameraPoints, worldPoints);
  double sum = 0.0;
  int count = 0;
  for (unsigned i = 0; i < n; ++i)
  {
    Vector2 const &c = (*cameraPoints)[i];
    Vector3 const &w = (*worldPoints)[i];
    if (!IsUsable(c, w))
    {
      continue;
    }
    double u = 0.0;
    double v = 0.0;
    p.GetPixelHelper(w, u, v, p.GetFocalScale(), p.GetCenterX(), p.GetCenterY());
    double const du = u - c.Getx();
    double const dv = v - c.Gety();
    sum += du * du + dv * dv;
    ++count;
  }
  kvxMessageAtLineMacro(99, << "Total squared error " << sum);
  kvxMessageAtLineMacro(100, << "Total squared error per point " << (count ? sum / count : 0.0));
  return sum;
}

double FindProjection4x3Base::CalculateSquaredError() const
{
  if (!m_Projection4x3 || !m_Projection4x3->IsInitialized())
  {
    kvxErrorMacro(<< "No projection to measure");
    return -1.0;
  }
  return CalculateSquaredError(*m_Projection4x3, m_CameraPoints, m_WorldPoints);
}

void FindProjection4x3Base::Visualize(int const &width, int const &height) const
{
  if (!m_Projection4x3 || !m_Projection4x3->IsInitialized())
  {
    kvxErrorMacro(<< "No projection to draw");
    return;
  }
  Visualize(width, height, *m_Projection4x3, m_CameraPoints, m_WorldPoints);
}

void FindProjection4x3Base::Visualize(int const &width, int const &height, Projection4x3 const &p,
                                      DataArray<Vector2> const *cameraPoints,
                                      DataArray<Vector3> const *worldPoints)
{
  auto picture = DrawCorrespondenceAgreement(
      width, height, cameraPoints, worldPoints,
      [&p](Vector3 const &w, double &u, double &v)
      { p.GetPixelHelper(w, u, v, p.GetFocalScale(), p.GetCenterX(), p.GetCenterY()); });
  if (!picture)
  {
    return;
  }
  unsigned const numWorld = worldPoints ? worldPoints->GetNumElements() : 0;
  int const number = AgreementPictureCounter.fetch_add(1);
  char name[64];
  std::snprintf(name, sizeof(name), "param-agreement%d-%d.tif", static_cast<int>(numWorld), number);
  std::string const file = std::string(DirectoryInitializer::GetTempDirectoryName()) + name;
  ImageWriter::Write(file.c_str(), picture.Get());
}

void FindProjection4x3Base::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintObjectField(os, indent, "World Points", m_WorldPoints);
  PrintObjectField(os, indent, "Camera Points", m_CameraPoints);
  PrintObjectField(os, indent, "Projection4x3", m_Projection4x3);
}
} // namespace kvx
