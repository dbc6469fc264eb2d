// kvx::CameraToGenericScreenWarp<T> relates a screen's own 2-D coordinates to
// the pixels of one camera for a screen surface described by a parameter
// record T (flat, cylinder, ellipsoid, ...) seen by a pin-hole camera.
// Forward takes a screen point to its world point (T::Forward2DTo3D) and
// through the camera to a pixel; the generic Invert is not implemented (50):
// the shape warps that derive from it (cylinder, ellipsoid) add their own.
//
//   auto *warp = kvx::CameraToGenericScreenWarp<kvx::FlatScreenParameters>::New();
//   warp->SetScreenParameters(flat);
//   warp->SetPinHoleProjection(camera);       // registered
//   if (warp->IsInitialized()) warp->Forward(0.75, 0.5, u, v);
//   warp->Release();
//
// T offers Forward2DTo3D, Invert3DTo2D, IsInitialized and, for the forms
// that expose it, IsOnScreen.
#ifndef kvxCameraToGenericScreenWarp_h
#define kvxCameraToGenericScreenWarp_h

#include "kvxErrorCode.h"
#include "kvxObject.h"
#include "kvxPinHoleProjection.h"
#include "kvxVector2.h"
#include "kvxVector3.h"

#include <new>

namespace kvx
{
template <class T> class CameraToGenericScreenWarp : public Object
{
public:
  kvxTypeMacro(CameraToGenericScreenWarp, Object);
  static CameraToGenericScreenWarp *New() { return new (std::nothrow) CameraToGenericScreenWarp; }

  typedef T ScreenParametersType;

  // Counted replacement; the getter adds no reference.
  void SetPinHoleProjection(PinHoleProjection *p) { SetCountedObject(m_PinHoleProjection, p); }
  PinHoleProjection *GetPinHoleProjection() const { return m_PinHoleProjection; }

  void SetScreenParameters(T const &p) { m_ScreenParameters = p; }
  T GetScreenParameters() const { return m_ScreenParameters; }

  // 1 with an initialised projection and initialised screen parameters.
  int IsInitialized() const
  {
    return (m_PinHoleProjection && m_PinHoleProjection->IsInitialized() &&
            m_ScreenParameters.IsInitialized())
               ? 1
               : 0;
  }

  void Forward2DTo3D(double const &x, double const &y, double &X, double &Y, double &Z) const
  {
    m_ScreenParameters.Forward2DTo3D(x, y, X, Y, Z);
  }
  int Invert3DTo2D(double const &X, double const &Y, double const &Z, double &x, double &y) const
  {
    return m_ScreenParameters.Invert3DTo2D(X, Y, Z, x, y);
  }
  bool IsOnScreen(double const &x, double const &y, double const &tolerance) const
  {
    return m_ScreenParameters.IsOnScreen(x, y, tolerance);
  }

  // Screen point to camera pixel. A point behind the camera still gets its
  // pixel; a point in the camera's focal plane gets (0, 0).
  void Forward(double const &x, double const &y, double &u, double &v) const
  {
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
    m_ScreenParameters.Forward2DTo3D(x, y, X, Y, Z);
    this->WorldToPixel(Vector3(X, Y, Z), u, v);
  }
  void Forward(float const &x, float const &y, float &u, float &v) const
  {
    double du = 0.0;
    double dv = 0.0;
    this->CameraToGenericScreenWarp::Forward(static_cast<double>(x), static_cast<double>(y), du,
                                             dv);
    u = static_cast<float>(du);
    v = static_cast<float>(dv);
  }
  void Forward(Vector2 const &in, Vector2 &out) const
  {
    this->CameraToGenericScreenWarp::Forward(in.Getx(), in.Gety(), out.Setx(), out.Sety());
  }

  // The generic warp has no inverse: 50 whatever the input, nothing written.
  int Invert(double const &, double const &, double &, double &) const
  {
    return KVX_NOT_IMPLEMENTED;
  }
  int Invert(float const &, float const &, float &, float &) const { return KVX_NOT_IMPLEMENTED; }
  int Invert(Vector2 const &, Vector2 &) const { return KVX_NOT_IMPLEMENTED; }

  // The screen parameters are not printed.
  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    Superclass::PrintSelf(os, indent);
    PrintObjectField(os, indent, "PinHoleProjection: ", m_PinHoleProjection);
  }

protected:
  CameraToGenericScreenWarp() = default;
  ~CameraToGenericScreenWarp() override { ReleaseCountedObject(m_PinHoleProjection); }

  // The pixel of a world point through the held camera, the in-front flag
  // dropped.
  void WorldToPixel(Vector3 const &p, double &u, double &v) const
  {
    m_PinHoleProjection->GetPixelHelper(p, u, v, m_PinHoleProjection->GetFocalScale(),
                                        m_PinHoleProjection->GetCenterX(),
                                        m_PinHoleProjection->GetCenterY());
  }

  PinHoleProjection *m_PinHoleProjection = nullptr;
  T m_ScreenParameters;

private:
  kvxNoCopyMacro(CameraToGenericScreenWarp);
};
} // namespace kvx

#endif
