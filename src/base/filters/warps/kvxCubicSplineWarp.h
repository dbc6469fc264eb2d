// kvx::CubicSplineWarp maps the unit square of screen space to camera pixels
// through two rows of control points: camera x follows a Catmull-Rom spline
// through row 0's x coordinates, camera y blends linearly, by the screen y,
// between splines through row 0's and row 1's y coordinates. Windows that
// run past the first or last control column take the optional initial or
// final points, else linear extrapolation. The inverse looks the pixel up in
// a table of precomputed samples (the nearest one, optionally refined by one
// step). All arithmetic is single precision.
//
// A plain object: made with its public constructor and destroyed directly,
// there is no New.
//
//   kvx::CubicSplineWarp spline;
//   spline.Initialize(w, 2, new kvx::Vector2[2 * w]{...}, 8);   // owns them
//   kvx::Vector2 c = spline.ScreenToCamera(kvx::Vector2(0.5f, 0.5f));
//   kvx::Vector2 s = spline.CameraToScreen(c, 0);
#ifndef kvxCubicSplineWarp_h
#define kvxCubicSplineWarp_h

#include "kvxObject.h"
#include "kvxVector2.h"

namespace kvx
{
class CubicSplineWarp : public Object
{
public:
  CubicSplineWarp() = default;
  ~CubicSplineWarp() override;

  // Take ownership of a new[] array (the count is not used) and free the
  // one held before. Element 0 gives row 0's x and y, element 1 row 1's y.
  void SetInitialPoints(int count, Vector2 *points);
  void SetFinalPoints(int count, Vector2 *points);

  // Takes ownership of w x h control points (new[], row-major; only rows 0
  // and 1 take part) and fills the sample table. 0, or 149 (logged, no
  // table) for w < 4, h < 2, a subdivision below 1 or no points.
  int Initialize(int w, int h, Vector2 *controlPoints, int subdivision);

  // Screen point of the unit square to camera pixel; (-5, -5) before a
  // successful Initialize or for a point that is not finite.
  Vector2 ScreenToCamera(Vector2 p) const;
  // Camera pixel to the screen position of the nearest table sample; mode 2
  // takes one refining step from it. (-5, -5) without a table.
  Vector2 CameraToScreen(Vector2 c, int mode) const;

  // The Catmull-Rom value of values[0 ... 3] at t (between values 1 and 2
  // for t in [0, 1]). The two integers are not used.
  float CubicSpline(float *values, int, float t, int) const;

protected:
  // The window of four control columns around x: first column n and shift
  // s (s > 0: values missing on the left, s < 0: on the right).
  void ComputeStartGridPoint(float const &x, int &n, int &s) const;
  // The spline parameter of x in the window; y passes unchanged.
  Vector2 ScreenPointToSplinePoint(Vector2 const &p, int const &n, int const &s) const;
  int GetGuessIndex(Vector2 const &c) const;
  void SplitIndex(int const &index, int &row, int &column) const;
  Vector2 InverseGridpointToXY(int const &row, int const &column) const;

  int m_NX = 0;
  int m_NY = 0;
  int m_Subdivision = 0;
  Vector2 *m_Table = nullptr;
  int m_W = 0;
  int m_H = 0;
  Vector2 *m_ControlPoints = nullptr;
  Vector2 *m_InitialPoints = nullptr;
  Vector2 *m_FinalPoints = nullptr;

private:
  CubicSplineWarp(CubicSplineWarp const &) = delete;
  void operator=(CubicSplineWarp const &) = delete;
};
} // namespace kvx

#endif
