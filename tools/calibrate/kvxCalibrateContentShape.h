// The shape of the content on a flat screen, against the truth: where the
// outputs put each content point on the screen is compared with the best
// upright rectangle (the content of an image boundary with a ratio must be
// one) or the best homography (a flat screen seen through one camera keeps
// straight lines straight), and the residual comes out in projector pixels:
// the distance between a pixel and the pixel that lights the fitted place
// of the content it shows. On a curved screen the fidelity against the
// screen's box says this; on a flat one that box is the whole wall.
//
//   std::vector<kvx::calibrate::ContentShape::Projector> shown = ...;
//   for (auto const &line : kvx::calibrate::ContentShape::Measure("result file", shown, true))
//     print(line);
#ifndef kvxCalibrateContentShape_h
#define kvxCalibrateContentShape_h

#include "kvxCalibrateTriangleLocator.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace kvx
{
namespace calibrate
{
class ContentShape
{
public:
  // What one projector shows, read the way the output's reader reads it.
  struct Projector
  {
    int Width = 0;
    int Height = 0;
    // The content point pixel q shows; undefined where it shows none or
    // lights no screen.
    std::function<Point2(Point2 const &q)> Content;
    // The screen point pixel q lights.
    std::function<Point2(Point2 const &q)> Lit;
    // The pixel that lights screen point s.
    std::function<Point2(Point2 const &s)> Lighting;
  };

  // Every Step-th pixel of each projector, both directions.
  static constexpr int Step = 8;

  // True when the run's screen is flat, where these lines replace the
  // fidelity as the measure of the content's place.
  static bool Applies();

  // The report lines of one output kind: with `upright` the residual
  // against the best upright rectangle and that rectangle's ratio, else
  // against the best homography.
  static std::vector<std::string>
  Measure(std::string const &kind, std::vector<Projector> const &projectors, bool const &upright);

  // The fits on their own, for the pairs (content, screen point); false
  // with fewer than four pairs or a singular system.
  struct Fit
  {
    // Upright: screen = (A[0] + A[1] u, A[2] + A[3] v); homography: the
    // row-major 3 x 3 matrix with H[8] = 1.
    std::array<double, 9> H{};
    bool Upright = false;
    Point2 Apply(Point2 const &content) const;
  };
  static bool FitUpright(std::vector<Point2> const &contents, std::vector<Point2> const &screens,
                         Fit &fit);
  static bool FitHomography(std::vector<Point2> const &contents, std::vector<Point2> const &screens,
                            Fit &fit);
};
} // namespace calibrate
} // namespace kvx

#endif
