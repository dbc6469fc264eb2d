// kvx::FindProjection4x3General fits a 3x4 projection to world points in
// general position (not all on one plane) and their camera pixels by the
// direct linear method on normalised coordinates, then decomposes it into an
// intrinsic matrix K, a rotation R and a translation t (camera coordinates =
// R X + t) and turns the projection into one in the units of the input:
//
//   auto fit = kvx::MakeNew<kvx::FindProjection4x3General>();
//   fit->SetWorldPoints(world);
//   fit->SetCameraPoints(pixels);
//   if (fit->Update() == 0)
//     fit->GetProjection4x3()->GetPixel(x, u, v);    // maps input points
//
// At least six usable pairs are needed; fewer give 149 with "Not enough
// correspondencs for the solver.".
#ifndef kvxFindProjection4x3General_h
#define kvxFindProjection4x3General_h

#include "kvxFindProjection4x3Base.h"
#include "kvxMatrix3x3.h"

namespace kvx
{
class FindProjection4x3General : public FindProjection4x3Base
{
public:
  kvxTypeMacro(FindProjection4x3General, FindProjection4x3Base);
  kvxNewMacro(FindProjection4x3General);

  void SetRotationMatrix(Matrix3x3 *const m) { SetCountedObject(m_RotationMatrix, m); }
  Matrix3x3 *GetRotationMatrix() const { return m_RotationMatrix; }
  void SetIntrinsicMatrix(Matrix3x3 *const m) { SetCountedObject(m_IntrinsicMatrix, m); }
  Matrix3x3 *GetIntrinsicMatrix() const { return m_IntrinsicMatrix; }
  void SetCameraTranslation(Vector3 const &t) { m_CameraTranslation = t; }
  Vector3 GetCameraTranslation() const { return m_CameraTranslation; }

  // 0; 149 for too few pairs or points all on one value; the
  // decomposition's code (K, R and t then keep their values).
  int Update() override;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  FindProjection4x3General() = default;
  ~FindProjection4x3General() override;

  // Offsets are minus the means of the usable points, scales 2 / range of
  // all coordinates of a kind taken together. 1 (scales unchanged) without
  // a usable pair or with a range of 0.
  static int FindScales(DataArray<Vector2> const *cameraPoints,
                        DataArray<Vector3> const *worldPoints, double &cameraScale,
                        double &worldScale, Vector2 &cameraOffset, Vector3 &worldOffset);
  // The usable pairs, normalised by the held offsets and scales, in order.
  void ScalePoints(DataArray<Vector2> const *cameraPoints, DataArray<Vector3> const *worldPoints,
                   DataArray<Vector2> *outCamera, DataArray<Vector3> *outWorld) const;
  // The direct linear fit: the null vector of A^T A.
  static int SolveProjectionMatrix(DataArray<Vector2> const *cameraPoints,
                                   DataArray<Vector3> const *worldPoints, Projection4x3 *p);
  int PreconditionedSolveProjectionMatrix(DataArray<Vector2> const *cameraPoints,
                                          DataArray<Vector3> const *worldPoints, Projection4x3 *p);
  // Turns the projection fitted on normalised points into one of input units.
  void UpdateProjection4x3FromScalings();

  int UsefulFunctionA() { return 0; }

  Matrix3x3 *m_RotationMatrix = nullptr;
  Matrix3x3 *m_IntrinsicMatrix = nullptr;
  Vector3 m_CameraTranslation;
  Vector2 m_CameraOffset;
  Vector3 m_WorldOffset;
  double m_WorldScale = -1.0;
  double m_CameraScale = -1.0;

private:
  kvxNoCopyMacro(FindProjection4x3General);
};
} // namespace kvx

#endif
