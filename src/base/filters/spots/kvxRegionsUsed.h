// kvx::RegionsUsed tracks which regions of a region stack the rear-
// projection grid finder has already given a grid cell, and the first one
// not yet used, so that searches can start there.
//
//   kvx::RegionsUsed used;
//   used.Init(regions);
//   used.SetRegionFound(7);
//   for (int i = used.GetFirstAvailableRegion(); i < used.GetNumRegions(); ++i) ...
#ifndef kvxRegionsUsed_h
#define kvxRegionsUsed_h

#include "kvxConnectedRegion.h"
#include "kvxStack.h"

#include <vector>

namespace kvx
{
class RegionsUsed
{
public:
  RegionsUsed() = default;

  // One cleared flag per region; the first available is 0. Without cells
  // every search looks at every region (for regions about to be sorted).
  void Init(Stack<ConnectedRegion> *regions, bool withCells = true);
  // Marks region i used and moves the first available past every used one.
  void SetRegionFound(int const &i);
  bool IsRegionFound(int const &i) const { return m_Found[size_t(i)] != 0; }
  int GetFirstAvailableRegion() const { return m_FirstAvailableRegion; }
  bool IsMoreRegions() const { return m_FirstAvailableRegion < GetNumRegions(); }
  int GetNumRegions() const { return int(m_Found.size()); }
  ConnectedRegion const &GetRegion(int const &i) const { return (*m_Regions)[i]; }

  // Searches near a point look at few regions: Init sorts the regions (of
  // enough of them) into the cells of a square grid over their centres.
  // Cells are numbered from the corner (GetCellX0, GetCellY0), each
  // GetCellSize wide; cell (cx, cy) holds the regions [first, end) of
  // GetCellRegions, in ascending order. Without cells every region is
  // looked at.
  bool HasCells() const { return m_CellsX > 0; }
  int GetCellsX() const { return m_CellsX; }
  int GetCellsY() const { return m_CellsY; }
  double GetCellSize() const { return m_CellSize; }
  double GetCellX0() const { return m_CellX0; }
  double GetCellY0() const { return m_CellY0; }
  int const *GetCellRegions(int cx, int cy, int &count) const
  {
    size_t const c = size_t(cy) * size_t(m_CellsX) + size_t(cx);
    count = m_CellStart[c + 1] - m_CellStart[c];
    return m_CellRegions.data() + m_CellStart[c];
  }

private:
  void SortIntoCells();

  int m_FirstAvailableRegion = 0;
  std::vector<unsigned char> m_Found;
  Stack<ConnectedRegion> *m_Regions = nullptr;
  int m_CellsX = 0;
  int m_CellsY = 0;
  double m_CellSize = 0.0;
  double m_CellX0 = 0.0;
  double m_CellY0 = 0.0;
  std::vector<int> m_CellStart;
  std::vector<int> m_CellRegions;
};
} // namespace kvx

#endif
