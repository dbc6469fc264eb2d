// kvx::FrustumTransform maps a texture coordinate of the screen to where a
// viewer at the eye point sees it inside a viewing frustum, as a coordinate
// of the frustum's own image (0 to 1 across, v downwards). It joins a
// kvx::FrustumView, a kvx::TextureTo3D and a pin-hole camera built from the
// view. The warp data writers warp texture coordinates into the frustum of
// the image generator that renders for the viewer.
//
//   kvx::FrustumTransform *f = kvx::FrustumTransform::New();
//   f->SetFrustumView(view);        // both registered; the camera is built
//   f->SetTextureTo3D(mapper);      // once both are set
//   kvx::Vector2 st;
//   int err = f->WarpTextureToFrustumView(kvx::Vector2(0.5f, 0.5f), st);
//   f->Release();
//
// Spaces: the unit frustum plane lies at distance 1 in front of the viewer,
// a frustum edge at angle a at tan(a); the frustum view plane runs from -1 at
// the left and bottom edges to +1 at the right and top edges; the frustum
// unit texture runs from 0 to 1 left to right and top to bottom; the unit
// sphere holds unit directions from the eye.
#ifndef kvxFrustumTransform_h
#define kvxFrustumTransform_h

#include "kvxFrustumView.h"
#include "kvxPinHoleProjection.h"
#include "kvxTextureTo3D.h"
#include "kvxVector2.h"
#include "kvxVector3.h"

namespace kvx
{
class FrustumTransform : public Object
{
public:
  kvxTypeMacro(FrustumTransform, Object);
  kvxNewMacro(FrustumTransform);

  // Counted; the camera is rebuilt when a change leaves both view and mapper
  // set.
  void SetFrustumView(FrustumView *view);
  kvxGetObjectMacro(FrustumView, FrustumView);
  void SetTextureTo3D(TextureTo3D *mapper);
  kvxGetObjectMacro(TextureTo3D, TextureTo3D);
  // Rebuilds the camera when view and mapper are both set.
  void PostSetFrustumView();
  void PostSetTextureTo3D() { PostSetFrustumView(); }

  bool IsInitialized() const { return m_FrustumView && m_TextureTo3D && m_Projection; }

  // Shares the other's view, mapper and camera (a missing camera stays
  // missing).
  void CopyFrom(FrustumTransform const *other);

  // The frustum unit texture of a texture point. KVX_FRUSTUM_NOT_INITIALIZED,
  // KVX_FRUSTUM_POINT_NOT_IN_FRONT or the mapper's error; points beside the
  // frustum come out below 0 or above 1.
  int WarpTextureToFrustumView(Vector2 const &texture, Vector2 &unitTexture) const;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  // The frustum builder maps its mesh points onto the unit plane of its view.
  friend class CreateFrustumTransformFromTextureMesh;

  FrustumTransform() = default;
  ~FrustumTransform() override;

  // The viewer's camera: rows right, up and forward of the view, focal length
  // 1, centre (0, 0), at the origin. One reference for the caller; null
  // without a view.
  static PinHoleProjection *CreateProjection(FrustumView const *view);
  // (q_x / q_z, q_y / q_z) of a point in the camera; in front when q_z > 0.
  static int ProjectOntoUnitFrustumPlane(Vector3 const &point, PinHoleProjection const *camera,
                                         Vector2 &plane, bool &inFront);
  static int TextureToUnitFrustumPlane(Vector2 const &texture, FrustumView const *view,
                                       TextureTo3D const *mapper, Vector2 &plane, bool &inFront);

  int UpdateProjection();
  int UnitFrustumPlaneToFrustumViewPlane(Vector2 const &plane, Vector2 &viewPlane) const;
  int FrustumViewPlaneToUnitFrustumPlane(Vector2 const &viewPlane, Vector2 &plane) const;
  int FrustumViewPlaneToFrustumUnitTexture(Vector2 const &viewPlane, Vector2 &unitTexture) const;
  int ProjectFromUnitFrustumPlaneToUnitSphere(Vector2 const &plane, Vector3 &direction) const;
  int ProjectOntoFrustumViewPlane(Vector3 const &point, Vector2 &viewPlane, bool &inFront) const;
  int ProjectFromFrustumViewPlaneToUnitSphere(Vector2 const &viewPlane, Vector3 &direction) const;
  int TextureToFrustumViewPlane(Vector2 const &texture, Vector2 &viewPlane, bool &inFront) const;

  kvxSetObjectMacro(Projection, PinHoleProjection);
  kvxGetObjectMacro(Projection, PinHoleProjection);

  FrustumView *m_FrustumView = nullptr;
  TextureTo3D *m_TextureTo3D = nullptr;
  PinHoleProjection *m_Projection = nullptr;

  kvxNoCopyMacro(FrustumTransform);
};
} // namespace kvx

#endif
