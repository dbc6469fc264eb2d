// kvx::ConnectivityGraph is the layout view of the projectors of a wall: the
// projector slots, which projector sits in which slot and which camera sees
// which slot (a camera sees a slot when the slot's calibration object holds a
// bright region for that camera). The 1xN and MxN graphs add the per-camera
// counts and, for MxN, the adjacency array.
//
//   graph->SetAllProjectorCalibration(n, calibrations);
//   graph->SetNumCamera(cameras);
//   graph->Initialize();
//   int slot = graph->FindProjectorSlot(point);
#ifndef kvxConnectivityGraph_h
#define kvxConnectivityGraph_h

#include "kvxObject.h"
#include "kvxSetGet.h"
#include "kvxVector2.h"

namespace kvx
{
class ProjectorCalibrationBase;
class ScreenRegion;

class ConnectivityGraph : public Object
{
public:
  kvxTypeMacro(ConnectivityGraph, Object);
  kvxNewMacro(ConnectivityGraph);

  void SetScreenRegion(ScreenRegion *region);
  kvxGetObjectMacro(ScreenRegion, ScreenRegion);

  // The count becomes the number of slots; each calibration is registered.
  void SetAllProjectorCalibration(int const &numProjector,
                                  ProjectorCalibrationBase *const *calibrations);
  ProjectorCalibrationBase *GetProjectorCalibration(int const &slot) const;
  int GetNumDisplay() const { return m_NumDisplay; }
  void SetNumCamera(int const &n) { m_NumCamera = n; }
  int GetNumCamera() const { return m_NumCamera; }

  // Frees the camera-sees-slot table and the order and releases the
  // calibrations.
  void Reset();

  // The first slot whose projector's input-space range holds p; -1 when none.
  int FindProjectorSlot(Vector2 const &p) const;
  bool DoesCameraSeeProjectorSlot(int const &camera, int const &slot) const;
  bool CanCameraSeeBothSlots(int const &camera, int const &slotA, int const &slotB) const;
  // The slot's row of the table, one flag per camera; null before Initialize.
  bool const *WhichCamerasSeeThisProjectorSlot(int const &slot) const;
  int const &SlotIdToProjectorId(int const &slot) const;

  // Per camera: how many slots it sees and the first of them (-1 when none).
  static void FindNumProjectorAndFirstProjectorSlotCameraSees(bool const *table, int *count,
                                                              int *first, int const &numCamera,
                                                              int const &numSlots);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  ConnectivityGraph() = default;
  ~ConnectivityGraph() override;

  // The steps of Initialize shared by the 1xN and MxN graphs: the table, the
  // order and the two per-camera arrays (replacing earlier ones). Slot and
  // camera counts below 0 count as 0.
  void InitializeSlots(int *&numProjectorCameraSees, int *&firstProjectorSlotCameraSees);
  void GetProjectorOrder();
  void FindWhichCameraSeeWhichProjectorSlot();

  ScreenRegion *m_ScreenRegion = nullptr;
  ProjectorCalibrationBase **m_ProjectorCalibration = nullptr;
  // Slots x cameras, slot-major.
  bool *m_CameraSeesSlot = nullptr;
  // Slot to projector.
  int *m_ProjectorOrder = nullptr;
  int m_NumDisplay = -1;
  int m_NumCamera = -1;
  // Calibrations held in m_ProjectorCalibration.
  int m_NumCalibration = 0;

  kvxNoCopyMacro(ConnectivityGraph);
};
} // namespace kvx

#endif
