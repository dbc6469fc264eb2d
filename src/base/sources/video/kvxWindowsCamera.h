// kvx::WindowsCamera takes pictures with a video capture device (web
// cameras, capture cards) found by a part of its name. Every Update builds a
// capture graph, waits (at most 15 s) for the next frame, copies it into the
// output container (top row first, blue, green, red) and tears the graph
// down, so the device is open only while a picture is taken. It also exposes
// the device's ten video properties (brightness to gain) with their ranges.
//
//   camera->SetDesiredCameraName("USB");      // "" takes the first device
//   camera->TryToFindCamera();                 // 1 when there is none
//   if (int err = camera->Update()) return err;   // 2: no graph, 183: no frame
#ifndef kvxWindowsCamera_h
#define kvxWindowsCamera_h

#include "kvxCamera.h"
#include "kvxDirectShowGraph.h"
#include "kvxStack.h"

#include <atomic>

namespace kvx
{
class WindowsCamera : public Camera
{
public:
  kvxTypeMacro(WindowsCamera, Camera);
  kvxNewMacro(WindowsCamera);

  static constexpr int m_NumVideoProps = 10;
  static constexpr int DesiredNameSize = 515;
  // The frame poll and how long a frame may take.
  static constexpr int64_t FramePoll = 5;
  static constexpr int64_t FrameLimit = 15000;

  void SetDesiredCameraName(char const *const name) override;
  char const *GetDesiredCameraName() const { return m_DesiredCameraName; }
  void SetDesiredNumx(int const &w) { m_DesiredNumx = w; }
  int GetDesiredNumx() const { return m_DesiredNumx; }
  void SetDesiredNumy(int const &h) { m_DesiredNumy = h; }
  int GetDesiredNumy() const { return m_DesiredNumy; }
  void ClassInitialize() {}

  int TryToFindCamera();
  std::wstring GetActualCameraName() override;
  int Update() override;

  bool DoesCameraSupportAnyVideoProperties() override { return true; }
  bool DoesCameraSupportVideoProperty(KVXVideoProp p) override;
  // Keeps the value in the camera's table (KVX_INVALID_PARAMETERS outside 0-9).
  int SetProperty(KVXVideoProp p, long const &value) override;
  long GetVideoPropertyValue(KVXVideoProp p) override;
  long GetVideoPropertyMin(KVXVideoProp p) override;
  long GetVideoPropertyMax(KVXVideoProp p) override;
  long GetVideoPropertyStep(KVXVideoProp p) override;

  int GetColorOrder() override { return 2; }
  int IncreaseGain() override { return KVX_NOT_IMPLEMENTED; }
  int DecreaseGain() override { return KVX_NOT_IMPLEMENTED; }
  int IncreaseISOSpeed() override { return KVX_NOT_IMPLEMENTED; }
  int DecreaseISOSpeed() override { return KVX_NOT_IMPLEMENTED; }
  int SetISOSpeed(int) override { return KVX_NOT_IMPLEMENTED; }
  int GetISOSpeed() override { return -1; }

  // The frame callback's function: the frame of `camera` has arrived.
  static void ImageCallbackFunction(void *camera);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  WindowsCamera();
  ~WindowsCamera() override = default;

  // Each thread that uses the camera is noted once (COM needs nothing here).
  int CallCoinit();
  directshow::VideoPropertyEntry const *Entry(KVXVideoProp p) const;
  // Copies a bottom-up frame into the output container.
  int CopyFrame(directshow::WindowsStillGrabberCallback const &callback);

  Stack<uint32_t> m_ThreadsWithCOM{1};
  std::atomic<bool> m_ImageArrived{false};
  char m_DesiredCameraName[DesiredNameSize];
  int m_DesiredNumx = -1;
  int m_DesiredNumy = -1;
  directshow::VideoPropertyEntry m_VideoProperties[m_NumVideoProps];

private:
  kvxNoCopyMacro(WindowsCamera);
};
} // namespace kvx

#endif
