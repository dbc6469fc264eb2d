// Draws the picture that shows how well a camera model agrees with its correspondences: each
// measured camera point as a blue cross, the model's image of its world point as a green cross,
// and camera points without a world point in magenta. Shared by the pin-hole and the 4x3
// projection estimators; `project(world, u, v)` gives the model's pixel for a world point.
#pragma once

#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxFindPinHoleParametersFromCorrespondences.h"
#include "kvxSmartPointer.h"
#include "kvxVector2.h"
#include "kvxVector3.h"

namespace kvx
{
// Returns an empty pointer when the picture cannot be made.
template <class Project>
SmartPointer<Data2D<unsigned char, 3>>
DrawCorrespondenceAgreement(int const &width, int const &height,
                            DataArray<Vector2> const *cameraPoints,
                            DataArray<Vector3> const *worldPoints, Project const &project)
{
  auto picture = MakeNew<Data2D<unsigned char, 3>>();
  if (!picture)
  {
    return {};
  }
  picture->SetWidth(width);
  picture->SetHeight(height);
  if (picture->Allocate() != 0)
  {
    return {};
  }
  picture->Zero();
  unsigned char const worldMissing[3] = {255, 0, 255};
  unsigned char const measured[3] = {0, 0, 255};
  unsigned char const projected[3] = {0, 255, 0};
  unsigned const numCamera = cameraPoints ? cameraPoints->GetNumElements() : 0;
  unsigned const numWorld = worldPoints ? worldPoints->GetNumElements() : 0;
  for (unsigned i = 0; i < numCamera; ++i)
  {
    Vector2 const &c = (*cameraPoints)[i];
    if (!c.IsInitialized())
    {
      continue;
    }
    if (i >= numWorld || !(*worldPoints)[i].IsInitialized())
    {
      FindPinHoleParametersFromCorrespondences::DrawPoint(picture.Get(), c, worldMissing);
      continue;
    }
    FindPinHoleParametersFromCorrespondences::DrawPoint(picture.Get(), c, measured);
    double u = 0.0;
    double v = 0.0;
    project((*worldPoints)[i], u, v);
    FindPinHoleParametersFromCorrespondences::DrawPoint(
        picture.Get(), Vector2(static_cast<float>(u), static_cast<float>(v)), projected);
  }
  return picture;
}
} // namespace kvx
