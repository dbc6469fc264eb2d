// kvx::RectilinearConnectivityTriangleMesh is a triangle mesh laid over a
// rectilinear grid of Numx x Numy points, two triangles per cell, whose
// neighbours, point owners and edges follow from index arithmetic.
//
// Point (i, j) has number j*Numx + i; cell (i, j) has number
// c = j*(Numx - 1) + i and the triangles 2c = (p, p + Numx + 1, p + 1) and
// 2c + 1 = (p + Numx + 1, p, p + Numx) with p its lower-left point.
//
//   mesh->CreateTriangleMesh(grid);            // points and triangles
//   mesh->GetOppositeTriangle(2, t, across);   // across the diagonal
#ifndef kvxRectilinearConnectivityTriangleMesh_h
#define kvxRectilinearConnectivityTriangleMesh_h

#include "kvxTriangleMesh.h"

namespace kvx
{
class RectilinearGrid;
class NonUniformRectilinearGrid;

class RectilinearConnectivityTriangleMesh : public TriangleMesh
{
public:
  kvxTypeMacro(RectilinearConnectivityTriangleMesh, TriangleMesh);
  static RectilinearConnectivityTriangleMesh *New();
  void PrintSelf(std::ostream &os, Indent indent) const override;

  void SetNumx(int const &n) { m_Numx = n; }
  void SetNumy(int const &n) { m_Numy = n; }
  int GetNumx() const { return m_Numx; }
  int GetNumy() const { return m_Numy; }
  int GetPointNum(int const &i, int const &j) const { return j * m_Numx + i; }

  // Points of the grid in row order and two triangles per cell. 0; 149 for a
  // missing grid or one without points; 89 without memory.
  int CreateTriangleMesh(RectilinearGrid const *grid);
  int CreateTriangleMesh(NonUniformRectilinearGrid const *grid);

  // The grid's triangles over the points already set (nothing when Numy < 2,
  // or when the arrays are too small for the grid, which is logged).
  void FillInTriangles();

  // The triangle across an edge of t: direction 0 the cell's vertical edge,
  // 1 its horizontal edge, 2 the diagonal. 1 at the mesh border (out = t),
  // else 0.
  int GetOppositeTriangle(int const &direction, int const &t, int &out) const;

  // The triangles that have point p as a corner, at most 6, into owners.
  void GetPointOwners(int const &p, int &n, int *owners) const;

  // Edges: the horizontal ones row by row, then the vertical ones, then the
  // diagonals.
  int GetNumEdges() const;
  void GetEdgePoints(int const &e, int &a, int &b) const;

protected:
  RectilinearConnectivityTriangleMesh() = default;
  ~RectilinearConnectivityTriangleMesh() override = default;
  int AllocateForGrid(int numx, int numy);
  // Meshes either kind of grid.
  template <class TGrid> int CreateFromGrid(TGrid const *grid);

  int m_Numx = 0;
  int m_Numy = 0;

  kvxNoCopyMacro(RectilinearConnectivityTriangleMesh);
};
} // namespace kvx

#endif
