// kvx::CameraToCylinderWarp is the warp of a cylindrical screen, an arc of a
// vertical cylinder seen by one camera. Screen coordinates are (x, y): x the
// angle in radians from the start of the arc (0 ... MaxAngle), y the height
// from the bottom edge (0 ... Height). Forward maps through the cylinder and
// the camera; Invert casts the pixel's ray against the cylinder and keeps the
// intersection on the screen's own side of the plane Z = 0 (+Z concave, -Z
// convex). A keystone warp is carried for callers; the mappings ignore it.
//
//   auto *warp = kvx::CameraToCylinderWarp::New();
//   warp->SetScreenParameters(cylinder);
//   warp->SetPinHoleProjection(camera);
//   if (warp->Invert(u, v, x, y) == 0) ...     // 115: the ray misses
//   warp->Release();
//
// An invert whose ray meets the screen twice on one side logs an error line
// each time; SetQuiet(true) silences it for callers that invert every pixel.
#ifndef kvxCameraToCylinderWarp_h
#define kvxCameraToCylinderWarp_h

#include "kvxCameraToGenericScreenWarp.h"
#include "kvxCylinderParameters.h"
#include "kvxKeystoneWarp.h"

namespace kvx
{
class CameraToCylinderWarp : public CameraToGenericScreenWarp<CylinderParameters>
{
public:
  typedef CameraToGenericScreenWarp<CylinderParameters> Superclass;
  char const *GetClassName() const override { return "CameraToCylinderWarp"; }
  kvxNewMacro(CameraToCylinderWarp);

  double GetHeight() const { return m_ScreenParameters.m_Height; }
  double GetMaxAngleInRadians() const { return m_ScreenParameters.m_MaxAngleInRadians; }
  double GetRadius() const { return m_ScreenParameters.m_Radius; }

  void SetKeystoneWarp(KeystoneWarp *k) { SetCountedObject(m_KeystoneWarp, k); }
  KeystoneWarp *GetKeystoneWarp() const { return m_KeystoneWarp; }

  // Off by default: the ambiguous-intersection error line is logged.
  void SetQuiet(bool const &quiet) { m_Quiet = quiet; }
  bool GetQuiet() const { return m_Quiet; }

  // Screen point (from the start of the arc and the bottom edge) to the
  // world point.
  void Forward2DTo3D(double const &x, double const &y, double &X, double &Y, double &Z) const
  {
    Forward2DTo3D(m_ScreenParameters, x, y, X, Y, Z);
  }
  static void Forward2DTo3D(CylinderParameters const &p, double const &x, double const &y,
                            double &X, double &Y, double &Z);

  void Forward(double const &x, double const &y, double &u, double &v) const;
  void Forward(float const &x, float const &y, float &u, float &v) const;
  void Forward(Vector2 const &in, Vector2 &out) const;

  // 0, or 115 when the ray misses the cylinder or meets it only behind the
  // camera (outputs then untouched).
  int Invert(double const &u, double const &v, double &x, double &y) const;
  int Invert(float const &u, float const &v, float &x, float &y) const;
  int Invert(Vector2 const &in, Vector2 &out) const;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  CameraToCylinderWarp() = default;
  ~CameraToCylinderWarp() override { ReleaseCountedObject(m_KeystoneWarp); }

  KeystoneWarp *m_KeystoneWarp = nullptr;
  bool m_Quiet = false;

private:
  kvxNoCopyMacro(CameraToCylinderWarp);
};
} // namespace kvx

#endif
