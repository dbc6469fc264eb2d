// kvx::ArticulatedParameters describes an articulated (piecewise flat)
// screen: flat rectangular panels, each given by three control points in 2-D
// screen space (corner 0 the origin, corner 1 the end of the u edge, corner 2
// the end of the v edge) and the same three points in 3-D world space.
// Forward2DTo3D finds the panel holding a screen point and maps it
// bilinearly onto the panel's world corners. A value type, copied whole.
//
//   kvx::ArticulatedParameters screen(1);
//   screen.SetScreenSpaceControlPoints(0, corners2d);
//   screen.SetWorldSpaceControlPoints(0, corners3d);
//   kvx::Vector3 X; screen.Forward2DTo3D(kvx::Vector2(5, 2.5f), X);
#ifndef kvxArticulatedParameters_h
#define kvxArticulatedParameters_h

#include "kvxFixedArray.h"
#include "kvxIndent.h"
#include "kvxTriangleCollection.h"
#include "kvxVector2.h"
#include "kvxVector3.h"

#include <array>
#include <ostream>
#include <utility>
#include <vector>

namespace kvx
{
class ArticulatedParameters
{
public:
  ArticulatedParameters() = default;
  explicit ArticulatedParameters(unsigned n);

  // n panels; kept panels keep their values, new ones are undefined.
  void Resize(unsigned n);
  unsigned Size() const { return m_ScreenSpaceControlPoints.Size(); }
  bool IsInitialized() const { return this->Size() != 0; }

  // Stores panel i's screen corners and recomputes its panel matrix; edges
  // that do not look orthogonal are only warned about. An index at or above
  // Size is refused (logged).
  void SetScreenSpaceControlPoints(unsigned i, FixedArray<Vector2, 3> const &corners);
  void SetWorldSpaceControlPoints(unsigned i, FixedArray<Vector3, 3> const &corners);
  // Panel i's corners; undefined corners for an index at or above Size.
  FixedArray<Vector2, 3> const &GetScreenSpaceControlPoints(unsigned i) const;
  FixedArray<Vector3, 3> const &GetWorldSpaceControlPoints(unsigned i) const;

  // The panel holding p and p's panel coordinates (u, v). A panel holding p
  // within [0, 1]^2 stops the search; otherwise the last panel holding it
  // within the tolerance band wins; none gives (unsigned(-1), (-5, -5)).
  std::pair<unsigned, Vector2> Find(Vector2 const &p, double tolerance) const;

  // The world point of screen point p; (-7.777, -7.777, -7.777) outside every
  // panel.
  void Forward2DTo3D(Vector2 const &p, Vector3 &out) const;
  void Forward2DTo3D(double const &x, double const &y, double &X, double &Y, double &Z) const;

  void PrintSelf(std::ostream &os, Indent indent) const;

private:
  TriangleCollection m_ScreenSpaceControlPoints;
  // Per panel the inverse of [e1 e2]: offsets from corner 0 to (u, v).
  std::vector<std::array<double, 4>> m_PanelMatrices;
  std::vector<FixedArray<Vector3, 3>> m_WorldSpaceControlPoints;
};
} // namespace kvx

#endif
