// kvx::GridContainer is the store of the rear-projection grid finder: one
// cell per grid spot in a table almost twice the grid's size in each
// direction, so that the grid can grow from any known cell in any
// direction. Grid cell (x, y) lies at y x ContainerWidth + Offset + x; a cell
// holds -1 (no spot), -2 (the spot could not be projected) or the index of
// its region in the region stack.
//
//   kvx::GridContainer g(40, 25);
//   g.SetDetectEntireGrid();                    // cell (0, 0) at the centre
//   int id = g.GetGridSpotId(g.GetGridSpot(3, 2));
#ifndef kvxGridContainer_h
#define kvxGridContainer_h

#include "kvxDataArray.h"

namespace kvx
{
class GridContainer
{
public:
  GridContainer(int const &numx, int const &numy);
  // Copies share the counted cell table.
  GridContainer(GridContainer const &other);
  GridContainer &operator=(GridContainer const &other);
  ~GridContainer();

  static constexpr int NoSpot = -1;
  static constexpr int FailedToProject = -2;

  // Store index of grid cell (x, y).
  int GetGridSpot(int const &x, int const &y) const { return y * m_ContainerWidth + m_Offset + x; }
  // The cell at a store index (inside the store).
  int &GetGridSpotId(int const &storeIndex) { return m_GridLocation->GetDataPointer()[storeIndex]; }
  int const &GetGridSpotId(int const &storeIndex) const
  {
    return m_GridLocation->GetDataPointer()[storeIndex];
  }
  void SetGridSpotId(int const &storeIndex, int const &id) { GetGridSpotId(storeIndex) = id; }
  bool IsSpotSet(int const &storeIndex) const { return GetGridSpotId(storeIndex) >= 0; }
  void SetSpotFailedToProject(int const &storeIndex)
  {
    GetGridSpotId(storeIndex) = FailedToProject;
  }
  bool DidSpotFailToProject(int const &storeIndex) const
  {
    return GetGridSpotId(storeIndex) == FailedToProject;
  }
  // Reverses the Width cells from a row's first cell.
  void FlipRow(int const &storeIndex);
  // Places the grid so that cell (x, y), or the cell of a row-major grid
  // index, lies at the store index.
  void SetKnownGridSpotId(int const &storeIndex, int const &x, int const &y);
  void SetKnownGridSpotId(int const &storeIndex, int const &gridIndex);
  // The store's centre.
  int GetFirstGridSpot() const { return (m_Height - 1) * m_ContainerWidth + m_Width - 1; }
  // Grid cell (0, 0) at the centre.
  void SetDetectEntireGrid() { m_Offset = GetFirstGridSpot(); }
  int GetGridSpotForId0() const { return m_Offset; }
  DataArray<int> *GetGridLocation() const { return m_GridLocation; }
  int GetGridContainerWidth() const { return m_ContainerWidth; }
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  // Whether (x, y) is a cell of the grid.
  bool IsInGrid(int const &x, int const &y) const
  {
    return x >= 0 && y >= 0 && x < m_Width && y < m_Height;
  }

private:
  int m_Width;
  int m_Height;
  int m_ContainerWidth;
  int m_Offset = -1;
  DataArray<int> *m_GridLocation = nullptr;
};
} // namespace kvx

#endif
