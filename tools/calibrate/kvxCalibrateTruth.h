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
#include <vector>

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

  // The "CameraUseArray" file of the configuration directory, as the front
  // end's camera choice writes it: for each projector the cameras that see
  // all of it on the screen, or else the one that sees most of it.
  // `uses` gets one line per projector naming its cameras; false with the
  // reason.
  static bool WriteCameraUseFile(int const &projectors, int const &width, int const &height,
                                 int const &cameras, std::vector<std::string> &uses,
                                 std::string &problem);
};
} // namespace calibrate
} // namespace kvx

#endif
