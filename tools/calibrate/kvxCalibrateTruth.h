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

  // How far off the true poses the initial guess starts the pose fit: each
  // camera turned by the angle (degrees) about a fixed pseudo-random axis and
  // moved by the share of its distance from the screen's origin in a fixed
  // pseudo-random direction, as an operator's guess would be. The settings
  // "SimulatedGuessAngle" (0 to 90) and "SimulatedGuessDistanceShare" (0 to
  // 1) change the amounts, "SimulatedGuessDirection" (0, the default, to
  // 1000) picks another set of axes and directions.
  static constexpr double GuessAngle = 5.0;
  static constexpr double GuessDistanceShare = 0.05;
  struct Guess
  {
    double Angle = GuessAngle;
    double DistanceShare = GuessDistanceShare;
    int Direction = 0;
  };
  // The guess the settings ask for.
  static Guess GuessSettings();

  // "CameraSpaceControlPoints<c>" for every camera and "QYAWTInitialGuess"
  // (the true poses moved off as above) into the configuration directory;
  // false with the reason.
  static bool WriteCameraFiles(int const &cameras, std::string &problem);
  // One line per camera: how far the pose the fit found ("QYAWTPreviousSolve"
  // of the configuration directory) lies from the true pose, in degrees and
  // in per cent of the camera's distance; false when the fit left none.
  static bool PoseErrors(int const &cameras, std::vector<std::string> &lines);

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
