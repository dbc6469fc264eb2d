// kvx::ConnectivityGraph1xN is the single-row connectivity graph: the slot
// tables of kvx::ConnectivityGraph with, per camera, how many slots it sees
// and the first one.
//
//   auto graph = kvx::MakeNew<kvx::ConnectivityGraph1xN>();
//   graph->SetAllProjectorCalibration(n, calibrations);
//   graph->SetNumCamera(cameras);
//   graph->Initialize();
#ifndef kvxConnectivityGraph1xN_h
#define kvxConnectivityGraph1xN_h

#include "kvxConnectivityGraph.h"

namespace kvx
{
class ConnectivityGraph1xN : public ConnectivityGraph
{
public:
  kvxTypeMacro(ConnectivityGraph1xN, ConnectivityGraph);
  kvxNewMacro(ConnectivityGraph1xN);

  // The slot and camera counts are set before.
  void Initialize();
  // Frees the two per-camera arrays.
  void Reset();

  int const *GetNumProjectorCameraSees() const { return m_NumProjectorCameraSees; }
  int const *GetFirstProjectorSlotCameraSees() const { return m_FirstProjectorSlotCameraSees; }

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  ConnectivityGraph1xN() = default;
  ~ConnectivityGraph1xN() override;

  int *m_NumProjectorCameraSees = nullptr;
  int *m_FirstProjectorSlotCameraSees = nullptr;

  kvxNoCopyMacro(ConnectivityGraph1xN);
};
} // namespace kvx

#endif
