#include "kvxGridContainer.h"

#include <algorithm>

namespace kvx
{
GridContainer::GridContainer(int const &numx, int const &numy)
    : m_Width(std::max(numx, 0)), m_Height(std::max(numy, 0)),
      m_ContainerWidth(std::max(2 * m_Width - 1, 0))
{
  m_GridLocation = DataArray<int>::New();
  int const rows = std::max(2 * m_Height - 1, 0);
  m_GridLocation->SetNumElements(unsigned(m_ContainerWidth) * unsigned(rows));
  if (m_GridLocation->Allocate() == 0)
  {
    m_GridLocation->Fill(NoSpot);
  }
  else
  {
    m_GridLocation->SetNumElements(0);
  }
}

GridContainer::GridContainer(GridContainer const &other)
    : m_Width(other.m_Width), m_Height(other.m_Height), m_ContainerWidth(other.m_ContainerWidth),
      m_Offset(other.m_Offset)
{
  SetCountedObject(m_GridLocation, other.m_GridLocation);
}

GridContainer &GridContainer::operator=(GridContainer const &other)
{
  m_Width = other.m_Width;
  m_Height = other.m_Height;
  m_ContainerWidth = other.m_ContainerWidth;
  m_Offset = other.m_Offset;
  SetCountedObject(m_GridLocation, other.m_GridLocation);
  return *this;
}

GridContainer::~GridContainer()
{
  ReleaseCountedObject(m_GridLocation);
}

void GridContainer::FlipRow(int const &storeIndex)
{
  int *cells = m_GridLocation->GetDataPointer() + storeIndex;
  std::reverse(cells, cells + m_Width);
}

void GridContainer::SetKnownGridSpotId(int const &storeIndex, int const &x, int const &y)
{
  m_Offset = storeIndex - y * m_ContainerWidth - x;
}

void GridContainer::SetKnownGridSpotId(int const &storeIndex, int const &gridIndex)
{
  int const w = std::max(m_Width, 1);
  SetKnownGridSpotId(storeIndex, gridIndex % w, gridIndex / w);
}
} // namespace kvx
