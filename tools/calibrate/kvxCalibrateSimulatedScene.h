// The simulated scene as the simulator lights it, read once for the reports
// that measure a run against it (the truth report, the photometry): the
// screen mesh's points (screen coordinates) and triangles, the pixel of
// every projector that lights each mesh point, and the projectors' frames.
// Also the reports' frame size and their printf-style lines.
//
//   kvx::calibrate::SimulatedScene scene;
//   if (!kvx::calibrate::SimulatedScene::Read(*simulator, frames, scene, problem)) fail(problem);
//   scene.LocateScreen();
//   if (scene.InFrame(p, pixel)) ...
#ifndef kvxCalibrateSimulatedScene_h
#define kvxCalibrateSimulatedScene_h

#include "kvxCalibrateTriangleLocator.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kvx
{
class Simulator3D;

namespace calibrate
{
// A projector's frame in pixels.
struct ProjectorFrame
{
  int Width = 0;
  int Height = 0;
};

// A report line, printf-style (at most 511 characters).
std::string Format(char const *format, ...) __attribute__((format(printf, 1, 2)));

class SimulatedScene
{
public:
  std::vector<Point2> Screen;
  std::vector<int> Triangles;
  // Over Screen, once LocateScreen has run.
  TriangleLocator ScreenLocator;
  // Per projector, its pixel of every mesh point (undefined where none).
  std::vector<std::vector<Point2>> Pixels;
  std::vector<ProjectorFrame> Frames;

  // Whether pixel q lies in projector p's frame (pixel centres at whole
  // numbers).
  bool InFrame(size_t const &p, Point2 const &q) const;
  void LocateScreen() { ScreenLocator = TriangleLocator(Screen, Triangles); }

  // The scene of the simulator for the projectors of `frames`; false with
  // the reason ("the simulator has no scene", "... no projector p").
  static bool Read(Simulator3D const &simulator, std::vector<ProjectorFrame> const &frames,
                   SimulatedScene &scene, std::string &problem);
};
} // namespace calibrate
} // namespace kvx

#endif
