// kvx::InterpolateExtraCorrespondences fills correspondences that were not
// measured (the point (-5, -5)) by extending the known ones linearly: on a
// rectilinear grid from two known nodes in a line (t = 2 s - o), on a
// triangle mesh from the neighbouring triangle whose three corners are
// known (affine extension through barycentric coordinates). Mostly used
// through the static operations:
//
//   kvx::InterpolateExtraCorrespondences::DoInterpolation(*grid, *points);
//   kvx::InterpolateExtraCorrespondences::DoInterpolation(*mesh, *points);
//
// The points change in place; nodes that cannot be reached stay (-5, -5).
#ifndef kvxInterpolateExtraCorrespondences_h
#define kvxInterpolateExtraCorrespondences_h

#include "kvxDataArray.h"
#include "kvxObject.h"
#include "kvxRectilinearGrid.h"
#include "kvxTriangleMesh.h"
#include "kvxVector2.h"

namespace kvx
{
class TriangleEdgeStructure;

class InterpolateExtraCorrespondences : public Object
{
public:
  kvxTypeMacro(InterpolateExtraCorrespondences, Object);
  kvxNewMacro(InterpolateExtraCorrespondences);

  // Node states of the grid operations.
  enum NodeState : unsigned char
  {
    ToBeDetermined = 1, // from a known neighbour
    Known = 2,
    Interpolated = 4,
    Pending = 8 // from two determined nodes in a line
  };

  kvxSetObjectMacro(RectGrid, RectilinearGrid);
  kvxGetObjectMacro(RectGrid, RectilinearGrid);
  kvxSetObjectMacro(Correspondences, DataArray<Vector2>);
  kvxGetObjectMacro(Correspondences, DataArray<Vector2>);

  // Unknown nodes are first extended from a known neighbour, then by the
  // line rule.
  static void DoInterpolation(RectilinearGrid const &grid, DataArray<Vector2> &points);
  // Only the line rule, repeated while it makes progress.
  static void DoAllInterpolation(RectilinearGrid const &grid, DataArray<Vector2> &points);
  // The triangle rule; one point per mesh point.
  static void DoInterpolation(TriangleMesh const &mesh, DataArray<Vector2> &points);

  // The grid interpolation of the held grid and points; 0, or 149 when one is
  // missing.
  int Update();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  InterpolateExtraCorrespondences() = default;
  ~InterpolateExtraCorrespondences() override;

  static void DoSpecifiedInterpolation(RectilinearGrid const &grid, Vector2 *points,
                                       unsigned char *state);
  static void DoSpecifiedInterpolation(TriangleMesh const &mesh, Vector2 *points);
  static void FindPointsToBeDetermined(int const &nx, int const &ny, Vector2 *points,
                                       unsigned char *state);
  // One pass of the line rule; the number of nodes left pending.
  static int InterpolateRemainingPoints(int const &nx, int const &ny, Vector2 *points,
                                        unsigned char *state);
  // points[target] = 2 points[source] - points[opposite].
  static void InterpolateCorrespondence(int const &target, int const &source, int const &opposite,
                                        Vector2 *points, unsigned char *state);
  // The unknown corner of triangle t from the affine map of its neighbour.
  static void InterpolateCorrespondence(TriangleMesh const &mesh, int const &t, int const &corner,
                                        int const &neighbor, Vector2 *points);
  // 0 when the unknown corner of triangle t was filled, else 1.
  static int FindUnknownCorrespondenceInTriangle(TriangleMesh const &mesh,
                                                 TriangleEdgeStructure const &edges, int const &t,
                                                 Vector2 *points);

  RectilinearGrid *m_RectGrid = nullptr;
  DataArray<Vector2> *m_Correspondences = nullptr;

  kvxNoCopyMacro(InterpolateExtraCorrespondences);
};
} // namespace kvx

#endif
