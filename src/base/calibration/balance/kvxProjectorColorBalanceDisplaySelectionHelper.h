// kvx::ProjectorColorBalanceDisplaySelectionHelper knows which projectors of
// the system belong to the layer being colour balanced: their connections,
// calibrations, the display and the connectivity graph. Projectors are
// addressed by their position in the layer; the layer list maps a position
// to the projector's index in the whole system.
//
//   helper->SetConnectivityGraph(graph); helper->SetLayer(1);
//   helper->SetAllProjectors(count, connections, calibrations);  // builds the list
//   int right = helper->GetNeighbor(p, 1);   // layer position or -1
#ifndef kvxProjectorColorBalanceDisplaySelectionHelper_h
#define kvxProjectorColorBalanceDisplaySelectionHelper_h

#include "kvxDataArray.h"
#include "kvxObject.h"

namespace kvx
{
class ConnectivityGraphMxN;
class Display;
class ProjectorCalibrationBase;
class ProjectorConnection;

class ProjectorColorBalanceDisplaySelectionHelper : public Object
{
public:
  kvxTypeMacro(ProjectorColorBalanceDisplaySelectionHelper, Object);
  kvxNewMacro(ProjectorColorBalanceDisplaySelectionHelper);

  void SetConnectivityGraph(ConnectivityGraphMxN *graph);
  ConnectivityGraphMxN *GetConnectivityGraph() const { return m_ConnectivityGraph; }
  void SetDisplay(Display *display);
  Display *GetDisplay() const { return m_Display; }
  void SetLayer(int const &layer) { m_Layer = layer; }
  int GetLayer() const { return m_Layer; }

  // Stores and registers both arrays (count entries each) and builds the
  // layer list.
  void SetAllProjectors(int const &count, ProjectorConnection **connections,
                        ProjectorCalibrationBase **calibrations);
  int GetNumProjectors() const { return m_NumProjectors; }
  int GetNumProjectorsInLayer() const { return m_NumProjectorsInLayer; }
  DataArray<int> *GetLayerList() const { return m_LayerList; }
  // The system index of layer position p (-1 outside the layer).
  int GetSystemIndex(int const &p) const;
  // The layer position of a system index, -1 when it is not in the layer.
  int GetLayerPosition(int const &system) const;
  ProjectorConnection *GetConnection(int const &p) const;
  ProjectorCalibrationBase *GetCalibration(int const &p) const;

  // The layer position of p's neighbour on side s (0 left, 1 right, 2 top,
  // 3 bottom), -1 when there is none in the layer.
  int GetNeighbor(int const &p, int const &side) const;
  // Recomputes the neighbours of the reference and returns them (four).
  int const *UpdateReferenceNeighbors(int const &reference);

  // The projector of the same rank in the balanced layer as the given
  // system projector has in its own layer; -1 when there is none.
  int FindCorrespondingProjector(int const &system) const;

  void PrintSelf(std::ostream &os, Indent indent) const override { Object::PrintSelf(os, indent); }

protected:
  ProjectorColorBalanceDisplaySelectionHelper() = default;
  ~ProjectorColorBalanceDisplaySelectionHelper() override;

  void ReleaseProjectors();
  // The layer of a system projector in the graph (-1 without one).
  int LayerOf(int const &system) const;

  int m_NumProjectors = -1;
  int m_NumProjectorsInLayer = -1;
  Display *m_Display = nullptr;
  ProjectorCalibrationBase **m_Calibrations = nullptr;
  ProjectorConnection **m_Connections = nullptr;
  ConnectivityGraphMxN *m_ConnectivityGraph = nullptr;
  DataArray<int> *m_LayerList = nullptr;
  int m_Layer = -1;
  int m_ReferenceNeighbors[4] = {-1, -1, -1, -1};

  kvxNoCopyMacro(ProjectorColorBalanceDisplaySelectionHelper);
};
} // namespace kvx

#endif
