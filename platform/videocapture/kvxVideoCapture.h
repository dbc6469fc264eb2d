// Stands in for DirectShow video capture: the video input devices with their
// friendly names, their RGB24 capabilities, the format of the capture output,
// the ten video-processing-amplifier properties, and streaming into a sample
// grabber's frame callback on a streaming thread of the capture system.
//
// Frames reach the callback as DirectShow's RGB24 delivers them: three bytes a
// pixel in blue, green, red order, the bottom row first, each row padded to a
// multiple of 4 bytes.
//
// One implementation serves the process (GetCaptureSystem): the one the
// setting "VideoCapture" names (kvxVideoCaptureChoice.h, V4L2 by default; the
// fake frame source of kvxFakeVideoCapture.h with "fake"); tests install their
// own with SetCaptureSystem. Both functions live in the library
// kvxPlatformVideoCaptureChoice, which links the V4L2 system.
#ifndef kvxVideoCapture_h
#define kvxVideoCapture_h

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kvx
{
namespace videocapture
{
// Results as the capture calls give them: 0 success, negative failure.
using Result = int32_t;
constexpr Result Ok = 0;
constexpr Result Fail = static_cast<int32_t>(0x80004005);
constexpr Result BadPointer = static_cast<int32_t>(0x80004003);
constexpr Result OutOfMemory = static_cast<int32_t>(0x8007000E);
constexpr Result NotSupported = static_cast<int32_t>(0x80004001);

enum class FormatType
{
  VideoInfo,
  Other
};

enum class Subtype
{
  RGB24,
  YUY2,
  MJPG,
  Other
};

// One stream capability of a capture output.
struct Capability
{
  FormatType Format = FormatType::VideoInfo;
  Subtype Type = Subtype::RGB24;
  int MaxWidth = 0;
  int MaxHeight = 0;
};

// The ten properties of the video-processing amplifier, in this order.
constexpr int NumberOfVideoProperties = 10;
// Property flags.
constexpr long FlagAuto = 1;
constexpr long FlagManual = 2;

struct DeviceDescription
{
  std::string FriendlyName;
};

// The sample grabber's callback: frames arrive on the streaming thread.
class FrameCallback
{
public:
  virtual ~FrameCallback() = default;
  virtual Result SampleCB(double sampleTime, void *sample) = 0;
  virtual Result BufferCB(double sampleTime, uint8_t *buffer, long length) = 0;
};

// One opened capture device.
class Device
{
public:
  virtual ~Device() = default;

  std::string const &GetFriendlyName() const { return m_FriendlyName; }

  // False when the device has no video-processing amplifier.
  virtual bool HasVideoProperties() = 0;
  virtual Result GetVideoProperty(int property, long &value, long &flags) = 0;
  virtual Result GetVideoPropertyRange(int property, long &minimum, long &maximum, long &step,
                                       long &defaultValue, long &flags) = 0;
  virtual Result SetVideoProperty(int property, long value, long flags) = 0;

  // Connects the capture output through an RGB24 sample grabber.
  virtual Result Render() = 0;
  virtual Result GetCapabilities(std::vector<Capability> &capabilities) = 0;
  // Asks for a capability's media type with this size and image size.
  virtual Result SetFormat(Capability const &capability, int width, int height, long imageSize) = 0;
  // The size of the frames the grabber receives (after Render).
  virtual Result GetConnectedFormat(int &width, int &height) = 0;
  // Starts streaming into `callback` (not owned), which must outlive Stop.
  virtual Result Run(FrameCallback *callback) = 0;
  // Stops streaming; when it returns no callback runs any more.
  virtual Result Stop() = 0;

protected:
  std::string m_FriendlyName;
};

class CaptureSystem
{
public:
  virtual ~CaptureSystem() = default;
  // The video input devices, in the system's order.
  virtual std::vector<DeviceDescription> ListDevices() = 0;
  // Opens device `index` of the list; null when it cannot be opened.
  virtual std::unique_ptr<Device> OpenDevice(int index) = 0;
};

// The installed system, else the default the setting chooses.
CaptureSystem &GetCaptureSystem();
// Installs `system` (not owned); null returns to the default.
void SetCaptureSystem(CaptureSystem *system);
} // namespace videocapture
} // namespace kvx

#endif
