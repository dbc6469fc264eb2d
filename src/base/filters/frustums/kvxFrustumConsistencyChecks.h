// kvx::FrustumConsistencyChecks is the library's own suite of self-tests of
// the view, frustum, Euler-angle and projection mathematics: the frustum
// view's rotations, the OpenGL conventions (kvx::FrustumViewOpenGL), the
// frustum transform and its camera (kvx::FrustumTransform), the texture to
// 3-D mapping (kvx::TextureTo3D) and the angle helpers of the frustum
// builder (kvx::CreateFrustumTransformFromTextureMesh). A test host calls any
// test; each walks a fixed grid, a table or pseudo-random cases, logs
// "TESTING <title>", every mismatch (warning lines) and "END TESTING <title>",
// and returns true when everything agreed.
//
//   bool ok = kvx::FrustumConsistencyChecks::Test3DToViewRotations();
//   ok = kvx::FrustumConsistencyChecks::TestUnitFrustumPlaneConsistency(mapper) && ok;
//
// The texture tests expect an uncapped ellipsoid bounding-box screen whose
// points lie on the unit sphere around the mapper's eye point. Random cases
// come from kvx::WindowsRandom::Shared() as rand() / 32767; the suite never
// seeds it. Angles are radians; vectors agree when every component differs
// by less than 0.0001 unless a test names another tolerance.
#ifndef kvxFrustumConsistencyChecks_h
#define kvxFrustumConsistencyChecks_h

#include "kvxFrustumTransform.h"
#include "kvxFrustumView.h"
#include "kvxMatrix3x3.h"
#include "kvxTextureTo3D.h"
#include "kvxVector2.h"
#include "kvxVector3.h"

#include <string>

namespace kvx
{
class FrustumConsistencyChecks
{
public:
  // rand() / 32767, in [0, 1].
  static double RandomUnit();

  static bool ConsistencyCheck_EulerAngleAnd3D(Vector3 const &angles, Vector3 const &direction);
  static bool ConsistencyCheck_EulerAngleAndAxisAlignedRotation(Vector3 const &angles,
                                                                Vector3 const &rotations);
  static bool ConsistencyCheck_FrustumViewPlaneAnd3D(FrustumTransform const *transform,
                                                     Vector2 const &viewPlane, Vector3 const &x);
  static bool ConsistencyCheck_EulerAngleAndTexture(TextureTo3D const *mapper, Vector3 const &eye,
                                                    Vector3 const &angles, Vector2 const &uv);
  static bool ConsistencyCheck_TextureAnd3D(TextureTo3D const *mapper, Vector2 const &uv,
                                            Vector3 const &x);

  // Rotations and projections; no screen model.
  static bool TestUnit3DVectorToEulerAngle();
  static bool TestUnit3DVectorToEulerAngleConsistency();
  static bool TestEulerAngleToAxisAlignedRotationConsistency();
  static bool Test3DToViewRotations();
  static bool TestFrustumViewQuadrants();
  static bool TestCreateProjectionFromView();
  static bool TestProjectionOntoUnitFrustumPlane();

  // Texture coordinates through the screen model. Tests that move the
  // viewer's eye move the mapper's eye point with it for each case and put
  // the caller's eye point back at the end.
  static bool TestTextureAngle3DConsistency(TextureTo3D const *mapper);
  static bool TestUnitFrustumPlaneConsistency(TextureTo3D *const mapper);
  static bool TestFrustumViewPlaneConsistency(TextureTo3D *const mapper);
  static bool TestFrustumViewPlaneToUnitFrustumPlaneConsistency(TextureTo3D *const mapper);
  static bool TestEulerAngleToTextureConsistency(TextureTo3D *const mapper, Vector3 const &eye);
  // 74 x 74 views, 343 eyes and 3 frusta of 105 points each: several hundred
  // million cases. A stride above 1 takes every stride-th view-and-eye case
  // in loop order.
  static bool TestTextureToFrustumViewConsistency(TextureTo3D *const mapper, int const &stride = 1);
  static bool Test3DToFrustumViewConsistency(TextureTo3D *const mapper);
  static bool TestFrustumViewToUnitTextureConsistency(TextureTo3D *const mapper);

protected:
  static int Rotate3DToView(FrustumView const *view, Vector3 const &x, Vector3 &out);
  static int RotateViewTo3D(FrustumView const *view, Vector3 const &x, Vector3 &out);
  // New matrices for the caller to release.
  static Matrix3x3 *CreateEulerRotationFromView(FrustumView const *view);
  static Matrix3x3 *CreateInverseEulerRotationFromView(FrustumView const *view);
  static int AxisAlignedRotationsToEulerAngles(Vector3 const &rotations, Vector3 &angles);
  // |s a - b| < tol in both components, in single precision.
  static bool VectorEqualsScaled(float const &s, Vector2 const &a, Vector2 const &b,
                                 float const &tol);
  // True when a and b lie on the same side of t (or both on it) in at least
  // one component.
  static bool VectorsWithinSameQuadrant(Vector3 const &a, Vector3 const &b, double const &t);
  // The components, then " [", the components in degrees, then "]".
  static std::string AngleVectorToString(Vector2 const &angles);
  static std::string AngleVectorToString(Vector3 const &angles);

  // The texture coordinates of the screen point in the direction of the
  // Euler angles from the eye, on the unit sphere around the origin; needs
  // an uncapped ellipsoid bounding-box screen (KVX_INVALID_PARAMETERS).
  static int EulerAnglesToTexture(TextureTo3D const *mapper, Vector3 const &eye,
                                  Vector3 const &angles, Vector2 &uv, bool const &nearer);
  // (2u - 1, 2 (1 - v) - 1).
  static int FrustumUnitTextureToFrustumViewPlane(Vector2 const &unitTexture, Vector2 &viewPlane);
  // The transform's protected operations, through a wrapper.
  static int ProjectOntoFrustumViewPlane(FrustumTransform const *transform, Vector3 const &x,
                                         Vector2 &viewPlane, bool &inFront);
  static int ProjectFromFrustumViewPlaneToUnitSphere(FrustumTransform const *transform,
                                                     Vector2 const &viewPlane, Vector3 &direction);

private:
  FrustumConsistencyChecks() = delete;
};
} // namespace kvx

#endif
