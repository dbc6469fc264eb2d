// kvx::FindProjection4x3Base is the abstract estimator of a 3x4 projection
// (kvx::Projection4x3) from pairs of 3-D world points and 2-D camera pixels:
// it holds the inputs and the output and carries the helpers every fit
// shares (counting usable pairs, the front/back test, the squared
// reprojection error, the agreement picture). The general fit, the planar fit
// and the intrinsics fit derive from it:
//
//   auto fit = kvx::MakeNew<kvx::FindProjection4x3General>();
//   fit->SetWorldPoints(world);        // DataArray<Vector3>, missing = -7.777
//   fit->SetCameraPoints(pixels);      // DataArray<Vector2>, missing = (-5, -5)
//   if (fit->Update() == 0) projection = fit->GetProjection4x3();
//
// The two arrays are parallel: a pair is usable when neither point is
// missing. Pairs are counted over the world points, up to the shorter array.
#ifndef kvxFindProjection4x3Base_h
#define kvxFindProjection4x3Base_h

#include "kvxDataArray.h"
#include "kvxObject.h"
#include "kvxProjection4x3.h"
#include "kvxVector2.h"
#include "kvxVector3.h"

namespace kvx
{
class FindProjection4x3Base : public Object
{
public:
  kvxTypeMacro(FindProjection4x3Base, Object);

  void SetWorldPoints(DataArray<Vector3> *const p) { SetCountedObject(m_WorldPoints, p); }
  DataArray<Vector3> *GetWorldPoints() const { return m_WorldPoints; }
  void SetCameraPoints(DataArray<Vector2> *const p) { SetCountedObject(m_CameraPoints, p); }
  DataArray<Vector2> *GetCameraPoints() const { return m_CameraPoints; }
  void SetProjection4x3(Projection4x3 *const p) { SetCountedObject(m_Projection4x3, p); }
  Projection4x3 *GetProjection4x3() const { return m_Projection4x3; }

  virtual int Update() = 0;

  // The squared reprojection error of the held output over the held points
  // (two log lines).
  double CalculateSquaredError() const;
  // The agreement picture of the held data.
  void Visualize(int const &width, int const &height) const;

  // The agreement picture: black, (255, 0, 255) marks camera points without
  // a world point, (0, 0, 255) measured and (0, 255, 0) projected points of
  // usable pairs; written to "<temp>param-agreement<world points>-<n>.tif",
  // n counting the pictures of the process from 0.
  static void Visualize(int const &width, int const &height, Projection4x3 const &p,
                        DataArray<Vector2> const *cameraPoints,
                        DataArray<Vector3> const *worldPoints);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  FindProjection4x3Base() = default;
  ~FindProjection4x3Base() override;

  static bool IsUsable(Vector2 const &c, Vector3 const &w)
  {
    return c.IsInitialized() && w.IsInitialized();
  }
  // Pairs to look at: the world points, but no further than the camera points.
  static unsigned NumPairs(DataArray<Vector2> const *cameraPoints,
                           DataArray<Vector3> const *worldPoints);
  static int GetNumCorrespondences(DataArray<Vector2> const *cameraPoints,
                                   DataArray<Vector3> const *worldPoints);
  // True when more usable pairs lie behind the camera than in front of it.
  static bool DoWeHaveToFlip(DataArray<Vector2> const *cameraPoints,
                             DataArray<Vector3> const *worldPoints, Projection4x3 &p);
  static double CalculateSquaredError(Projection4x3 const &p,
                                      DataArray<Vector2> const *cameraPoints,
                                      DataArray<Vector3> const *worldPoints);

  DataArray<Vector3> *m_WorldPoints = nullptr;
  DataArray<Vector2> *m_CameraPoints = nullptr;
  Projection4x3 *m_Projection4x3 = nullptr;

private:
  kvxNoCopyMacro(FindProjection4x3Base);
};
} // namespace kvx

#endif
