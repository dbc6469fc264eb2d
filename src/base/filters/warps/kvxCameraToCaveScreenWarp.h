// kvx::CameraToCaveScreenWarp is the warp of a cave: a room whose walls are
// screens, seen by one camera. Screen space is the unfolded cube on a grid
// of 3 x 4 sections, one wall per section (region ids CAVE_TOP 1, CAVE_LEFT
// 3, CAVE_FRONT 4, CAVE_RIGHT 5, CAVE_BOTTOM 7, CAVE_BACK 10); only the walls
// the camera sees are active sections. Without a projection solver it maps
// through the section homographies of the articulated screen warp, fitted
// jointly with matrix columns shared between walls that meet along an edge
// (the X, Y and Z constraint lists); with a solver (a fitted camera and the
// 3-D position of every grid node) it maps through the planar walls in 3-D.
//
//   auto *warp = kvx::CameraToCaveScreenWarp::New();
//   warp->SetScreenSpaceCoordinates(grid);
//   warp->SetCameraCoordinates(pixels);
//   warp->SetActiveSections(seenWalls);
//   warp->SetYConstraints(pairs);
//   warp->FindSectionWarpsFromBothCoordinateSets(width, height);
//   warp->Initialize();
//   warp->Forward(x, y, u, v);
//   warp->Release();
//
// Forward logs a message for every section it tries and one for its choice;
// SetQuiet(true) silences them (and Invert's) for per-pixel callers.
#ifndef kvxCameraToCaveScreenWarp_h
#define kvxCameraToCaveScreenWarp_h

#include "kvxCameraToArticulatedScreenWarp.h"
#include "kvxCaveParameters.h"
#include "kvxFindProjectionParameters.h"

namespace kvx
{
class CameraToCaveScreenWarp : public CameraToArticulatedScreenWarp
{
public:
  kvxTypeMacro(CameraToCaveScreenWarp, CameraToArticulatedScreenWarp);
  kvxNewMacro(CameraToCaveScreenWarp);

  // Which homography column a constraint list shares.
  enum ConstraintType
  {
    YConstraint = 0, // R01, R11, R21
    XConstraint = 1, // R00, R10, R20
    ZConstraint = 2, // tx, ty, tz
  };

  // Counted replacements; the getters add no reference.
  void SetProjectionSolver(FindProjectionParameters *s) { SetCountedObject(m_ProjectionSolver, s); }
  FindProjectionParameters *GetProjectionSolver() const { return m_ProjectionSolver; }
  // Pairs of wall ids, stored as the two coordinates of a Vector2.
  void SetXConstraints(DataArray<Vector2> *c) { SetCountedObject(m_XConstraints, c); }
  DataArray<Vector2> *GetXConstraints() const { return m_XConstraints; }
  void SetYConstraints(DataArray<Vector2> *c) { SetCountedObject(m_YConstraints, c); }
  DataArray<Vector2> *GetYConstraints() const { return m_YConstraints; }
  void SetZConstraints(DataArray<Vector2> *c) { SetCountedObject(m_ZConstraints, c); }
  DataArray<Vector2> *GetZConstraints() const { return m_ZConstraints; }

  // One of the six wall ids.
  static bool IsValidWall(int const &w);
  // w is an active section.
  bool CanSeeWall(int const &w) const;
  // The neighbouring wall in the unfolded layout exists and is seen.
  bool CanSeeWallAbove(int const &w) const;
  bool CanSeeWallBelow(int const &w) const;
  bool CanSeeWallLeft(int const &w) const;
  bool CanSeeWallRight(int const &w) const;
  // The section warp of wall w, null when w is not seen; no reference added.
  GeneralizedMatrixKeystoneWarp *GetWallSectionWarp(int const &w) const;

  // One homography per active section (the active sections must be set),
  // all fitted at once with the shared columns the constraint lists name.
  // 0, 149 (logged) for missing inputs, or the solver's code.
  int FindSectionWarpsFromBothCoordinateSets(int const &width, int const &height);

  // Screen point to pixel through the wall that holds it (the nearest wall
  // outside every wall); (-5, -5) without active sections.
  void Forward(double const &x, double const &y, double &u, double &v) const;
  void Forward(float const &x, float const &y, float &u, float &v) const;
  void Forward(Vector2 const &in, Vector2 &out) const;

  // With a solver: the wall plane the pixel's ray meets inside its wall, else
  // the nearest such point; 1 without active sections or when no wall plane
  // is met. Without a solver: the articulated screen warp's search.
  int Invert(double const &u, double const &v, double &x, double &y) const;
  int Invert(float const &u, float const &v, float &x, float &y) const;
  int Invert(Vector2 const &in, Vector2 &out) const;

  void PrintSelf(std::ostream &os, Indent indent) const override;

  // The joint linear least-squares guess of n generalized warps whose
  // entries may share unknowns: index has nine rows of n unknown numbers for
  // R01, R11, R21, R00, R10, R20, tx, ty, tz. With a free scale, tz is an
  // unknown of every warp but the first (which keeps tz = 1); otherwise every
  // tz is 1. 0, 149 (logged) for an unusable table, or the solver's code.
  static int JointMatrixGuess(GeneralizedMatrixKeystoneWarp **warps, int const &n,
                              int const *const *index, bool freeScale);

protected:
  CameraToCaveScreenWarp() = default;
  ~CameraToCaveScreenWarp() override;

  void VirtualForward(double const &x, double const &y, double &u, double &v) const override;
  void VirtualInvert(double const &u, double const &v, double &x, double &y) const override;

  // The list of that kind holds (wall of section j, wall of section i) in
  // either order.
  bool ConstraintExists(unsigned const &j, unsigned const &i, ConstraintType const &kind) const;
  // table[r][k]: the unknown of homography entry r of active section k
  // (rows as for JointMatrixGuess); -1 for section 0's fixed tz.
  void FillConstraintMatrix(int **table, int n) const;
  // The position among the active sections of the wall holding (x, y), or
  // of the nearest one; -1 without active sections.
  int FindScreenSection(double const &x, double const &y) const;
  // The 3-D corners P00, P10, P01 of section k's wall; false (logged)
  // without the solver's world points.
  bool GetWallCorners(int const &k, Vector3 &p00, Vector3 &p10, Vector3 &p01) const;

  FindProjectionParameters *m_ProjectionSolver = nullptr;
  DataArray<Vector2> *m_XConstraints = nullptr;
  DataArray<Vector2> *m_YConstraints = nullptr;
  DataArray<Vector2> *m_ZConstraints = nullptr;

private:
  kvxNoCopyMacro(CameraToCaveScreenWarp);
};
} // namespace kvx

#endif
