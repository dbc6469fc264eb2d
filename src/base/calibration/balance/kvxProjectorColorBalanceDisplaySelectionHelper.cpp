#include "kvxProjectorColorBalanceDisplaySelectionHelper.h"

#include "kvxConnectivityGraphMxN.h"
#include "kvxDisplay.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxProjectorConnection.h"
#include "kvxSetGet.h"

#include <algorithm>
#include <vector>

namespace kvx
{
ProjectorColorBalanceDisplaySelectionHelper::~ProjectorColorBalanceDisplaySelectionHelper()
{
  ReleaseProjectors();
  ReleaseCountedObject(m_Display);
  ReleaseCountedObject(m_ConnectivityGraph);
  ReleaseCountedObject(m_LayerList);
}

void ProjectorColorBalanceDisplaySelectionHelper::SetConnectivityGraph(ConnectivityGraphMxN *graph)
{
  SetCountedObject(m_ConnectivityGraph, graph);
}

void ProjectorColorBalanceDisplaySelectionHelper::SetDisplay(Display *display)
{
  SetCountedObject(m_Display, display);
}

void ProjectorColorBalanceDisplaySelectionHelper::ReleaseProjectors()
{
  ReleaseCountedArray(m_Calibrations, m_NumProjectors);
  ReleaseCountedArray(m_Connections, m_NumProjectors);
  m_NumProjectors = -1;
}

int ProjectorColorBalanceDisplaySelectionHelper::LayerOf(int const &system) const
{
  DataArray<int> *layers = m_ConnectivityGraph ? m_ConnectivityGraph->GetProjectorLayer() : nullptr;
  if (!layers || system < 0 || unsigned(system) >= layers->GetNumElements())
  {
    return -1;
  }
  return (*layers)[unsigned(system)];
}

void ProjectorColorBalanceDisplaySelectionHelper::SetAllProjectors(
    int const &count, ProjectorConnection **connections, ProjectorCalibrationBase **calibrations)
{
  ReleaseProjectors();
  int const n = count > 0 ? count : 0;
  m_NumProjectors = n;
  m_Calibrations = NewCountedArray(n, calibrations);
  m_Connections = NewCountedArray(n, connections);

  std::vector<int> list;
  if (m_Layer >= 0 && m_ConnectivityGraph)
  {
    m_ConnectivityGraph->FormAdjacencyArray();
    for (int i = 0; i < n; ++i)
    {
      if (LayerOf(i) == m_Layer)
      {
        list.push_back(i);
      }
    }
  }
  else
  {
    kvxErrorMacro(<< "Should not get here in code");
    for (int i = 0; i < n; ++i)
    {
      list.push_back(i);
    }
  }
  auto layerList = MakeNew<DataArray<int>>();
  layerList->SetNumElements(unsigned(list.size()));
  if (layerList->Allocate() == 0)
  {
    std::copy(list.begin(), list.end(), layerList->GetDataPointer());
  }
  SetCountedObject(m_LayerList, layerList.Get());
  m_NumProjectorsInLayer = int(list.size());
}

int ProjectorColorBalanceDisplaySelectionHelper::GetSystemIndex(int const &p) const
{
  if (!m_LayerList || p < 0 || unsigned(p) >= m_LayerList->GetNumElements())
  {
    return -1;
  }
  return (*m_LayerList)[unsigned(p)];
}

int ProjectorColorBalanceDisplaySelectionHelper::GetLayerPosition(int const &system) const
{
  for (int p = 0; p < m_NumProjectorsInLayer; ++p)
  {
    if (GetSystemIndex(p) == system)
    {
      return p;
    }
  }
  return -1;
}

ProjectorConnection *ProjectorColorBalanceDisplaySelectionHelper::GetConnection(int const &p) const
{
  int const i = GetSystemIndex(p);
  return i >= 0 && i < m_NumProjectors ? m_Connections[i] : nullptr;
}

ProjectorCalibrationBase *
ProjectorColorBalanceDisplaySelectionHelper::GetCalibration(int const &p) const
{
  int const i = GetSystemIndex(p);
  return i >= 0 && i < m_NumProjectors ? m_Calibrations[i] : nullptr;
}

int ProjectorColorBalanceDisplaySelectionHelper::GetNeighbor(int const &p, int const &side) const
{
  int const i = GetSystemIndex(p);
  DataArray<int> *adjacency =
      m_ConnectivityGraph ? m_ConnectivityGraph->GetAdjacentProjectorGraph() : nullptr;
  if (i < 0 || side < 0 || side > 3 || !adjacency ||
      adjacency->GetNumElements() < unsigned(4 * i + 4))
  {
    return -1;
  }
  int const neighbor = (*adjacency)[unsigned(4 * i + side)];
  return neighbor < 0 ? -1 : GetLayerPosition(neighbor);
}

int const *
ProjectorColorBalanceDisplaySelectionHelper::UpdateReferenceNeighbors(int const &reference)
{
  for (int s = 0; s < 4; ++s)
  {
    m_ReferenceNeighbors[s] = GetNeighbor(reference, s);
  }
  return m_ReferenceNeighbors;
}

int ProjectorColorBalanceDisplaySelectionHelper::FindCorrespondingProjector(int const &system) const
{
  kvxErrorMacro(<< "This assumes that the projectors follow the same order in each layer");
  int const own = LayerOf(system);
  int rank = 0;
  for (int i = 0; i <= system && i < m_NumProjectors; ++i)
  {
    rank += LayerOf(i) == own ? 1 : 0;
  }
  int seen = 0;
  for (int p = 0; p < m_NumProjectorsInLayer; ++p)
  {
    if (++seen == rank)
    {
      return p;
    }
  }
  kvxErrorMacro(<< "Could not find a corresponding projector in layer " << m_Layer);
  return -1;
}
} // namespace kvx
