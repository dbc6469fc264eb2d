// What the simulated scene truly is, for kvx-calibrate: the camera poses
// (the Quayward fit's control points and initial guess are made from them)
// and where the simulator carries a projector pixel into a camera (the
// measured spots are compared with it).
//
//   kvx::calibrate::Truth truth;
//   kvx::Vector2 c;
//   if (truth.CameraPixel(projector, camera, kvx::Vector2(x, y), c)) compare(c);
#ifndef kvxCalibrateTruth_h
#define kvxCalibrateTruth_h

#include "kvxVector2.h"

#include <string>

namespace kvx
{
namespace calibrate
{
class Truth
{
public:
  // The camera pixel that projector pixel p lights; false where the
  // simulator maps it into no picture of that camera.
  bool CameraPixel(int const &projector, int const &camera, Vector2 const &p, Vector2 &pixel) const;

  // "CameraSpaceControlPoints<c>" for every camera and "QYAWTInitialGuess"
  // into the configuration directory; false with the reason.
  static bool WriteCameraFiles(int const &cameras, std::string &problem);
};
} // namespace calibrate
} // namespace kvx

#endif
