// kvx::NonUniformRectilinearGrid is a 2-D grid with arbitrary increasing x
// and y coordinates (two counted kvx::DataArray<float>). Point (i, j) is
// (XCoord[i], YCoord[j]) with number j Numx + i; cell (i, j) spans
// XCoord[i] ... XCoord[i+1] by YCoord[j] ... YCoord[j+1] and has id
// j (Numx - 1) + i. Both arrays must be set before the grid is used.
//
//   g->CreateXCoord(5, 0.0f, 1.0f);     // 0, 1, 2, 3, 4
//   g->CreateYCoord(3, 0.0f, 2.0f);
//   int i = g->FindSectionx(2.5f);      // 2
//   kvx::OrderedQuadrilateral cell = g->GetRegion(i, 0);
#ifndef kvxNonUniformRectilinearGrid_h
#define kvxNonUniformRectilinearGrid_h

#include "kvxDataArray.h"
#include "kvxObject.h"
#include "kvxOrderedQuadrilateral.h"
#include "kvxRectangle.h"
#include "kvxVector2.h"

namespace kvx
{
class NonUniformRectilinearGrid : public Object
{
public:
  kvxTypeMacro(NonUniformRectilinearGrid, Object);
  kvxNewMacro(NonUniformRectilinearGrid);

  void SetXCoord(DataArray<float> *const c) { SetCountedObject(m_XCoord, c); }
  void SetYCoord(DataArray<float> *const c) { SetCountedObject(m_YCoord, c); }
  DataArray<float> *GetXCoord() const { return m_XCoord; }
  DataArray<float> *GetYCoord() const { return m_YCoord; }
  // n values first, first + step, ... (repeated addition) replace the held
  // array.
  void CreateXCoord(int const &n, float const &first, float const &step);
  void CreateYCoord(int const &n, float const &first, float const &step);

  int GetNumx() const;
  int GetNumy() const;
  int GetNumPoints() const { return GetNumx() * GetNumy(); }
  int GetNumRectangularRegions() const { return (GetNumx() - 1) * (GetNumy() - 1); }
  float GetPointx(int i) const { return m_XCoord->GetDataPointer()[i]; }
  float GetPointy(int j) const { return m_YCoord->GetDataPointer()[j]; }
  int GetPointNum(int i, int j) const { return j * GetNumx() + i; }
  float GetLastPointx() const { return GetPointx(GetNumx() - 1); }
  float GetLastPointy() const { return GetPointy(GetNumy() - 1); }

  int GetRegionId(int i, int j) const { return j * (GetNumx() - 1) + i; }
  void RegionIdToIJRegion(int id, int &i, int &j) const;
  // Corners (x_i, y_j), (x_i+1, y_j), (x_i, y_j+1), (x_i+1, y_j+1).
  OrderedQuadrilateral GetRegion(int i, int j) const;
  Rectangle GetRegionRectangle(int i, int j) const;
  // All points in point-number order.
  void FillInPoints(Vector2 *out) const;

  // The section k with x_k <= v < x_k+1: -1 below the first value, n - 1
  // above the last, n - 2 at the last.
  int FindSectionx(float v) const { return m_XCoord ? FindSection(v, *m_XCoord) : -1; }
  int FindSectiony(float v) const { return m_YCoord ? FindSection(v, *m_YCoord) : -1; }
  // The index ranges of the points inside lo ... hi widened by tol
  // (coordinate units).
  void FindPointsInside(Vector2 const &lo, Vector2 const &hi, int &i0, int &j0, int &i1, int &j1,
                        float const &tol) const;
  // 1 when p lies strictly between the first and last coordinates.
  int IsInRange(Vector2 const &p) const;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  NonUniformRectilinearGrid() = default;
  ~NonUniformRectilinearGrid() override;

  static int FindSection(float const &v, DataArray<float> const &c);
  // A new array of n values first, first + step, ... (null when memory fails).
  static DataArray<float> *CreateCoord(int const &n, float const &first, float const &step);

private:
  kvxNoCopyMacro(NonUniformRectilinearGrid);

  DataArray<float> *m_XCoord = nullptr;
  DataArray<float> *m_YCoord = nullptr;
};
} // namespace kvx

#endif
