// kvx::TextureTo3D maps a texture coordinate of the screen, (u, v) of the
// unit square spanning the screen-space rectangle, to the 3-D point of the
// screen surface that it shows, relative to the viewer's eye point and turned
// by an optional eye-view rotation. The frustum classes use it to find where
// a texture point lies as seen from the viewer.
//
//   kvx::TextureTo3D *t = kvx::TextureTo3D::New();
//   t->SetScreenRegion(region);            // registered
//   t->SetEyePoint(kvx::Vector3(0, 0, 2));
//   kvx::Vector3 p;
//   if (t->ForwardTextureTo3D(kvx::Vector2(0.5f, 0.5f), p) == KVX_SUCCESS) ...
//   t->Release();
//
// Flat, cylinder, articulated, dome, ellipsoid, swept-arc and Quayward
// screens are mapped; cave and control-point screens are not. On the
// Quayward screen (u, v) spans the box of its texture mesh, v down from the
// crown, as that mesh is normalised (with the region's ratio set, the part
// of the box of that ratio).
#ifndef kvxTextureTo3D_h
#define kvxTextureTo3D_h

#include "kvxMatrix3x3.h"
#include "kvxScreenRegion.h"
#include "kvxVector2.h"
#include "kvxVector3.h"

namespace kvx
{
class TextureTo3D : public Object
{
public:
  kvxTypeMacro(TextureTo3D, Object);
  kvxNewMacro(TextureTo3D);

  kvxSetObjectMacro(ScreenRegion, ScreenRegion);
  kvxGetObjectMacro(ScreenRegion, ScreenRegion);
  kvxSetObjectMacro(EyeView, Matrix3x3);
  kvxGetObjectMacro(EyeView, Matrix3x3);
  void SetEyePoint(Vector3 const &eye) { m_EyePoint = eye; }
  Vector3 GetEyePoint() const { return m_EyePoint; }

  bool IsInitialized() const { return m_ScreenRegion != nullptr; }

  // The screen point of the texture point, turned by the eye view, less the
  // eye point. 0, KVX_SCREEN_MODEL_NOT_INITIALIZED or KVX_NOT_IMPLEMENTED
  // (custom texts); the point is not written on an error.
  int ForwardTextureTo3D(Vector2 const &texture, Vector3 &point) const;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  TextureTo3D() = default;
  ~TextureTo3D() override;

  // The point of the screen-space rectangle at (u, v).
  int TextureToScreenSpace(Vector2 const &texture, Vector2 &screen) const;

  ScreenRegion *m_ScreenRegion = nullptr;
  Matrix3x3 *m_EyeView = nullptr;
  Vector3 m_EyePoint{0, 0, 0};

  kvxNoCopyMacro(TextureTo3D);
};
} // namespace kvx

#endif
