// Video capture from V4L2 devices (web cameras, capture cards): the devices
// with their names, the frame sizes they offer, the format to read, their
// video properties as V4L2 controls (kvxVideoCaptureV4L2Map.h), and
// streaming through memory-mapped buffers on a thread of its own. Every frame
// is converted to blue-green-red by libv4lconvert and handed over as the
// video camera expects frames: the bottom row first, rows padded to 4 bytes.
//
//   auto devices = kvx::v4l2::ListDevices();          // "/dev/video0", "HD Webcam"
//   auto device = kvx::v4l2::Device::Open(devices[0].Path);
//   device->SetFormat(1280, 720);
//   device->Start([](double time, uint8_t *frame, long length) { ... });
//   ...
//   device->Stop();                                    // no frame arrives after it
//
// Failures users meet (no permission, a device held by another program, a
// size the device refuses) are logged with what to do and answer Fail.
#ifndef kvxVideoCaptureV4L2_h
#define kvxVideoCaptureV4L2_h

#include "kvxVideoCaptureV4L2Map.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct v4lconvert_data;

namespace kvx
{
namespace v4l2
{
// Results as the capture calls give them: 0 success, negative failure.
using Result = int32_t;
constexpr Result Ok = 0;
constexpr Result Fail = static_cast<int32_t>(0x80004005);
constexpr Result NotSupported = static_cast<int32_t>(0x80004001);

struct DeviceEntry
{
  std::string Path; // "/dev/video0"
  std::string Name; // the device's own name
};

// The capture devices under `folder` in number order. Devices this user may
// not open are logged once with the advice to join the group "video".
std::vector<DeviceEntry> ListDevices(std::string const &folder = "/dev");

// Called on the streaming thread with one converted frame.
using FrameSink = std::function<void(double sampleTime, uint8_t *frame, long length)>;

class Device
{
public:
  // Null (after a log line) when the device cannot be opened for capture.
  static std::unique_ptr<Device> Open(std::string const &path);
  ~Device();
  Device(Device const &) = delete;
  Device &operator=(Device const &) = delete;

  std::string const &GetName() const { return m_Name; }
  DeviceFormats const &GetFormats() const { return m_Formats; }
  std::vector<FrameSize> GetFrameSizes() const { return FrameSizes(m_Formats); }
  // The device's controls (valid while the device is open).
  Controls &GetControls();
  bool HasVideoProperties();

  // Reads frames of this size from now on.
  Result SetFormat(int width, int height);
  Result GetFormat(int &width, int &height) const;
  Result Start(FrameSink sink);
  // When it returns the sink is called no more.
  Result Stop();

private:
  Device() = default;
  void Stream();
  Result ReadFormats();

  struct Buffer
  {
    void *Start = nullptr;
    size_t Length = 0;
  };
  class DeviceControls;

  std::string m_Path;
  std::string m_Name;
  int m_Fd = -1;
  DeviceFormats m_Formats;
  std::unique_ptr<DeviceControls> m_Controls;
  v4lconvert_data *m_Convert = nullptr;
  uint32_t m_SourceFormat = 0;
  int m_Width = 0;
  int m_Height = 0;
  std::vector<Buffer> m_Buffers;
  std::thread m_Thread;
  std::atomic<bool> m_Stop{false};
  FrameSink m_Sink;
};
} // namespace v4l2
} // namespace kvx

#endif
