// kvx::FindCameraToFlatScreenWarp fits, for every camera that watches one
// flat screen, a flat-screen warp: the screen rectangle placed as a plane in
// world space and a pin-hole camera that sees it. Each camera gives the four
// screen corners as it sees them and, optionally, sets of correspondences
// that several cameras saw at once. With several cameras, homographies
// estimated from the shared points tie the cameras together and every
// camera's corners become the consensus of all linked cameras' corners; each
// warp is then fitted from its own four corners.
//
//   auto fit = kvx::MakeNew<kvx::FindCameraToFlatScreenWarp>();
//   fit->SetNumCamerasAndNumSetsOfCorrespondences(2, 1);   // first
//   fit->SetParam(flat);
//   fit->SetCameraSpaceControlPoints(0, corners0);
//   fit->SetCameraSpaceCorrespondences(0, 0, points0);     // index-aligned
//   ...
//   if (fit->Update() == 0) warp = fit->GetFlatScreenWarp(0); // not registered
//
// Update consumes the correspondence sets (they are flattened into one set)
// and replaces the corners by the consensus.
#ifndef kvxFindCameraToFlatScreenWarp_h
#define kvxFindCameraToFlatScreenWarp_h

#include "kvxCameraToGenericScreenWarp.h"
#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxFlatScreenParameters.h"
#include "kvxObject.h"
#include "kvxOrderedQuadrilateral.h"
#include "kvxVector2.h"

#include <vector>

namespace kvx
{
class FindCameraToFlatScreenWarp : public Object
{
public:
  kvxTypeMacro(FindCameraToFlatScreenWarp, Object);
  kvxNewMacro(FindCameraToFlatScreenWarp);

  typedef CameraToGenericScreenWarp<FlatScreenParameters> FlatScreenWarp;

  // Two cameras are unlinked while their hop count is this.
  static constexpr int Unlinked = 16777216;

  static bool WillThisClassFunctionProperly() { return true; }

  void SetParam(FlatScreenParameters const &p) { m_Param = p; }
  FlatScreenParameters GetParam() const { return m_Param; }

  // Must come first: the tables for the cameras and sets, every corner
  // undefined, no correspondences, one new warp per camera.
  void SetNumCamerasAndNumSetsOfCorrespondences(int const &numCameras, int const &numSets);
  int GetNumCameras() const { return m_NumCameras; }
  int GetNumSetsOfCorrespondences() const { return m_NumSets; }

  void SetCameraSpaceControlPoints(int const &camera, OrderedQuadrilateral const &corners);
  void GetCameraSpaceControlPoints(int const &camera, OrderedQuadrilateral &corners) const;
  // One 2 x 2 grid of corners per camera (x fastest); 149 with a custom
  // text, nothing stored, when a grid is not 2 x 2.
  int SetCameraSpaceControlPoints(int const &numCameras, Data2D<Vector2, 1> *const *grids);
  // Held (counted replacement) at entry camera x sets + set.
  void SetCameraSpaceCorrespondences(int const &camera, int const &set, DataArray<Vector2> *points);

  // 0, 149 when the sets are inconsistent or no cameras were set, or the
  // first error of a camera's fit.
  int Update();

  // The camera's warp, no reference added (null for a bad index).
  FlatScreenWarp *GetFlatScreenWarp(int const &camera) const;

  // A new array of numSets entries: the common length of each set's arrays
  // over the cameras that have one (all ones when no camera has one); null
  // when two cameras' arrays of one set differ in length.
  static DataArray<unsigned int> *GetSetSizes(unsigned int const &numCameras,
                                              unsigned int const &numSets,
                                              DataArray<Vector2> *const *table);
  // A new[] array of numCameras new point arrays (the caller releases each
  // and deletes the array): camera c's sets one after another, (-5, -5)
  // where it has no array for a set; all of one length. Null (logged) when
  // the sets are inconsistent.
  static DataArray<Vector2> **FlattenCorrespondences(unsigned int const &numCameras,
                                                     unsigned int const &numSets,
                                                     DataArray<Vector2> *const *table);

  // Fits one warp to the four corners of a screen with the given
  // parameters: the warp takes the parameters and a new pin-hole camera.
  // 0, or the code of the failed projection fit (the warp untouched).
  static int FitWarpToCorners(FlatScreenParameters const &screen,
                              OrderedQuadrilateral const &corners, FlatScreenWarp *warp);

protected:
  FindCameraToFlatScreenWarp() = default;
  ~FindCameraToFlatScreenWarp() override;

  int CheckParameters() { return 0; }
  int FindWarpForSingleCamera(OrderedQuadrilateral const &corners, FlatScreenWarp *warp);

private:
  bool IsCamera(int const &camera) const { return camera >= 0 && camera < m_NumCameras; }
  void ReleaseTables();

  FlatScreenParameters m_Param;
  int m_NumCameras = -1;
  int m_NumSets = -1;
  std::vector<OrderedQuadrilateral> m_CameraSpaceControlPoints;
  std::vector<DataArray<Vector2> *> m_Correspondences;
  std::vector<FlatScreenWarp *> m_Warps;

  kvxNoCopyMacro(FindCameraToFlatScreenWarp);
};
} // namespace kvx

#endif
