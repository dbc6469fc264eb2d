// kvx::SimulatorCameraGroup stands in for the cameras when the calibration
// runs against a simulator: Initialize puts a kvx::SimulatorCamera in every
// place of its camera array, and every picture request runs the update
// function bound to the process (the simulator's picture cycle), which fills
// the optical objects of all cameras; each camera then hands its picture on.
//
//   kvx::SimulatorCameraGroup::SetUpdateFunction(kvx::Simulator::TakePicture, simulator);
//   group->SetCameras(cameras); group->Initialize();
//   if (int err = group->Update()) return err;   // 88 without a function
//
// Destroying a simulated camera group releases the bound simulator.
#ifndef kvxSimulatorCameraGroup_h
#define kvxSimulatorCameraGroup_h

#include "kvxCameraGroup.h"
#include "kvxSimulatorCamera.h"

namespace kvx
{
class SimulatorCameraGroup : public CameraGroup
{
  kvxTypeMacro(SimulatorCameraGroup, CameraGroup);
  kvxNewMacro(SimulatorCameraGroup);
  kvxNoCopyMacro(SimulatorCameraGroup);

public:
  using UpdateFunction = int (*)(Object *, SimulatorCameraGroup *);

  // Binds the process's picture function and the object handed to it
  // (registered; the one bound before is released).
  static void SetUpdateFunction(UpdateFunction function, Object *simulator);
  static UpdateFunction GetUpdateFunction() { return m_UpdateFunc; }
  static Object *GetSimulator() { return m_Simulator; }

  // Every form takes pictures with all cameras.
  int Update(DataArray<bool> const &) override { return Update(); }
  int Update(int const &) override { return Update(); }
  // 88 without a function or simulator, the function's failure, else 0.
  int Update() override;
  // A new simulated camera in every place of the array; 0.
  int Initialize() override;

  // Camera i as a simulated camera; null when it is none (or missing).
  SimulatorCamera *GetSimulatorCamera(int const &i) const;

protected:
  SimulatorCameraGroup() = default;
  ~SimulatorCameraGroup() override;

  // The bound simulator lets go of `group` (of any group when null).
  static void ForgetGroup(SimulatorCameraGroup const *group);

  static UpdateFunction m_UpdateFunc;
  static Object *m_Simulator;
};
} // namespace kvx

#endif
