// Fuzz target: what the V4L2 video capture makes of a device's description:
// the frame sizes of its pixel formats, the format read for a size, the row
// padding of frames, and the video properties over the device's controls,
// all read from the input bytes.
// Links: kvxPlatformVideoCapture
#include "kvxFuzzSupport.h"
#include "kvxVideoCaptureV4L2Map.h"

#include <linux/videodev2.h>

#include <cstring>
#include <map>
#include <vector>

namespace
{
using namespace kvx::v4l2;

// Hands out the input's bytes as numbers, zeros once it is used up.
class Bytes
{
public:
  Bytes(std::uint8_t const *data, std::size_t size) : m_Data(data), m_Size(size) {}
  uint8_t U8() { return m_At < m_Size ? m_Data[m_At++] : 0; }
  int32_t I32()
  {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
    {
      v |= uint32_t(U8()) << (8 * i);
    }
    return static_cast<int32_t>(v);
  }

private:
  std::uint8_t const *m_Data;
  std::size_t m_Size;
  std::size_t m_At = 0;
};

class FakeControls : public Controls
{
public:
  bool Query(uint32_t id, Control &control) override
  {
    auto it = m_Controls.find(id);
    if (it == m_Controls.end())
    {
      return false;
    }
    control = it->second;
    return true;
  }
  bool Get(uint32_t id, int32_t &value) override
  {
    auto it = m_Values.find(id);
    if (it == m_Values.end())
    {
      return false;
    }
    value = it->second;
    return true;
  }
  bool Set(uint32_t id, int32_t value) override
  {
    if (!m_Controls.count(id))
    {
      return false;
    }
    m_Values[id] = value;
    return true;
  }
  std::map<uint32_t, Control> m_Controls;
  std::map<uint32_t, int32_t> m_Values;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  static uint32_t const fourCCs[] = {V4L2_PIX_FMT_BGR24, V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_MJPEG,
                                     V4L2_PIX_FMT_NV12,  V4L2_PIX_FMT_GREY, V4L2_PIX_FMT_H264};
  Bytes in(data, size);
  DeviceFormats formats(in.U8() % 4);
  for (PixelFormat &f : formats)
  {
    f.FourCC = fourCCs[in.U8() % (sizeof fourCCs / sizeof fourCCs[0])];
    f.Sizes.resize(in.U8() % 6);
    for (FrameSize &s : f.Sizes)
    {
      s.Width = in.I32();
      s.Height = in.I32();
    }
  }
  for (FrameSize const &s : FrameSizes(formats))
  {
    SourceFormatFor(formats, s.Width, s.Height);
    PaddedStride(s.Width);
    // Only frames this small have their pixels here.
    if (s.Width <= 64 && s.Height <= 64)
    {
      std::vector<uint8_t> const pixels(size_t(s.Width) * s.Height * 3, 0x5A);
      BottomUpPadded(pixels.data(), s.Width, s.Height);
    }
  }
  int32_t const width = in.I32();
  PaddedStride(width);
  IsFrameSizeUsable(width, in.I32());
  FourCCText(static_cast<uint32_t>(in.I32()));

  FakeControls controls;
  for (int p = 0; p < NumberOfProperties; ++p)
  {
    uint8_t const has = in.U8();
    for (uint32_t id : {ControlOf(p), AutoControlOf(p)})
    {
      if (id != 0 && (has & (id == ControlOf(p) ? 1 : 2)))
      {
        Control c;
        c.Minimum = in.I32();
        c.Maximum = in.I32();
        c.Step = in.I32();
        c.Default = in.I32();
        c.Menu = (has & 4) != 0;
        c.MenuValues.resize(in.U8() % 4);
        for (int32_t &v : c.MenuValues)
        {
          v = in.U8() % 4 == 0 ? V4L2_COLORFX_BW : in.I32();
        }
        controls.m_Controls[id] = c;
        controls.m_Values[id] = in.I32();
      }
    }
  }
  for (int p = -1; p <= NumberOfProperties; ++p)
  {
    long value = 0, flags = 0, minimum = 0, maximum = 0, step = 0, defaultValue = 0;
    GetProperty(controls, p, value, flags);
    GetPropertyRange(controls, p, minimum, maximum, step, defaultValue, flags);
    SetProperty(controls, p, static_cast<long>(in.I32()) * 4096, in.U8() % 4);
    PropertyName(p);
  }
  return 0;
}
