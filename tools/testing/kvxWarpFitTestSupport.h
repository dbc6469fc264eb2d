// Synthetic cameras and point sets for the tests of the warp fits: a known
// pin-hole camera looks at a known flat screen, and the fit must recover
// what it sees.
#ifndef kvxWarpFitTestSupport_h
#define kvxWarpFitTestSupport_h

#include "kvxDataArray.h"
#include "kvxFlatScreenParameters.h"
#include "kvxOrderedQuadrilateral.h"
#include "kvxPinHoleProjection.h"
#include "kvxSmartPointer.h"
#include "kvxVector2.h"
#include "kvxVector3.h"

#include <vector>

namespace kvx
{
namespace testing
{
// A camera of 640 x 480 pixels: Euler angles, translation, focal length.
inline SmartPointer<PinHoleProjection> MakeCamera(double a, double b, double c, double tx,
                                                  double ty, double tz, double f)
{
  auto camera = MakeNew<PinHoleProjection>();
  double const p[7] = {a, b, c, tx, ty, tz, f};
  camera->SetParameters(p, true);
  camera->SetCenterX(319.5);
  camera->SetCenterY(239.5);
  return camera;
}

inline Vector2 Pixel(PinHoleProjection const &camera, Vector3 const &world)
{
  double u = 0.0;
  double v = 0.0;
  camera.GetPixel(world, u, v);
  return Vector2(static_cast<float>(u), static_cast<float>(v));
}

// The world point of a screen point of a flat screen.
inline Vector3 World(FlatScreenParameters const &s, double x, double y)
{
  double X = 0.0, Y = 0.0, Z = 0.0;
  s.Forward2DTo3D(x, y, X, Y, Z);
  return Vector3(X, Y, Z);
}

// The screen's four corners as the camera sees them.
inline OrderedQuadrilateral Corners(FlatScreenParameters const &s, PinHoleProjection const &camera)
{
  return OrderedQuadrilateral(
      Pixel(camera, World(s, s.MinX, s.MinY)), Pixel(camera, World(s, s.MaxX, s.MinY)),
      Pixel(camera, World(s, s.MinX, s.MaxY)), Pixel(camera, World(s, s.MaxX, s.MaxY)));
}

inline SmartPointer<DataArray<Vector2>> MakePoints(std::vector<Vector2> const &v)
{
  auto a = MakeNew<DataArray<Vector2>>();
  a->SetNumElements(static_cast<unsigned>(v.size()));
  a->Allocate();
  for (size_t i = 0; i < v.size(); ++i)
  {
    (*a)[i] = v[i];
  }
  return a;
}

// The pixels of the given screen points in one camera.
inline SmartPointer<DataArray<Vector2>> SeenPoints(FlatScreenParameters const &s,
                                                   PinHoleProjection const &camera,
                                                   std::vector<Vector2> const &screen)
{
  std::vector<Vector2> pixels;
  for (Vector2 const &p : screen)
  {
    pixels.push_back(Pixel(camera, World(s, p.Getx(), p.Gety())));
  }
  return MakePoints(pixels);
}
} // namespace testing
} // namespace kvx

#endif
