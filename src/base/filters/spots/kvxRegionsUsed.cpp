#include "kvxRegionsUsed.h"

#include <algorithm>
#include <cmath>

namespace kvx
{
void RegionsUsed::Init(Stack<ConnectedRegion> *regions, bool withCells)
{
  m_Regions = regions;
  m_Found.assign(size_t(regions ? regions->GetNumElements() : 0), 0);
  m_FirstAvailableRegion = 0;
  if (withCells)
  {
    SortIntoCells();
    return;
  }
  m_CellsX = m_CellsY = 0;
  m_CellStart.clear();
  m_CellRegions.clear();
}

void RegionsUsed::SortIntoCells()
{
  m_CellsX = m_CellsY = 0;
  m_CellStart.clear();
  m_CellRegions.clear();
  int const n = GetNumRegions();
  // Few regions are looked at one by one as fast.
  constexpr int MinRegions = 64;
  if (n < MinRegions)
  {
    return;
  }
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
  for (int i = 0; i < n; ++i)
  {
    double const x = (*m_Regions)[i].Center[0];
    double const y = (*m_Regions)[i].Center[1];
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e7 || std::fabs(y) > 1e7)
    {
      return; // no cells: every search looks at every region
    }
    x0 = i == 0 ? x : std::min(x0, x);
    y0 = i == 0 ? y : std::min(y0, y);
    x1 = i == 0 ? x : std::max(x1, x);
    y1 = i == 0 ? y : std::max(y1, y);
  }
  // About two regions a cell.
  double const area = std::max(x1 - x0, 1.0) * std::max(y1 - y0, 1.0);
  m_CellSize = std::max(std::sqrt(2.0 * area / n), 1.0);
  m_CellX0 = x0;
  m_CellY0 = y0;
  double const cellsX = std::floor((x1 - x0) / m_CellSize) + 1.0;
  double const cellsY = std::floor((y1 - y0) / m_CellSize) + 1.0;
  if (cellsX * cellsY > 4.0 * n + 64.0)
  {
    return; // regions along a line: cells would be mostly empty
  }
  m_CellsX = int(cellsX);
  m_CellsY = int(cellsY);
  auto cellOf = [this](int i)
  {
    int const cx =
        std::clamp(int(((*m_Regions)[i].Center[0] - m_CellX0) / m_CellSize), 0, m_CellsX - 1);
    int const cy =
        std::clamp(int(((*m_Regions)[i].Center[1] - m_CellY0) / m_CellSize), 0, m_CellsY - 1);
    return size_t(cy) * size_t(m_CellsX) + size_t(cx);
  };
  m_CellStart.assign(size_t(m_CellsX) * size_t(m_CellsY) + 1, 0);
  for (int i = 0; i < n; ++i)
  {
    ++m_CellStart[cellOf(i) + 1];
  }
  for (size_t c = 1; c < m_CellStart.size(); ++c)
  {
    m_CellStart[c] += m_CellStart[c - 1];
  }
  m_CellRegions.resize(size_t(n));
  std::vector<int> at(m_CellStart.begin(), m_CellStart.end() - 1);
  for (int i = 0; i < n; ++i)
  {
    m_CellRegions[size_t(at[cellOf(i)]++)] = i;
  }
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
