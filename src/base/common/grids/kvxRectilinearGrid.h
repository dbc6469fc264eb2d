// kvx::RectilinearGrid is a regular 2-D grid: first point (x0, y0) =
// (Offsetx, Offsety), steps Spacex and Spacey, Numx x Numy points. Point
// (i, j) is (x0 + i Spacex, y0 + j Spacey) and has number j Numx + i (rows
// of constant y follow each other). Spot patterns and warp meshes are laid
// out on such grids. A new grid has -1 in all six fields.
//
//   kvx::RectilinearGrid *g = kvx::RectilinearGrid::New();
//   g->SetOffsetx(10); g->SetSpacex(5); g->SetNumx(4); ...
//   g->FillInPoints(points);        // Numx * Numy points
//   g->Release();
#ifndef kvxRectilinearGrid_h
#define kvxRectilinearGrid_h

#include "kvxObject.h"
#include "kvxVector2.h"

namespace kvx
{
class RectilinearGrid : public Object
{
public:
  kvxTypeMacro(RectilinearGrid, Object);
  kvxNewMacro(RectilinearGrid);

  void SetOffsetx(float v) { m_Offsetx = v; }
  float GetOffsetx() const { return m_Offsetx; }
  void SetOffsety(float v) { m_Offsety = v; }
  float GetOffsety() const { return m_Offsety; }
  void SetSpacex(float v) { m_Spacex = v; }
  float GetSpacex() const { return m_Spacex; }
  void SetSpacey(float v) { m_Spacey = v; }
  float GetSpacey() const { return m_Spacey; }
  void SetNumx(int v) { m_Numx = v; }
  int GetNumx() const { return m_Numx; }
  void SetNumy(int v) { m_Numy = v; }
  int GetNumy() const { return m_Numy; }
  // All six fields.
  void Copy(RectilinearGrid const &other);

  float GetPointx(int i) const { return m_Offsetx + static_cast<float>(i) * m_Spacex; }
  float GetPointy(int j) const { return m_Offsety + static_cast<float>(j) * m_Spacey; }
  float GetLastPointx() const { return GetPointx(m_Numx - 1); }
  float GetLastPointy() const { return GetPointy(m_Numy - 1); }
  int GetPointNum(int i, int j) const { return j * m_Numx + i; }
  int GetNumPoints() const { return m_Numx * m_Numy; }
  int GetNumRectangularRegions() const { return (m_Numx - 1) * (m_Numy - 1); }

  // The nearest column / row (not clamped).
  int GetPointI(float x) const;
  int GetPointJ(float y) const;
  // 1 when p lies strictly between the first and last points in x and y.
  int IsInRange(Vector2 const &p) const;
  // All points in point-number order, by repeated addition of the steps.
  void FillInPoints(Vector2 *out) const;
  // The index ranges of the points inside lo ... hi widened by tol grid
  // steps, limited to the grid; empty when i0 > i1 or j0 > j1.
  void FindPointsInside(Vector2 const &lo, Vector2 const &hi, int &i0, int &j0, int &i1, int &j1,
                        float const &tol) const;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  RectilinearGrid() = default;
  ~RectilinearGrid() override = default;

private:
  kvxNoCopyMacro(RectilinearGrid);

  float m_Offsetx = -1.0f;
  float m_Offsety = -1.0f;
  float m_Spacex = -1.0f;
  float m_Spacey = -1.0f;
  int m_Numx = -1;
  int m_Numy = -1;
};
} // namespace kvx

#endif
