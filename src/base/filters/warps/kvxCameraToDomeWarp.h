// kvx::CameraToDomeWarp is the warp of a dome screen: the cap around +Z of a
// sphere of radius R centred at the world origin (polar angle at most
// PhiMax), seen by one camera whose model is a fitted projection. Screen
// coordinates are (X, Y) of the dome point, in world units, so the rim
// projects onto a circle in the base plane; the ThetaPhi operations use the
// azimuth theta (degrees from +X towards +Y, 0 ... 360) and the polar angle
// phi (degrees). Invert intersects the pixel's line with the sphere and
// keeps the point on the dome (the nearer one when both are), or one less
// than a degree beyond the rim, put back onto the rim.
//
//   auto *warp = kvx::CameraToDomeWarp::New();
//   warp->SetRadius(5);
//   warp->SetPhiMax(std::numbers::pi / 2);
//   warp->SetProjectionWarp(camera);     // a kvx::FindProjectionParameters
//   if (warp->IsInitialized() && warp->Invert(u, v, x, y) == 0) ...
//   warp->Release();
#ifndef kvxCameraToDomeWarp_h
#define kvxCameraToDomeWarp_h

#include "kvxData2D.h"
#include "kvxFindProjectionParameters.h"
#include "kvxObject.h"
#include "kvxVector2.h"
#include "kvxVector3.h"

namespace kvx
{
class CameraToDomeWarp : public Object
{
public:
  kvxTypeMacro(CameraToDomeWarp, Object);
  kvxNewMacro(CameraToDomeWarp);

  // The fitted camera: its projection maps forward, its eye and pixel rays
  // serve the inversion. Counted replacement; the getter adds no reference.
  void SetProjectionWarp(FindProjectionParameters *p) { SetCountedObject(m_ProjectionWarp, p); }
  FindProjectionParameters *GetProjectionWarp() const { return m_ProjectionWarp; }
  void SetRadius(double const &r) { m_Radius = r; }
  double GetRadius() const { return m_Radius; }
  // Radians.
  void SetPhiMax(double const &phi) { m_PhiMax = phi; }
  double GetPhiMax() const { return m_PhiMax; }

  // 1 with a positive radius and maximum angle and a projection warp.
  int IsInitialized() const;

  // The base-plane point (x, y) to its pixel; outside the circle of radius
  // R the point keeps x and y at Z = 0.
  void Forward(double const &x, double const &y, double &u, double &v) const;
  void Forward(float const &x, float const &y, float &u, float &v) const;
  void Forward(Vector2 const &in, Vector2 &out) const;
  void ForwardXY(double const &x, double const &y, double &u, double &v) const;
  // Angles in degrees.
  void ForwardThetaPhi(double const &theta, double const &phi, double &u, double &v) const;

  // 0; 115 when the pixel's line misses the sphere; 1 when neither
  // intersection is on the dome or within a degree beyond its rim. Outputs
  // are written only on success.
  int Invert(double const &u, double const &v, double &x, double &y) const;
  int Invert(float const &u, float const &v, float &x, float &y) const;
  int Invert(Vector2 const &in, Vector2 &out) const;
  int InvertXY(double const &u, double const &v, double &x, double &y) const;
  // 0, or 1 for either failure. A point just beyond the rim leaves the
  // angles as they were and still gives 0.
  int InvertThetaPhi(double const &u, double const &v, double &theta, double &phi) const;

  // Diagnostic pictures, new and owned by the caller: camera-space
  // rectangles inverted onto the dome seen from above (3000 x 3000), and the
  // dome's circles seen by the width x height camera.
  Data2D<unsigned char, 3> *VisualizeDomeInScreenSpace(int const &width, int const &height) const;
  Data2D<unsigned char, 3> *VisualizeDomeInCameraSpace(int const &width, int const &height) const;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  CameraToDomeWarp() = default;
  ~CameraToDomeWarp() override { ReleaseCountedObject(m_ProjectionWarp); }

  // The polar angle of a point of the sphere, radians.
  double PolarAngle(Vector3 const &p) const;
  bool IsOnDome(Vector3 const &p) const;
  // Beyond the rim by less than one degree.
  bool IsCloseToDome(Vector3 const &p) const;
  // The two points of the pixel's line on the sphere; 115 when it misses.
  int FindDomePoints3D(double const &u, double const &v, Vector3 &p1, Vector3 &p2) const;
  // 0 with the point kept, or 1.
  int SelectIntersection(Vector3 const &p1, Vector3 const &p2, Vector3 &p) const;
  bool FindXY(Vector3 const &p, double &x, double &y) const;
  bool FindThetaPhi(Vector3 const &p, double &theta, double &phi) const;
  // The camera-space segment in 100 steps, each point inverted and drawn at
  // (X scale + offset, Y scale + offset).
  void VisualizeLine(Data2D<unsigned char, 3> *picture, unsigned char const *colour,
                     double const &x0, double const &y0, double const &x1, double const &y1,
                     double const &scale, double const &offset) const;
  void ProjectToPixel(Vector3 const &p, double &u, double &v) const;

  FindProjectionParameters *m_ProjectionWarp = nullptr;
  double m_Radius = -1.0;
  double m_PhiMax = -1.0;

private:
  kvxNoCopyMacro(CameraToDomeWarp);
};
} // namespace kvx

#endif
