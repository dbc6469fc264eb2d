// kvx::ExtrapolateVectorsToEdges adds one border line of nodes on every side
// of a correspondence grid, at given positions (for instance a projector's
// first and last pixel columns and rows), fills the border correspondences
// by linear extrapolation from the two nearest grid lines (or, with
// CurvedBorders, the parabola through three of them, straight from the two
// nearest where fewer are known), and builds the triangle mesh of the
// enlarged grid.
//
//   auto e = kvx::MakeNew<kvx::ExtrapolateVectorsToEdges>();
//   e->SetMeasurementGrid(grid);              // nx x ny nodes
//   e->SetCorrespondences(points);            // node (i, j) at j * nx + i
//   e->SetFirstColumnx(0); e->SetLastColumnx(1023);
//   e->SetFirstRowy(0);    e->SetLastRowy(767);
//   e->Update();
//   e->GetTriMesh(); e->GetExtrapolatedCorrespondences();   // (nx+2) x (ny+2)
//
// A border point stays unset (-5, -5) when either of the two nearest grid
// points is unset. With SubdivideBorders each border band gets lines about
// a grid spacing apart instead of one, all on the same curve, so that the
// mesh's cells there are no larger than the grid's.
#ifndef kvxExtrapolateVectorsToEdges_h
#define kvxExtrapolateVectorsToEdges_h

#include "kvxDataArray.h"
#include "kvxObject.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRectilinearGrid.h"
#include "kvxVector2.h"

namespace kvx
{
class ExtrapolateVectorsToEdges : public Object
{
public:
  kvxTypeMacro(ExtrapolateVectorsToEdges, Object);
  kvxNewMacro(ExtrapolateVectorsToEdges);

  void SetMeasurementGrid(RectilinearGrid *grid) { SetCountedObject(m_MeasurementGrid, grid); }
  RectilinearGrid *GetMeasurementGrid() const { return m_MeasurementGrid; }
  void SetCorrespondences(DataArray<Vector2> *points)
  {
    SetCountedObject(m_Correspondences, points);
  }
  DataArray<Vector2> *GetCorrespondences() const { return m_Correspondences; }
  void SetTriMesh(RectilinearConnectivityTriangleMesh *mesh) { SetCountedObject(m_TriMesh, mesh); }
  RectilinearConnectivityTriangleMesh *GetTriMesh() const { return m_TriMesh; }
  void SetExtrapolatedCorrespondences(DataArray<Vector2> *points)
  {
    SetCountedObject(m_ExtrapolatedCorrespondences, points);
  }
  DataArray<Vector2> *GetExtrapolatedCorrespondences() const
  {
    return m_ExtrapolatedCorrespondences;
  }

  void SetFirstColumnx(float const &x) { m_FirstColumnx = x; }
  float GetFirstColumnx() const { return m_FirstColumnx; }
  void SetLastColumnx(float const &x) { m_LastColumnx = x; }
  float GetLastColumnx() const { return m_LastColumnx; }
  void SetFirstRowy(float const &y) { m_FirstRowy = y; }
  float GetFirstRowy() const { return m_FirstRowy; }
  void SetLastRowy(float const &y) { m_LastRowy = y; }
  float GetLastRowy() const { return m_LastRowy; }

  void SetSubdivideBorders(bool const &on) { m_SubdivideBorders = on; }
  bool GetSubdivideBorders() const { return m_SubdivideBorders; }
  // The single border lines on the parabola of the nearest grid lines; off
  // (straight from the two nearest) by default. Subdivided borders always
  // follow the curve.
  void SetCurvedBorders(bool const &on) { m_CurvedBorders = on; }
  bool GetCurvedBorders() const { return m_CurvedBorders; }
  // The subdivided bands on the cubic through four grid lines where its
  // third-order term is at most a quarter of the parabola's second-order
  // one (a bend that the three lines nearest the border do not show whole),
  // else on the parabola; off (the parabola) by default.
  void SetCubicBorders(bool const &on) { m_CubicBorders = on; }
  bool GetCubicBorders() const { return m_CubicBorders; }

  // Setup, linear extrapolation and the mesh. Missing or inconsistent input
  // is logged and changes nothing.
  void Update();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  ExtrapolateVectorsToEdges();
  ~ExtrapolateVectorsToEdges() override;

  // True when the grid and its correspondences can be extended (logged when
  // not).
  bool CheckInputs() const;
  // A new (nx + 2) x (ny + 2) array, all unset, with the input in its
  // interior, as the extrapolated correspondences; 0 or an error code.
  int Setup();
  void LinearExtrapolation();
  // count points from start, stride apart: each becomes A + (A - C) factor
  // with A at the near and C at the far offset, when both are known.
  static void ExtrapolateLine(Vector2 *start, int const &count, int const &nearOffset,
                              int const &farOffset, double const &factor, int const &stride);
  // The same border points from the parabola through three of the `lines`
  // grid lines inward (`inward` apart in the array, the first next to the
  // border), about `factor` lines apart; the straight rule where fewer are
  // known.
  static void ExtrapolateCurvedLine(Vector2 *start, int const &count, int const &inward,
                                    int const &lines, double const &factor, int const &stride);
  // The enlarged grid's points, row by row, and two triangles per cell.
  int CreateTriangleMesh(RectilinearConnectivityTriangleMesh *mesh) const;
  // Positions of the enlarged grid's columns and rows.
  float GetPointx(int const &i) const;
  float GetPointy(int const &j) const;

  int GetEnlargedNumx() const
  {
    return m_MeasurementGrid->GetNumx() + BorderLines(FirstColumnReach()) +
           BorderLines(LastColumnReach());
  }
  int GetEnlargedNumy() const
  {
    return m_MeasurementGrid->GetNumy() + BorderLines(FirstRowReach()) +
           BorderLines(LastRowReach());
  }
  // How many grid spacings each border lies beyond the outermost grid line.
  float FirstColumnReach() const;
  float LastColumnReach() const;
  float FirstRowReach() const;
  float LastRowReach() const;
  // The lines of a border band that reaches this far.
  int BorderLines(float const &reach) const;
  // The subdivided bands' extrapolation: every line on its band's curve.
  void SubdividedExtrapolation();
  // The point `factor` spacings beyond the grid line through `edge` (of
  // `points`), the grid's lines `inward` apart, on the curve through the
  // band's three lines about `reach` apart (four with `cubic`, as
  // SetCubicBorders says); unset where too little is known.
  static Vector2 CurvedPoint(Vector2 const *points, int const &edge, int const &inward,
                             int const &lines, double const &reach, double const &factor,
                             bool const &cubic = false);

  RectilinearGrid *m_MeasurementGrid = nullptr;
  DataArray<Vector2> *m_Correspondences = nullptr;
  RectilinearConnectivityTriangleMesh *m_TriMesh = nullptr;
  DataArray<Vector2> *m_ExtrapolatedCorrespondences = nullptr;
  float m_FirstColumnx = -1000000.0f;
  float m_LastColumnx = -1000000.0f;
  float m_FirstRowy = -1000000.0f;
  float m_LastRowy = -1000000.0f;
  bool m_SubdivideBorders = false;
  bool m_CurvedBorders = false;
  bool m_CubicBorders = false;

private:
  kvxNoCopyMacro(ExtrapolateVectorsToEdges);
};
} // namespace kvx

#endif
