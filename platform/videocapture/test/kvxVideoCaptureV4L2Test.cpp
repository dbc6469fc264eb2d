#include "kvxVideoCaptureV4L2.h"

#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <linux/videodev2.h>

#include <map>

using namespace kvx::v4l2;

namespace
{
Control Range(int32_t minimum, int32_t maximum, int32_t step, int32_t def)
{
  Control c;
  c.Minimum = minimum;
  c.Maximum = maximum;
  c.Step = step;
  c.Default = def;
  return c;
}

// A fake device's controls: a web camera with automatic white balance and
// gain, and colour effects.
class FakeControls : public Controls
{
public:
  FakeControls()
  {
    Add(V4L2_CID_BRIGHTNESS, Range(-64, 64, 1, 0), 10);
    Add(V4L2_CID_CONTRAST, Range(0, 100, 1, 50), 50);
    Add(V4L2_CID_WHITE_BALANCE_TEMPERATURE, Range(2800, 6500, 10, 4600), 4600);
    Add(V4L2_CID_AUTO_WHITE_BALANCE, Range(0, 1, 1, 1), 1);
    Add(V4L2_CID_GAIN, Range(0, 255, 1, 0), 32);
    Add(V4L2_CID_AUTOGAIN, Range(0, 1, 1, 1), 1);
    Control effects = Range(0, 15, 1, 0);
    effects.Menu = true;
    effects.MenuValues = {V4L2_COLORFX_NONE, V4L2_COLORFX_BW, V4L2_COLORFX_SEPIA};
    Add(V4L2_CID_COLORFX, effects, V4L2_COLORFX_NONE);
  }
  void Add(uint32_t id, Control c, int32_t value)
  {
    m_Controls[id] = c;
    m_Values[id] = value;
  }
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
    // A value set while its automatic control is on is refused, as drivers do.
    if ((id == V4L2_CID_GAIN && m_Values[V4L2_CID_AUTOGAIN]) ||
        (id == V4L2_CID_WHITE_BALANCE_TEMPERATURE && m_Values[V4L2_CID_AUTO_WHITE_BALANCE]))
    {
      return false;
    }
    m_Values[id] = value;
    m_Order.push_back(id);
    return true;
  }
  std::map<uint32_t, Control> m_Controls;
  std::map<uint32_t, int32_t> m_Values;
  std::vector<uint32_t> m_Order;
};

// A web camera: motion JPEG at every size, uncompressed only at the small ones.
DeviceFormats const Webcam = {
    {V4L2_PIX_FMT_MJPEG, {{640, 480}, {1280, 720}, {1280, 960}, {1920, 1080}}},
    {V4L2_PIX_FMT_YUYV, {{640, 480}, {1280, 720}}},
    {v4l2_fourcc('H', '2', '6', '4'), {{3840, 2160}}}};
} // namespace

TEST(V4L2Formats, SizesOfAllConvertibleFormatsInTheDevicesOrder)
{
  std::vector<FrameSize> const sizes = FrameSizes(Webcam);
  ASSERT_EQ(sizes.size(), 4u); // the H.264-only size cannot be converted
  EXPECT_EQ(sizes[0].Width, 640);
  EXPECT_EQ(sizes[1].Width, 1280);
  EXPECT_EQ(sizes[1].Height, 720);
  EXPECT_EQ(sizes[2].Height, 960);
  EXPECT_EQ(sizes[3].Width, 1920);
  EXPECT_TRUE(FrameSizes({}).empty());
}

TEST(V4L2Formats, TheLeastConvertedFormatIsRead)
{
  EXPECT_EQ(SourceFormatFor(Webcam, 1280, 720), static_cast<uint32_t>(V4L2_PIX_FMT_YUYV));
  EXPECT_EQ(SourceFormatFor(Webcam, 1920, 1080), static_cast<uint32_t>(V4L2_PIX_FMT_MJPEG));
  EXPECT_EQ(SourceFormatFor(Webcam, 3840, 2160), 0u);
  EXPECT_EQ(SourceFormatFor(Webcam, 800, 600), 0u);
  EXPECT_EQ(SourceFormatFor({{V4L2_PIX_FMT_BGR24, {{320, 240}}}, {V4L2_PIX_FMT_YUYV, {{320, 240}}}},
                            320, 240),
            static_cast<uint32_t>(V4L2_PIX_FMT_BGR24));
  EXPECT_EQ(FourCCText(V4L2_PIX_FMT_MJPEG), "MJPG");
}

