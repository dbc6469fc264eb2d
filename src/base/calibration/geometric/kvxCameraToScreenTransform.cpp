#include "kvxCameraToScreenTransform.h"

#include "kvxFitQuadrilateral.h"
#include "kvxRadialLensWarp.h"

namespace kvx
{
void CameraToScreenTransform::GetCameraSpaceCornersFromCornersOfImage(
    RunLengthEncodedImage<unsigned char> const *bright, OrderedQuadrilateral &corners,
    RadialLensWarp *lens)
{
  if (!bright)
  {
    kvxErrorMacro(<< "No bright picture to find the corners of");
    return;
  }
  UncompressedImage mask(bright);
  if (mask.GetError())
  {
    return;
  }
  FitQuadrilateral::Fit(mask.GetImage(), corners);
  if (!lens)
  {
    return;
  }
  for (int i = 0; i < 4; ++i)
  {
    Vector2 const distorted = corners.GetPoint(i);
    lens->Invert(distorted, corners.SetPoint(i));
  }
}
} // namespace kvx
