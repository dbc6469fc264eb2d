// kvx::ScreenCaptureCamera is a camera whose picture is what a display of
// the calibration engine shows: Update reads the display's pixels into the
// output container, turned by SetRotate quarter turns clockwise. All screen
// captures of the process share one display and one rotation, set before
// pictures are taken.
//
//   kvx::ScreenCaptureCamera::SetDisplay(display);
//   camera->Update();   // 0; 1 without a display; the display's failure
#ifndef kvxScreenCaptureCamera_h
#define kvxScreenCaptureCamera_h

#include "kvxCamera.h"

namespace kvx
{
class Display;

class ScreenCaptureCamera : public Camera
{
public:
  kvxTypeMacro(ScreenCaptureCamera, Camera);
  kvxNewMacro(ScreenCaptureCamera);

  // Not counted: the display outlives the cameras.
  static void SetDisplay(Display *display);
  static Display *GetDisplay();
  static void SetRotate(int const &quarterTurns);
  int kvxGetRotate() const;

  int Update() override;

  int IncreaseGain() override { return KVX_NOT_IMPLEMENTED; }
  int DecreaseGain() override { return KVX_NOT_IMPLEMENTED; }
  int GetISOSpeed() override { return -1; }
  int SetISOSpeed(int) override { return KVX_NOT_IMPLEMENTED; }
  int IncreaseISOSpeed() override { return KVX_NOT_IMPLEMENTED; }
  int DecreaseISOSpeed() override { return KVX_NOT_IMPLEMENTED; }
  void SetDesiredCameraName(char const *const) override {}
  std::wstring GetActualCameraName() override { return L"ScreenCaptureCamera"; }
  int GetColorOrder() override { return 2; }

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  ScreenCaptureCamera() = default;
  ~ScreenCaptureCamera() override = default;

private:
  kvxNoCopyMacro(ScreenCaptureCamera);
};
} // namespace kvx

#endif