TEST(V4L2Properties, EachPropertyHasItsControl)
{
  uint32_t const expected[NumberOfProperties] = {V4L2_CID_BRIGHTNESS,
                                                 V4L2_CID_CONTRAST,
                                                 V4L2_CID_HUE,
                                                 V4L2_CID_SATURATION,
                                                 V4L2_CID_SHARPNESS,
                                                 V4L2_CID_GAMMA,
                                                 V4L2_CID_COLORFX,
                                                 V4L2_CID_WHITE_BALANCE_TEMPERATURE,
                                                 V4L2_CID_BACKLIGHT_COMPENSATION,
                                                 V4L2_CID_GAIN};
  for (int p = 0; p < NumberOfProperties; ++p)
  {
    EXPECT_EQ(ControlOf(p), expected[p]) << PropertyName(p);
  }
  EXPECT_EQ(ControlOf(10), 0u);
  EXPECT_EQ(AutoControlOf(Gain), static_cast<uint32_t>(V4L2_CID_AUTOGAIN));
  EXPECT_EQ(AutoControlOf(Contrast), 0u);
}

TEST(V4L2Properties, ValuesRangesAndAutomaticFlags)
{
  FakeControls c;
  long value = 0, flags = 0, minimum = 0, maximum = 0, step = 0, def = 0;
  ASSERT_TRUE(GetProperty(c, Brightness, value, flags));
  EXPECT_EQ(value, 10);
  EXPECT_EQ(flags, FlagManual);
  ASSERT_TRUE(GetProperty(c, Gain, value, flags));
  EXPECT_EQ(value, 32);
  EXPECT_EQ(flags, FlagAuto);
  ASSERT_TRUE(GetPropertyRange(c, WhiteBalance, minimum, maximum, step, def, flags));
  EXPECT_EQ(minimum, 2800);
  EXPECT_EQ(maximum, 6500);
  EXPECT_EQ(step, 10);
  EXPECT_EQ(def, 4600);
  EXPECT_EQ(flags, FlagAuto | FlagManual);
  // Properties the device lacks are unsupported.
  EXPECT_FALSE(GetProperty(c, Hue, value, flags));
  EXPECT_FALSE(GetPropertyRange(c, Sharpness, minimum, maximum, step, def, flags));
  EXPECT_FALSE(SetProperty(c, Gamma, 1, FlagManual));
  EXPECT_FALSE(GetProperty(c, 42, value, flags));
}

TEST(V4L2Properties, ManualSwitchesAutomaticOffFirst)
{
  FakeControls c;
  // As the video camera does: a property the device runs automatically is
  // set to manual at its current value.
  long value = 0, flags = 0;
  ASSERT_TRUE(GetProperty(c, Gain, value, flags));
  ASSERT_EQ(flags, FlagAuto);
  ASSERT_TRUE(SetProperty(c, Gain, value, FlagManual));
  ASSERT_EQ(c.m_Order.size(), 2u);
  EXPECT_EQ(c.m_Order[0], static_cast<uint32_t>(V4L2_CID_AUTOGAIN));
  EXPECT_EQ(c.m_Order[1], static_cast<uint32_t>(V4L2_CID_GAIN));
  ASSERT_TRUE(GetProperty(c, Gain, value, flags));
  EXPECT_EQ(flags, FlagManual);
  EXPECT_EQ(value, 32);
  // Values beyond the range are held to it.
  ASSERT_TRUE(SetProperty(c, WhiteBalance, 9000, FlagManual));
  EXPECT_EQ(c.m_Values[V4L2_CID_WHITE_BALANCE_TEMPERATURE], 6500);
  // Back to automatic.
  ASSERT_TRUE(SetProperty(c, Gain, 0, FlagAuto));
  EXPECT_EQ(c.m_Values[V4L2_CID_AUTOGAIN], 1);
}

