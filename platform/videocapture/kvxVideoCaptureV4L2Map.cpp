#include "kvxVideoCaptureV4L2Map.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace kvx
{
namespace v4l2
{
namespace
{
// Least conversion first: the camera's own blue-green-red, other raw
// layouts, then compressed pictures.
uint32_t const Preference[] = {V4L2_PIX_FMT_BGR24,  V4L2_PIX_FMT_RGB24,  V4L2_PIX_FMT_YUYV,
                               V4L2_PIX_FMT_YVYU,   V4L2_PIX_FMT_UYVY,   V4L2_PIX_FMT_NV12,
                               V4L2_PIX_FMT_NV21,   V4L2_PIX_FMT_YUV420, V4L2_PIX_FMT_YVU420,
                               V4L2_PIX_FMT_RGB565, V4L2_PIX_FMT_GREY,   V4L2_PIX_FMT_MJPEG,
                               V4L2_PIX_FMT_JPEG};

bool Offers(PixelFormat const &f, int width, int height)
{
  for (FrameSize const &s : f.Sizes)
  {
    if (s.Width == width && s.Height == height)
    {
      return true;
    }
  }
  return false;
}
} // namespace

bool IsConvertible(uint32_t fourCC)
{
  return std::find(std::begin(Preference), std::end(Preference), fourCC) != std::end(Preference);
}

std::vector<FrameSize> FrameSizes(DeviceFormats const &formats)
{
  std::vector<FrameSize> out;
  for (PixelFormat const &f : formats)
  {
    if (!IsConvertible(f.FourCC))
    {
      continue;
    }
    for (FrameSize const &s : f.Sizes)
    {
      bool seen = false;
      for (FrameSize const &o : out)
      {
        seen = seen || (o.Width == s.Width && o.Height == s.Height);
      }
      if (!seen && IsFrameSizeUsable(s.Width, s.Height))
      {
        out.push_back(s);
      }
    }
  }
  return out;
}

uint32_t SourceFormatFor(DeviceFormats const &formats, int width, int height)
{
  for (uint32_t wanted : Preference)
  {
    for (PixelFormat const &f : formats)
    {
      if (f.FourCC == wanted && Offers(f, width, height))
      {
        return wanted;
      }
    }
  }
  return 0;
}

uint32_t ControlOf(int property)
{
  switch (property)
  {
  case Brightness:
    return V4L2_CID_BRIGHTNESS;
  case Contrast:
    return V4L2_CID_CONTRAST;
  case Hue:
    return V4L2_CID_HUE;
  case Saturation:
    return V4L2_CID_SATURATION;
  case Sharpness:
    return V4L2_CID_SHARPNESS;
  case Gamma:
    return V4L2_CID_GAMMA;
  case ColorEnable:
    return V4L2_CID_COLORFX;
  case WhiteBalance:
    return V4L2_CID_WHITE_BALANCE_TEMPERATURE;
  case BacklightCompensation:
    return V4L2_CID_BACKLIGHT_COMPENSATION;
  case Gain:
    return V4L2_CID_GAIN;
  default:
    return 0;
  }
}

uint32_t AutoControlOf(int property)
{
  switch (property)
  {
  case Brightness:
    return V4L2_CID_AUTOBRIGHTNESS;
  case Hue:
    return V4L2_CID_HUE_AUTO;
  case WhiteBalance:
    return V4L2_CID_AUTO_WHITE_BALANCE;
  case Gain:
    return V4L2_CID_AUTOGAIN;
  default:
    return 0;
  }
}

char const *PropertyName(int property)
{
  static char const *const names[] = {"brightness", "contrast",      "hue",
                                      "saturation", "sharpness",     "gamma",
                                      "colour",     "white balance", "backlight compensation",
                                      "gain"};
  return property >= 0 && property < NumberOfProperties ? names[property] : "property";
}

namespace
{
// Colour enable is the colour effect "none" (colour) against "black and
// white"; a device whose effects lack either has no such property.
bool HasColorSwitch(Control const &c)
{
  auto has = [&c](int32_t v)
  { return std::find(c.MenuValues.begin(), c.MenuValues.end(), v) != c.MenuValues.end(); };
  return c.Menu && has(V4L2_COLORFX_NONE) && has(V4L2_COLORFX_BW);
}

bool IsAuto(Controls &controls, int property)
{
  uint32_t const a = AutoControlOf(property);
  Control c;
  int32_t v = 0;
  return a != 0 && controls.Query(a, c) && controls.Get(a, v) && v != 0;
}

bool HasAuto(Controls &controls, int property)
{
  uint32_t const a = AutoControlOf(property);
  Control c;
  return a != 0 && controls.Query(a, c);
}
} // namespace

bool GetProperty(Controls &controls, int property, long &value, long &flags)
{
  uint32_t const id = ControlOf(property);
  Control c;
  int32_t v = 0;
  if (id == 0 || !controls.Query(id, c) || !controls.Get(id, v))
  {
    return false;
  }
  if (property == ColorEnable)
  {
    if (!HasColorSwitch(c))
    {
      return false;
    }
    v = v == V4L2_COLORFX_BW ? 0 : 1;
  }
  value = v;
  flags = IsAuto(controls, property) ? FlagAuto : FlagManual;
  return true;
}

bool GetPropertyRange(Controls &controls, int property, long &minimum, long &maximum, long &step,
                      long &defaultValue, long &flags)
{
  uint32_t const id = ControlOf(property);
  Control c;
  if (id == 0 || !controls.Query(id, c))
  {
    return false;
  }
  if (property == ColorEnable)
  {
    if (!HasColorSwitch(c))
    {
      return false;
    }
    minimum = 0;
    maximum = 1;
    step = 1;
    defaultValue = c.Default == V4L2_COLORFX_BW ? 0 : 1;
  }
  else
  {
    minimum = c.Minimum;
    maximum = c.Maximum;
    step = c.Step > 0 ? c.Step : 1;
    defaultValue = c.Default;
  }
  flags = HasAuto(controls, property) ? (FlagAuto | FlagManual) : FlagManual;
  return true;
}

bool SetProperty(Controls &controls, int property, long value, long flags)
{
  uint32_t const id = ControlOf(property);
  Control c;
  if (id == 0 || !controls.Query(id, c))
  {
    return false;
  }
  uint32_t const autoId = AutoControlOf(property);
  if (flags & FlagAuto)
  {
    return HasAuto(controls, property) ? controls.Set(autoId, 1) : true;
  }
  // A value given while the device chooses it itself would be ignored, or
  // refused: automatic goes off first.
  if (HasAuto(controls, property) && !controls.Set(autoId, 0))
  {
    return false;
  }
  int32_t v = static_cast<int32_t>(std::clamp<long>(value, c.Minimum, c.Maximum));
  if (property == ColorEnable)
  {
    if (!HasColorSwitch(c))
    {
      return false;
    }
    v = value == 0 ? V4L2_COLORFX_BW : V4L2_COLORFX_NONE;
  }
  return controls.Set(id, v);
}

int PaddedStride(int width)
{
  int64_t const stride = (int64_t(width) * 3 + 3) & ~int64_t(3);
  return width < 0 || stride > std::numeric_limits<int>::max() ? -1 : static_cast<int>(stride);
}

bool IsFrameSizeUsable(int width, int height)
{
  int const stride = PaddedStride(width);
  return width > 0 && height > 0 && stride > 0 &&
         int64_t(stride) * height <= std::numeric_limits<int>::max();
}

std::vector<uint8_t> BottomUpPadded(uint8_t const *topDown, int width, int height)
{
  if (!IsFrameSizeUsable(width, height) || !topDown)
  {
    return {};
  }
  size_t const row = static_cast<size_t>(width) * 3;
  size_t const stride = static_cast<size_t>(PaddedStride(width));
  std::vector<uint8_t> out(stride * static_cast<size_t>(height), 0);
  for (int y = 0; y < height; ++y)
  {
    std::memcpy(&out[stride * static_cast<size_t>(height - 1 - y)],
                topDown + row * static_cast<size_t>(y), row);
  }
  return out;
}

std::string FourCCText(uint32_t fourCC)
{
  std::string s;
  for (int i = 0; i < 4; ++i)
  {
    char const c = static_cast<char>((fourCC >> (8 * i)) & 0xFF);
    s.push_back(c >= 0x20 && c < 0x7F ? c : '?');
  }
  return s;
}
} // namespace v4l2
} // namespace kvx
