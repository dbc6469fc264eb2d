// What the V4L2 video capture makes of a device's own description: the frame
// sizes it offers as capture capabilities, the pixel format that gives a
// size, the ten video properties of the video camera as V4L2 controls, and
// the row order of the frames handed to the camera.
//
// Every frame is converted to blue-green-red by libv4lconvert, so each size
// the device has in any format it can convert is offered; the format read
// for a size is the one needing the least conversion.
//
//   kvx::v4l2::DeviceFormats formats = ...;           // from the device or a test
//   auto sizes = kvx::v4l2::FrameSizes(formats);      // in the device's order
//   uint32_t pixel = kvx::v4l2::SourceFormatFor(formats, 1280, 720);
//
// Properties are read and set through a small control interface, so that
// tests give a fake device's controls.
#ifndef kvxVideoCaptureV4L2Map_h
#define kvxVideoCaptureV4L2Map_h

#include <cstdint>
#include <string>
#include <vector>

namespace kvx
{
namespace v4l2
{
struct FrameSize
{
  int Width = 0;
  int Height = 0;
};

// One pixel format of a device with the frame sizes it offers (for stepwise
// sizes, the largest).
struct PixelFormat
{
  uint32_t FourCC = 0;
  std::vector<FrameSize> Sizes;
};
using DeviceFormats = std::vector<PixelFormat>;

// True for the formats libv4lconvert turns into blue-green-red.
bool IsConvertible(uint32_t fourCC);
// The distinct sizes of all convertible formats, first seen first.
std::vector<FrameSize> FrameSizes(DeviceFormats const &formats);
// The format to read for a size: the first convertible format in the order
// of least conversion that offers it; 0 when none does.
uint32_t SourceFormatFor(DeviceFormats const &formats, int width, int height);

// The video properties, numbered as the video camera numbers them.
enum VideoProperty
{
  Brightness = 0,
  Contrast,
  Hue,
  Saturation,
  Sharpness,
  Gamma,
  ColorEnable,
  WhiteBalance,
  BacklightCompensation,
  Gain,
  NumberOfProperties
};

// A V4L2 control as the device reports it.
struct Control
{
  int32_t Minimum = 0;
  int32_t Maximum = 0;
  int32_t Step = 1;
  int32_t Default = 0;
  bool Menu = false;
  std::vector<int32_t> MenuValues; // the values a menu control offers
};

class Controls
{
public:
  virtual ~Controls() = default;
  // False when the device has no such control.
  virtual bool Query(uint32_t id, Control &control) = 0;
  virtual bool Get(uint32_t id, int32_t &value) = 0;
  virtual bool Set(uint32_t id, int32_t value) = 0;
};

// The control of a property, and the control that switches it to automatic
// (0 when it has none).
uint32_t ControlOf(int property);
uint32_t AutoControlOf(int property);
char const *PropertyName(int property);

// Flags as the video camera uses them.
constexpr long FlagAuto = 1;
constexpr long FlagManual = 2;

// The property's value and whether it is automatic now; false when the
// device lacks the property. Colour enable reads 1 for colour, 0 for black
// and white.
bool GetProperty(Controls &controls, int property, long &value, long &flags);
bool GetPropertyRange(Controls &controls, int property, long &minimum, long &maximum, long &step,
                      long &defaultValue, long &flags);
// Manual sets the value after switching the automatic control off; automatic
// switches it on (a property without one stays as it is).
bool SetProperty(Controls &controls, int property, long value, long flags);

// A blue-green-red frame of top-down packed rows as the video camera
// expects frames: the bottom row first, each row padded to 4 bytes. Empty
// for a size that is not usable.
std::vector<uint8_t> BottomUpPadded(uint8_t const *topDown, int width, int height);
// The bytes of a padded row of `width` pixels; -1 for a negative width or one
// whose row int cannot count (above 715,827,881 pixels).
int PaddedStride(int width);
// True when a frame of that size can be handed on: positive sides and a
// padded frame of at most 2^31 - 1 bytes.
bool IsFrameSizeUsable(int width, int height);

std::string FourCCText(uint32_t fourCC);
} // namespace v4l2
} // namespace kvx

#endif