TEST(V4L2Properties, ColourEnableIsTheBlackAndWhiteEffect)
{
  FakeControls c;
  long value = 0, flags = 0, minimum = 0, maximum = 0, step = 0, def = 0;
  ASSERT_TRUE(GetProperty(c, ColorEnable, value, flags));
  EXPECT_EQ(value, 1);
  ASSERT_TRUE(GetPropertyRange(c, ColorEnable, minimum, maximum, step, def, flags));
  EXPECT_EQ(minimum, 0);
  EXPECT_EQ(maximum, 1);
  ASSERT_TRUE(SetProperty(c, ColorEnable, 0, FlagManual));
  EXPECT_EQ(c.m_Values[V4L2_CID_COLORFX], V4L2_COLORFX_BW);
  ASSERT_TRUE(GetProperty(c, ColorEnable, value, flags));
  EXPECT_EQ(value, 0);
  // Effects without black and white: no colour switch.
  c.m_Controls[V4L2_CID_COLORFX].MenuValues = {V4L2_COLORFX_NONE, V4L2_COLORFX_SEPIA};
  EXPECT_FALSE(GetProperty(c, ColorEnable, value, flags));
}

TEST(V4L2Frames, TopDownRowsAreHandedOverBottomUpAndPadded)
{
  // 4 x 2 pixels: rows of 12 bytes need no padding.
  std::vector<uint8_t> topDown(24);
  for (size_t i = 0; i < topDown.size(); ++i)
  {
    topDown[i] = static_cast<uint8_t>(i);
  }
  std::vector<uint8_t> out = BottomUpPadded(topDown.data(), 4, 2);
  ASSERT_EQ(out.size(), 24u);
  EXPECT_EQ(out[0], 12); // the bottom row first
  EXPECT_EQ(out[12], 0);
  // 5 x 2 pixels: 15 bytes of pixels in rows of 16.
  std::vector<uint8_t> odd(30, 7);
  odd[15] = 9; // first byte of the bottom row
  out = BottomUpPadded(odd.data(), 5, 2);
  ASSERT_EQ(out.size(), 32u);
  EXPECT_EQ(PaddedStride(5), 16);
  EXPECT_EQ(PaddedStride(642), 1928);
  EXPECT_EQ(out[0], 9);
  EXPECT_EQ(out[15], 0); // padding
  EXPECT_EQ(out[16], 7);
  EXPECT_TRUE(BottomUpPadded(odd.data(), 0, 2).empty());
}

TEST(V4L2Frames, SizesWhoseFrameIntCannotCountAreRefused)
{
  EXPECT_EQ(PaddedStride(715827881), 2147483644);
  EXPECT_EQ(PaddedStride(715827882), -1);
  EXPECT_EQ(PaddedStride(std::numeric_limits<int>::max()), -1);
  EXPECT_EQ(PaddedStride(-1), -1);
  EXPECT_FALSE(IsFrameSizeUsable(715827882, 1));
  EXPECT_TRUE(IsFrameSizeUsable(715827881, 1));
  EXPECT_FALSE(IsFrameSizeUsable(65536, 65536)); // a frame of 12 GB
  EXPECT_TRUE(IsFrameSizeUsable(1920, 1080));
  uint8_t pixel[3] = {1, 2, 3};
  EXPECT_TRUE(BottomUpPadded(pixel, 715827882, 1).empty());
  EXPECT_TRUE(BottomUpPadded(pixel, 1, -4).empty());
  // A device describing such sizes offers only the others.
  DeviceFormats const formats = {
      {V4L2_PIX_FMT_YUYV, {{800000000, 2}, {640, 480}, {100000, 100000}}}};
  std::vector<FrameSize> const sizes = FrameSizes(formats);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0].Width, 640);
}

TEST(V4L2Devices, NoDeviceListsNothingAndOpensNothing)
{
  kvx::testing::ScratchDir dir;
  std::string folder = dir.Path();
  folder.pop_back();
  EXPECT_TRUE(ListDevices(folder).empty());
  // A file named like a device that is none is passed over.
  kvx::testing::WriteFile(dir.File("video0"), "not a device");
  kvx::testing::WriteFile(dir.File("videofoo"), "");
  EXPECT_TRUE(ListDevices(folder).empty());
  kvx::testing::LogCapture log;
  EXPECT_EQ(Device::Open(dir.File("video7")), nullptr);
  EXPECT_TRUE(log.Contains("Could not open the video device"));
  EXPECT_EQ(Device::Open(dir.File("video0")), nullptr);
  EXPECT_TRUE(log.Contains("is no video device"));
}
