// kvx::NullCamera stands for no camera at all: Update answers KVX_NULL_CAMERA
// ("Unable to find a usable camera.") and the exposure steps are not
// implemented.
#ifndef kvxNullCamera_h
#define kvxNullCamera_h

#include "kvxCamera.h"

namespace kvx
{
class NullCamera : public Camera
{
public:
  kvxTypeMacro(NullCamera, Camera);
  kvxNewMacro(NullCamera);

  int IncreaseGain() override { return KVX_NOT_IMPLEMENTED; }
  int DecreaseGain() override { return KVX_NOT_IMPLEMENTED; }
  int GetISOSpeed() override { return -1; }
  int SetISOSpeed(int) override { return KVX_NOT_IMPLEMENTED; }
  int IncreaseISOSpeed() override { return KVX_NOT_IMPLEMENTED; }
  int DecreaseISOSpeed() override { return KVX_NOT_IMPLEMENTED; }
  void SetDesiredCameraName(char const *const) override {}
  std::wstring GetActualCameraName() override { return L"No Camera"; }
  int Update() override { return KVX_NULL_CAMERA; }
  int GetColorOrder() override { return 2; }

protected:
  NullCamera() { m_IsNullHardware = true; }
  ~NullCamera() override = default;

private:
  kvxNoCopyMacro(NullCamera);
};
} // namespace kvx

#endif
