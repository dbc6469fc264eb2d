// kvx::CreateFrustumTransformFromTextureMesh finds the viewing frustum that
// just covers what a projector shows, as seen from the viewer's eye point:
// from the projector's triangle mesh of screen texture coordinates (less the
// triangles its negator leaves out) and the screen's texture mapper it finds
// the view direction between the extreme yaw and pitch of the mesh points,
// then the four frustum angles around it, and hands out a
// kvx::FrustumTransform for that view.
//
//   auto *b = kvx::CreateFrustumTransformFromTextureMesh::New();
//   b->SetTriangleMesh(mesh);
//   b->SetTextureTo3D(mapper);     // its eye point and eye view are set by Update
//   b->SetEyePoint(eye);
//   if (b->Update() == KVX_SUCCESS) use(b->GetOutputFrustumTransform());
//   b->Release();
//
// Yaw is the turn about y from +z towards +x, pitch the elevation towards +y;
// a view with angles (0, yaw, pitch) looks along
// (sin yaw cos pitch, sin pitch, cos yaw cos pitch).
#ifndef kvxCreateFrustumTransformFromTextureMesh_h
#define kvxCreateFrustumTransformFromTextureMesh_h

#include "kvxDataArray.h"
#include "kvxFrustumTransform.h"
#include "kvxMatrix3x3.h"
#include "kvxTextureTo3D.h"
#include "kvxTriangleMesh.h"

#include <vector>

namespace kvx
{
class CreateFrustumTransformFromTextureMesh : public Object
{
public:
  kvxTypeMacro(CreateFrustumTransformFromTextureMesh, Object);
  kvxNewMacro(CreateFrustumTransformFromTextureMesh);

  kvxSetObjectMacro(TriangleMesh, TriangleMesh);
  kvxGetObjectMacro(TriangleMesh, TriangleMesh);
  kvxSetObjectMacro(TextureTo3D, TextureTo3D);
  kvxGetObjectMacro(TextureTo3D, TextureTo3D);
  kvxSetObjectMacro(TriangleNegator, DataArray<unsigned char>);
  kvxGetObjectMacro(TriangleNegator, DataArray<unsigned char>);
  kvxSetObjectMacro(EyeView, Matrix3x3);
  kvxGetObjectMacro(EyeView, Matrix3x3);
  void SetEyePoint(Vector3 const &eye) { m_EyePoint = eye; }
  Vector3 GetEyePoint() const { return m_EyePoint; }
  // A fixed view direction (0, yaw, pitch); -7.777 three times for none.
  void SetWantedViewAngles(Vector3 const &angles) { m_WantedViewAngles = angles; }
  Vector3 GetWantedViewAngles() const { return m_WantedViewAngles; }
  kvxGetObjectMacro(OutputFrustumTransform, FrustumTransform);

  bool IsInitialized() const { return m_TriangleMesh && m_TextureTo3D; }
  // The other's five objects (shared), eye point and wanted view angles.
  void CopyFrom(CreateFrustumTransformFromTextureMesh const *other);

  // Builds the output transform; 0 or an error code (the output stays as it
  // was on an error). The texture mapper keeps the eye point and eye view.
  int Update();

protected:
  CreateFrustumTransformFromTextureMesh() = default;
  ~CreateFrustumTransformFromTextureMesh() override;

  kvxSetObjectMacro(OutputFrustumTransform, FrustumTransform);

  // A new number for every point that a used triangle touches, -1 for the
  // others; the counts of used triangles and points.
  static std::vector<int> FindNewAssignmentForUsedPoints(TriangleMesh const *mesh,
                                                         DataArray<unsigned char> const *negator,
                                                         int &triangleCount, int &pointCount);
  // The used mesh points, in the mesh's point order, into an empty array.
  static int FillMeshPointsToUse(DataArray<Vector2> *points, TriangleMesh const *mesh,
                                 DataArray<unsigned char> const *negator);
  // The extreme yaw and pitch of the points' screen directions; the yaw
  // bounds are those of the shortest arc holding every yaw.
  static int FindFrustumBoundingBox(DataArray<Vector2> const *points, TextureTo3D const *mapper,
                                    double &minYaw, double &maxYaw, double &minPitch,
                                    double &maxPitch);
  // The shortest arc of the circle holding every yaw, as bounds whose mean
  // lies within -pi .. pi (maxYaw may exceed pi, minYaw fall below -pi).
  static void YawBounds(std::vector<double> yaws, double &minYaw, double &maxYaw);
  // View angles (0, mean yaw, mean pitch) and the forward vector.
  static int FillFrustumViewDirection(FrustumView *view, double const &minYaw, double const &maxYaw,
                                      double const &minPitch, double const &maxPitch);
  // The frustum angles that hold every point on the view's unit plane.
  static int FillFrustumViewBoundingBox(FrustumView *view, DataArray<Vector2> const *points,
                                        TextureTo3D const *mapper);
  static int Unit3DVectorToEulerAngles(Vector3 const &direction, double &yaw, double &pitch);
  // (0, yaw, pitch).
  static int Unit3DVectorToEulerAngles(Vector3 const &direction, Vector3 &angles);
  static int TextureToEulerAngle(Vector2 const &texture, TextureTo3D const *mapper, double &yaw,
                                 double &pitch);
  // atan2(b.y, b.x) - atan2(a.y, a.x), each narrowed to a float, not wrapped.
  static double ComputeAngle(Vector2 const &a, Vector2 const &b);

  TriangleMesh *m_TriangleMesh = nullptr;
  TextureTo3D *m_TextureTo3D = nullptr;
  DataArray<unsigned char> *m_TriangleNegator = nullptr;
  Vector3 m_EyePoint{0, 0, 0};
  Matrix3x3 *m_EyeView = nullptr;
  Vector3 m_WantedViewAngles;
  FrustumTransform *m_OutputFrustumTransform = nullptr;

  kvxNoCopyMacro(CreateFrustumTransformFromTextureMesh);
};
} // namespace kvx

#endif
