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

  // One cleared flag per region; the first available is 0.
  void Init(Stack<ConnectedRegion> *regions);
  // Marks region i used and moves the first available past every used one.
  void SetRegionFound(int const &i);
  bool IsRegionFound(int const &i) const { return m_Found[size_t(i)] != 0; }
  int GetFirstAvailableRegion() const { return m_FirstAvailableRegion; }
  bool IsMoreRegions() const { return m_FirstAvailableRegion < GetNumRegions(); }
  int GetNumRegions() const { return int(m_Found.size()); }
  ConnectedRegion const &GetRegion(int const &i) const { return (*m_Regions)[i]; }

private:
  int m_FirstAvailableRegion = 0;
  std::vector<unsigned char> m_Found;
  Stack<ConnectedRegion> *m_Regions = nullptr;
};
} // namespace kvx

#endif
