#include "kvxRegionsUsed.h"

namespace kvx
{
void RegionsUsed::Init(Stack<ConnectedRegion> *regions)
{
  m_Regions = regions;
  m_Found.assign(size_t(regions ? regions->GetNumElements() : 0), 0);
  m_FirstAvailableRegion = 0;
}

void RegionsUsed::SetRegionFound(int const &i)
{
  m_Found[size_t(i)] = 1;
  while (m_FirstAvailableRegion < GetNumRegions() && m_Found[size_t(m_FirstAvailableRegion)] != 0)
  {
    ++m_FirstAvailableRegion;
  }
}
} // namespace kvx
