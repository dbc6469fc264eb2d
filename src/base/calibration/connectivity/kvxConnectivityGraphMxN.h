// kvx::ConnectivityGraphMxN adds to the slot tables the adjacency array of an
// M x N wall (possibly several stacked layers) or of a cave: four entries per
// projector (left, right, above, below; -1 for none) and the projector's
// layer. The layout comes from the screen type and the settings, or from the
// integer file "ProjectorAdjacencyArray" in the configuration directory.
//
//   graph->SetScreenRegion(region);
//   if (int err = graph->FormAdjacencyArray()) return err;   // 0, 24, 50, 96, 97, 149
//   int right = (*graph->GetAdjacentProjectorGraph())[4 * p + 1];
#ifndef kvxConnectivityGraphMxN_h
#define kvxConnectivityGraphMxN_h

#include "kvxConnectivityGraph.h"
#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxSmartPointer.h"

#include <vector>

namespace kvx
{
class ConnectivityGraphMxN : public ConnectivityGraph
{
public:
  kvxTypeMacro(ConnectivityGraphMxN, ConnectivityGraph);
  kvxNewMacro(ConnectivityGraphMxN);

  // The slot and camera counts are set before.
  void Initialize();
  // Frees the per-camera arrays and releases the adjacency and layer arrays,
  // so the next FormAdjacencyArray builds them again.
  void Reset();

  // Builds the adjacency array once: 0 at once when it exists.
  int FormAdjacencyArray();

  DataArray<int> *GetAdjacentProjectorGraph() const { return m_AdjacencyArray; }
  DataArray<int> *GetProjectorLayer() const { return m_ProjectorLayer; }
  int GetNumMonitorPerRow() const { return m_NumMonitorPerRow; }
  int GetNumMonitorPerColumn() const { return m_NumMonitorPerColumn; }
  int GetNumLayer() const { return m_NumLayer; }
  int GetUseColumnMajorOrder() const { return m_UseColumnMajorOrder; }
  int const *GetNumProjectorCameraSees() const { return m_NumProjectorCameraSees; }
  int const *GetFirstProjectorSlotCameraSees() const { return m_FirstProjectorSlotCameraSees; }

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  ConnectivityGraphMxN();
  ~ConnectivityGraphMxN() override;

  int ReadAdjacencyArrayFromFile();
  // One grid of projector numbers per layer (-1 in empty cells) and the
  // projector count in total; 0 or an error code.
  using LayerGrids = std::vector<SmartPointer<Data2D<int, 1>>>;
  int FormWallLayout(LayerGrids &grids, int &total);
  int FormCaveLayout(LayerGrids &grids, int &total);

  int *m_NumProjectorCameraSees = nullptr;
  int *m_FirstProjectorSlotCameraSees = nullptr;
  DataArray<int> *m_AdjacencyArray = nullptr;
  DataArray<int> *m_ProjectorLayer = nullptr;
  int m_NumMonitorPerRow = -1;
  int m_NumMonitorPerColumn = -1;
  int m_NumLayer = -1;
  int m_UseColumnMajorOrder = 0;

  kvxNoCopyMacro(ConnectivityGraphMxN);
};
} // namespace kvx

#endif
