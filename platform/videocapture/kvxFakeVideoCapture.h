// A fake frame source for the video-capture stand-in: devices whose names,
// capabilities, current format, video properties and frames a test sets.
// Once a device runs, a streaming thread hands it a frame every frame
// interval (on kvx::Clock) until it stops.
//
//   kvx::videocapture::FakeCaptureSystem fake;
//   auto &cam = fake.AddDevice("USB Video Camera");
//   cam.Capabilities = {{...RGB24, 640, 480}, {...RGB24, 1280, 720}};
//   cam.Picture = [](int w, int h) { ... top-down BGR bytes ... };
//   cam.DeliverFrames = false;            // a device that never sends a frame
//   kvx::videocapture::SetCaptureSystem(&fake);
#ifndef kvxFakeVideoCapture_h
#define kvxFakeVideoCapture_h

#include "kvxVideoCapture.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace kvx
{
namespace videocapture
{
struct FakeProperty
{
  bool Supported = false;
  long Value = 0;
  long Flags = FlagManual;
  long Minimum = 0;
  long Maximum = 255;
  long Step = 1;
  long Default = 128;
};

struct FakeDeviceSetup
{
  std::string FriendlyName;
  bool Opens = true;
  bool HasVideoProperties = true;
  FakeProperty Properties[NumberOfVideoProperties];
  std::vector<Capability> Capabilities;
  // The format the device streams until SetFormat changes it.
  int Width = 640;
  int Height = 480;
  Result RenderResult = Ok;
  Result SetFormatResult = Ok;
  Result RunResult = Ok;
  bool DeliverFrames = true;
  int64_t FrameInterval = 33;
  // The picture of a frame: width x height x 3 bytes, top row first, blue,
  // green, red. Empty: a grey ramp.
  std::function<std::string(int width, int height)> Picture;
  // Bytes of a frame as delivered (rows bottom first, padded to 4 bytes);
  // set to hand over a malformed frame instead.
  std::function<std::string(int width, int height)> RawFrame;
};

class FakeCaptureSystem : public CaptureSystem
{
public:
  FakeCaptureSystem() = default;
  ~FakeCaptureSystem() override = default;

  // The setup stays editable until the device is opened.
  FakeDeviceSetup &AddDevice(std::string const &friendlyName);
  FakeDeviceSetup &GetDevice(int index) { return *m_Devices[static_cast<size_t>(index)]; }

  // What the last opened device was asked: the format set (with its image
  // size) and the properties set, as (property, value, flags).
  struct Log
  {
    std::vector<std::pair<int, int>> FormatsSet;
    std::vector<long> ImageSizes;
    std::vector<std::vector<long>> PropertiesSet;
    int Runs = 0;
    int Stops = 0;
    int FramesDelivered = 0;
  };
  Log GetLog() const;

  // The DIB layout of a top-down BGR picture: rows reversed and padded.
  static std::string ToBottomUpPadded(std::string const &topDown, int width, int height);

  std::vector<DeviceDescription> ListDevices() override;
  std::unique_ptr<Device> OpenDevice(int index) override;

  // For the fake devices.
  void Record(std::function<void(Log &)> change);

private:
  std::vector<std::unique_ptr<FakeDeviceSetup>> m_Devices;
  mutable std::mutex m_Mutex;
  Log m_Log;
};
} // namespace videocapture
} // namespace kvx

#endif
