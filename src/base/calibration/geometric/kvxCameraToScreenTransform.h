// kvx::CameraToScreenTransform carries every projector's correspondences from
// camera space into screen space. This part holds the transform types (how
// the screen is referenced in the camera picture; the multi-camera
// transforms receive them as their fiducial choice) and the corners of a lit
// area in a camera picture.
//
//   kvx::OrderedQuadrilateral corners;
//   kvx::CameraToScreenTransform::GetCameraSpaceCornersFromCornersOfImage(bright, corners, lens);
#ifndef kvxCameraToScreenTransform_h
#define kvxCameraToScreenTransform_h

#include "kvxObject.h"
#include "kvxOrderedQuadrilateral.h"
#include "kvxRunLengthEncodedImage.h"

namespace kvx
{
class RadialLensWarp;

class CameraToScreenTransform : public Object
{
public:
  kvxTypeMacro(CameraToScreenTransform, Object);
  kvxNewMacro(CameraToScreenTransform);

  // Where the camera-space reference of the screen comes from. Stored and
  // passed as plain integers (the Java side sets them by value).
  enum TransformType : int
  {
    TransUnknown = 0,                     // nothing: Update fails
    TransSetCameraSpaceCorners = 1,       // corners given by the caller
    TransSetInputSpaceCorners = 2,        // input-space corners, mapped into the camera
    TransReadCameraSpaceCorners = 3,      // the camera-space corners file
    TransReadInputSpaceCorners = 4,       // the input-space corners file, mapped
    TransKeystoneRPTVCorners = 5,         // the union of all bright regions
    TransKeystoneMeshCorners = 6,         // the extreme corners of all spot grids
    TransUseRatio = 7,                    // a rectangle of the screen's ratio in the lit area
    TransSetInputSpaceControlPoints = 8,  // a control-point grid in input space
    TransSetCameraSpaceControlPoints = 9, // a control-point grid in camera space
    TransUseProjectorToMatch = 10         // the input-space rectangle of one projector
  };

  // The four corners (top-left, top-right, bottom-left, bottom-right) of the
  // set pixels of a bright picture; with a lens warp, each corner is taken
  // through its Invert (distorted camera pixel to undistorted). Corners stay
  // undefined without a picture.
  static void
  GetCameraSpaceCornersFromCornersOfImage(RunLengthEncodedImage<unsigned char> const *bright,
                                          OrderedQuadrilateral &corners, RadialLensWarp *lens);

protected:
  CameraToScreenTransform() = default;
  ~CameraToScreenTransform() override = default;

  kvxNoCopyMacro(CameraToScreenTransform);
};
} // namespace kvx

#endif
