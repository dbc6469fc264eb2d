// kvx::QuaywardAWTParameters describes the screen of the Quayward
// installation: a vertical cylindrical band (axis along y) of radius
// MajorRadius and height CrownHeight standing on the rim of a lower
// half-ellipsoid (MajorRadius across, MinorRadius deep below the rim). The
// viewer looks along -z, x right, y up; the rim is the circle of radius
// MajorRadius at y = 0. Forward2DTo3D maps a point of the viewing plane
// z = -MajorRadius to the screen point seen through it from the eye
// (0, CrownHeight, 2 MajorRadius); Human2DTo3D maps angular coordinates.
// A value type, copied whole; undefined outputs are (-7.777, -7.777, -7.777).
#ifndef kvxQuaywardAWTParameters_h
#define kvxQuaywardAWTParameters_h

#include "kvxRectangle.h"
#include "kvxVector2.h"
#include "kvxVector3.h"

namespace kvx
{
class QuaywardAWTParameters
{
public:
  QuaywardAWTParameters() = default;
  QuaywardAWTParameters(double const &major, double const &minor, double const &crown)
      : m_MajorRadius(major), m_MinorRadius(minor), m_CrownHeight(crown)
  {
  }

  // Reads "QuaywardAWTMajorRadius", "QuaywardAWTMinorRadius" and
  // "QuaywardAWTCrownHeight", each within 0 ... 1000.
  void ClassInitialize();

  void SetMajorRadius(double const &r) { m_MajorRadius = r; }
  double GetMajorRadius() const { return m_MajorRadius; }
  void SetMinorRadius(double const &r) { m_MinorRadius = r; }
  double GetMinorRadius() const { return m_MinorRadius; }
  void SetCrownHeight(double const &h) { m_CrownHeight = h; }
  double GetCrownHeight() const { return m_CrownHeight; }
  bool GetScreenTypeOverride() const { return m_ScreenTypeOverride; }
  // The override switch itself, for writing.
  bool &SetScreenTypeOverride() { return m_ScreenTypeOverride; }

  // All three sizes positive.
  bool IsInitialized() const;

  // (a, b) in degrees: a the azimuth in -90 ... 90; b in -90 ... 0 the
  // elevation below the rim on the half-ellipsoid, b in 0 ... 1 the fraction
  // of the band's height.
  void Human2DTo3D(Vector2 const &p, Vector3 &out) const;

  void Forward2DTo3D(Vector2 const &p, Vector3 &out) const;
  void Forward2DTo3D(double const &x, double const &y, double &X, double &Y, double &Z) const;

  // Where the ray from `origin` along `direction` (forward, t > 0) meets
  // the screen's surfaces continued beyond its edges: the band's cylinder
  // upward without end and the half-ellipsoid round to a whole one, the
  // cylinder where the meeting point lies at or above the rim, else the
  // ellipsoid; of two forward meetings the far one (the inside of the
  // screen). False when the ray meets neither.
  bool IntersectContinued(Vector3 const &origin, Vector3 const &direction, Vector3 &hit) const;

  // The part of viewing-plane box `box` that shows content of width-to-height
  // `ratio` as the eye sees it: the largest rectangle of that ratio about
  // the box's centre (the viewing plane is the eye's picture of the
  // screen). The box itself for a ratio of 0 or below.
  static Rectangle FitRatio(Rectangle const &box, double const &ratio);

private:
  // The screen point seen through viewing-plane point (x, y), or undefined.
  Vector3 Intersect(double const &x, double const &y) const;

  double m_MajorRadius = 96.0;
  double m_MinorRadius = 88.0;
  double m_CrownHeight = 24.0;
  bool m_ScreenTypeOverride = false;
};
} // namespace kvx

#endif
