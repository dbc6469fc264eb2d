// kvx::ReMeshBase repairs one projector's measurement mesh (a grid mesh of
// Numx x Numy points) at the border of its correspondence range: it fills
// unmeasured correspondences by extrapolating from neighbouring triangles,
// moves points just outside or just inside the range onto its border
// (moving their mesh position along the mesh edge by the same fraction),
// marks the triangles left wholly outside, and pins the moved point nearest
// to each range corner onto that corner.
//
//   auto fix = kvx::MakeNew<kvx::ReMeshBase>();
//   fix->SetMeasurementMesh(mesh);          // positions are moved in place
//   fix->SetCorrespondences(points);        // changed in place
//   fix->SetCorrRange(range);
//   fix->Update();
//   fix->GetTriangleNegator();              // 1: triangle wholly outside
//
// GetIntersection (the crossing of a segment with the range border) and
// DetermineConstrainedPoints (grid border marks) also serve the
// multi-resolution mesh.
#ifndef kvxReMeshBase_h
#define kvxReMeshBase_h

#include "kvxDataArray.h"
#include "kvxObject.h"
#include "kvxRectangle.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxVector2.h"

#include <vector>

namespace kvx
{
class ReMeshBase : public Object
{
public:
  kvxTypeMacro(ReMeshBase, Object);
  kvxNewMacro(ReMeshBase);

  // Point types of one update; the grid-border bits are ORed in.
  enum PointType : unsigned char
  {
    NotMeasured = 1,
    Outside = 2,
    Inside = 4,
    Moved = 8,
    LeftOrRightBorder = 0x10,
    BottomOrTopBorder = 0x20
  };

  kvxSetObjectMacro(MeasurementMesh, RectilinearConnectivityTriangleMesh);
  kvxGetObjectMacro(MeasurementMesh, RectilinearConnectivityTriangleMesh);
  kvxSetObjectMacro(Correspondences, DataArray<Vector2>);
  kvxGetObjectMacro(Correspondences, DataArray<Vector2>);
  kvxSetObjectMacro(TriangleNegator, DataArray<unsigned char>);
  kvxGetObjectMacro(TriangleNegator, DataArray<unsigned char>);
  kvxSetObjectMacro(MovedPoints, DataArray<char>);
  kvxGetObjectMacro(MovedPoints, DataArray<char>);
  void SetCornerPointMinxMiny(Vector2 const &p) { m_CornerPoint[0] = p; }
  void SetCornerPointMaxxMiny(Vector2 const &p) { m_CornerPoint[1] = p; }
  void SetCornerPointMinxMaxy(Vector2 const &p) { m_CornerPoint[2] = p; }
  void SetCornerPointMaxxMaxy(Vector2 const &p) { m_CornerPoint[3] = p; }
  void SetCorrRange(Rectangle const &r) { m_CorrRange = r; }
  Rectangle GetCorrRange() const { return m_CorrRange; }
  void SetMeshRange(Rectangle const &r) { m_MeshRange = r; }
  Rectangle GetMeshRange() const { return m_MeshRange; }

  // 0; 149 when the mesh or the correspondences are missing or do not fit
  // each other; 196 when a repeated pass stops making progress with
  // triangles left that it cannot deal with (logged).
  int Update();

  // p: where the segment from a (outside the range) towards b crosses the
  // range border; t: the fraction of the way from a to b. When a is inside,
  // p keeps what the caller put there.
  static void GetIntersection(Vector2 const &a, Vector2 const &b, Vector2 &p, float &t,
                              Rectangle const &range);
  // ORs 0x20 into the first and last row and 0x10 into the first and last
  // column of a grid stored row by row.
  static void DetermineConstrainedPoints(unsigned char *bytes, int const &numx, int const &numy);
  // How many of the three points have a type sharing a bit with the mask.
  static int CountPointType(unsigned char const *types, int const &a, int const &b, int const &c,
                            unsigned char const &mask);
  static float GetCorrespondenceSlope(Vector2 const &a, Vector2 const &b);
  static float GetCorrespondenceInverseSlope(Vector2 const &a, Vector2 const &b);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  ReMeshBase() = default;
  ~ReMeshBase() override;

  // The repair on the held objects, shared by the derived classes.
  int ReMesh();
  int Setup();
  void SetupTriangleAndPointTypes();
  int InterpolateCorrespondences();
  // The first unmeasured vertex of triangle t from the triangle across the
  // opposite edge; true when it was filled.
  bool InterpolateCorrespondence(int const &t);
  bool InterpolateType1Triangle(int const &t) { return InterpolateCorrespondence(t); }
  int MovePointsToBoundary();
  void MoveConstrainedEdges();
  void IntersectConstrainedEdge(int const &outside, int const &inside);
  // Passes of MoveType2Triangles until none is left; 196 when a pass settles
  // nothing.
  int MoveRemainingType2Triangles();
  // One pass over the triangles with two outside vertices; the number it
  // could not deal with and, in resolved, the number it settled.
  int MoveType2Triangles(int &resolved);
  void MoveType1Triangle(int const &t);
  void MovePointToBound(int const &i, int const &j, float const &t, Vector2 const &p);
  void MovePointToAverageBound(int const &r, int const &u, int const &w, float const &t1,
                               float const &t2, Vector2 const &p1, Vector2 const &p2);
  void CornerFixer();

  int IsOutOfCorrRange(int const &i) const;
  // True when points a and b (else a and c) are neighbours along a grid
  // border that both lie on; partner becomes 1 or 2.
  bool IsPointAlongConstraintDirection(int const &a, int const &b, int const &c, int &partner,
                                       unsigned char const *types) const;

  void Corners(int const &t, int v[3]) const;
  Vector2 *Correspondence() const { return m_Correspondences->GetDataPointer(); }
  Vector2 *Position() const { return m_MeasurementMesh->GetPoints(); }

  RectilinearConnectivityTriangleMesh *m_MeasurementMesh = nullptr;
  DataArray<Vector2> *m_Correspondences = nullptr;
  DataArray<unsigned char> *m_TriangleNegator = nullptr;
  DataArray<char> *m_MovedPoints = nullptr;
  Vector2 m_CornerPoint[4];
  Rectangle m_CorrRange;
  Rectangle m_MeshRange;

  std::vector<unsigned char> m_PointType;
  std::vector<unsigned char> m_TriangleType;

  kvxNoCopyMacro(ReMeshBase);
};
} // namespace kvx

#endif
