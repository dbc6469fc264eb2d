// kvx::SimulatorCamera is one camera of a kvx::SimulatorCameraGroup: its
// optical object receives the picture the simulator computes, and asking it
// for a picture asks its group, which fills every camera of the group at
// once. With "SimulatedCameraGain = 1" its gain works in steps of a third of
// a stop, from 1/8 to 8 times the light, scaling what the sensor sees before
// it clips (without it there are no gain controls); pictures come in
// 16 bits (the 8-bit rendering times 257) when the camera is asked for
// them. Pictures are saved as "tif" when "SaveCameraImages" is set.
//
//   group->Initialize();                      // makes the cameras
//   kvx::Camera *c = group->GetCamera(0);
//   if (int err = c->Update()) return err;    // 88 without a simulator
//   use(c->GetOutputImageContainer());
#ifndef kvxSimulatorCamera_h
#define kvxSimulatorCamera_h

#include "kvxCamera.h"
#include "kvxSimulatorOpticalObject.h"

namespace kvx
{
class SimulatorCameraGroup;

class SimulatorCamera : public Camera
{
  kvxTypeMacro(SimulatorCamera, Camera);
  kvxNoCopyMacro(SimulatorCamera);

public:
  int Initialize() override { return KVX_SUCCESS; }
  // One step up or down; 48 (49) at the top (bottom) step, 50 when the
  // setting leaves the simulated cameras without gain.
  int IncreaseGain() override;
  int DecreaseGain() override;
  // -9 .. 9; 0 is the light as the scene gives it.
  int GetGainStep() const { return m_GainStep; }
  static constexpr int MaxGainStep = 9;
  int GetISOSpeed() override { return -1; }
  int SetISOSpeed(int) override { return KVX_NOT_IMPLEMENTED; }
  int IncreaseISOSpeed() override { return KVX_NOT_IMPLEMENTED; }
  int DecreaseISOSpeed() override { return KVX_NOT_IMPLEMENTED; }
  void SetDesiredCameraName(char const *const) override {}
  std::wstring GetActualCameraName() override { return L"SimulatorCamera"; }
  int GetColorOrder() override { return 2; }
  // The group's Update (pictures for all its cameras); 88 without a group.
  int Update() override;

  SimulatorOpticalObject *GetOpticalObject() const { return m_OpticalObject; }
  // Not counted: the group clears it when it goes, so that a camera held
  // elsewhere does not keep its group alive (the group holds the camera).
  SimulatorCameraGroup *GetCameraGroup() const { return m_CameraGroup; }

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  friend class SimulatorCameraGroup;
  static SimulatorCamera *New() { return new (std::nothrow) SimulatorCamera; }

  SimulatorCamera();
  ~SimulatorCamera() override;

  void SetCameraGroup(SimulatorCameraGroup *group) { m_CameraGroup = group; }
  // After the simulator: the lens of the camera and of its model agree, the
  // picture goes to the output container and is saved when asked for.
  void DeliverPicture();

  SimulatorCameraGroup *m_CameraGroup = nullptr;
  SimulatorOpticalObject *m_OpticalObject = nullptr;
  int m_GainStep = 0;
};
} // namespace kvx

#endif
