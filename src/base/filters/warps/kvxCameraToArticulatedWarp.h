// kvx::CameraToArticulatedWarp is the warp of an articulated screen made of
// flat panels whose screen-space outlines are given by
// kvx::ArticulatedParameters: one flat-screen warp per panel, and a screen
// point maps through the warp of the panel that holds it (a point on no
// panel, or on a panel without an initialised warp, gives (-5, -5) and 0).
// Forward computes in single precision in every form; Invert finds the
// panel whose plane the pixel's ray meets on that panel.
//
//   auto *warp = kvx::CameraToArticulatedWarp::New();
//   warp->SetArticulatedParameters(panels);
//   warp->SetNumPanels(panels.Size());
//   warp->SetCameraToFlatScreenWarp(0, flat0);        // registered
//   kvx::Vector2 pixel;
//   warp->Forward(kvx::Vector2(0.5f, 0.5f), pixel);
//   warp->Release();
#ifndef kvxCameraToArticulatedWarp_h
#define kvxCameraToArticulatedWarp_h

#include "kvxArticulatedParameters.h"
#include "kvxCameraToGenericScreenWarp.h"
#include "kvxFlatScreenParameters.h"
#include "kvxObject.h"
#include "kvxOrderedQuadrilateral.h"

#include <optional>
#include <vector>

namespace kvx
{
class CameraToArticulatedWarp : public Object
{
public:
  kvxTypeMacro(CameraToArticulatedWarp, Object);
  kvxNewMacro(CameraToArticulatedWarp);

  typedef CameraToGenericScreenWarp<FlatScreenParameters> FlatScreenWarp;

  void SetArticulatedParameters(ArticulatedParameters const &p) { m_ArticulatedParameters = p; }
  ArticulatedParameters GetArticulatedParameters() const { return m_ArticulatedParameters; }

  // Releases every panel warp; n panels without warps. Control quadrilaterals
  // already set are kept; new ones have undefined corners.
  void SetNumPanels(unsigned n);
  unsigned GetNumPanels() const { return m_NumPanels; }

  // Panel k's warp (registered); 149 (logged) for k beyond the panels or a
  // null warp.
  int SetCameraToFlatScreenWarp(unsigned k, FlatScreenWarp *warp);
  // Panel k's warp, no reference added; null where none was set.
  FlatScreenWarp *GetCameraToFlatScreenWarp(unsigned k) const;

  // The panels' corners in the camera picture, kept for the fit. 149 (logged)
  // for k beyond the list; an undefined quadrilateral is returned then.
  int SetCameraSpaceControlPoints(unsigned k, OrderedQuadrilateral const &corners);
  OrderedQuadrilateral const &GetCameraSpaceControlPoints(unsigned k) const;

  // Screen point to pixel; 149 with "Must set number of panels first." when
  // there are no panels (out not written), else 0.
  int Forward(Vector2 const &in, Vector2 &out) const;
  int Forward(double const &x, double const &y, double &u, double &v) const;
  int Forward(float const &x, float const &y, float &u, float &v) const;

  // Pixel to screen point: per panel with an initialised warp, in panel
  // order, the pixel's ray meets the panel's plane and the flat mapping is
  // undone; the first point that the panel search puts on that panel is the
  // answer (0). Where no panel gives one the pixel is copied to the output
  // and 149 returned.
  int Invert(Vector2 const &in, Vector2 &out) const;
  int Invert(double const &u, double const &v, double &x, double &y) const;
  int Invert(float const &u, float const &v, float &x, float &y) const;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  CameraToArticulatedWarp() = default;
  ~CameraToArticulatedWarp() override;

  void ReleasePanelWarps();
  // The screen point of the flat warp that sees the pixel; false when the
  // ray does not meet the plane in front of the camera.
  static bool InvertThroughPanel(FlatScreenWarp const &warp, Vector2 const &pixel, Vector2 &screen);

  ArticulatedParameters m_ArticulatedParameters;
  std::vector<OrderedQuadrilateral> m_CameraSpaceControlPoints;
  unsigned m_NumPanels = 0;
  // No array until SetNumPanels.
  std::optional<std::vector<FlatScreenWarp *>> m_FlatScreenWarps;

private:
  kvxNoCopyMacro(CameraToArticulatedWarp);
};
} // namespace kvx

#endif
