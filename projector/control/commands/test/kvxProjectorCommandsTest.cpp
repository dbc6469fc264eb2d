#include "kvxProjectorCommands.h"
#include "kvxHelmlinkTesting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kvx
{
namespace helmlink
{
using testing::Bytes;
using testing::Hex;
using Frames = helmwire::FakeHelmwire::Frames;

class ProjectorCommandsTest : public testing::HelmlinkFixture
{
protected:
  void SetUp() override
  {
    UseFake();
    Handle = OpenFake(0);
  }
  // Answers every frame with a reply of these data bytes.
  void AnswerWith(Bytes const &data)
  {
    Fake->Peer = [data](int, Bytes const &frame)
    { return Frames{projsim::SimulatedProjector::Reply(frame[0], frame[1], data)}; };
  }
  int Handle = -1;
};

TEST_F(ProjectorCommandsTest, PowerAndMutesTreatOnlyOneAsOn)
{
  EXPECT_EQ(PJSetPower(Handle, 2), 0);
  EXPECT_FALSE(Projector.On);
  EXPECT_EQ(Sent(Handle).back(), Hex("02 01 00 00 00 03"));
  EXPECT_EQ(PJSetPower(Handle, 1), 0);
  EXPECT_TRUE(Projector.On);
  EXPECT_EQ(Sent(Handle).back(), Hex("02 00 00 00 00 02"));
  EXPECT_EQ(PJSetPictureMute(Handle, 1), 0);
  EXPECT_EQ(PJSetSoundMute(Handle, 1), 0);
  EXPECT_EQ(PJSetOsdMute(Handle, 7), 0);
  EXPECT_TRUE(Projector.PictureMute && Projector.SoundMute);
  EXPECT_FALSE(Projector.OsdMute);
}

TEST_F(ProjectorCommandsTest, InputSelectSetsTheDdcCiWaitAroundIt)
{
  EXPECT_EQ(PJSetInput(Handle, 6), 0);
  EXPECT_EQ(Sent(Handle).back(), Hex("02 03 00 00 02 01 06 0E"));
  Projector.ScriptError(0x02, 0x03, 2, 3);
  EXPECT_EQ(PJSetInput(Handle, 6), -123);
  std::vector<std::pair<int, int>> waits{{280, -1}, {50, -1}, {280, -1}, {50, -1}};
  EXPECT_EQ(Fake->WaitTimes, waits);
}

TEST_F(ProjectorCommandsTest, StatusAndRunningStatusDecodeTheBasicInformation)
{
  int o[5] = {-7, -7, -7, -7, -7};
  Projector.InputTerminal = 3;
  Projector.PictureMute = true;
  ASSERT_EQ(PJGetStatus(Handle, &o[0], &o[1], &o[2], &o[3], &o[4]), 0);
  EXPECT_EQ(o[0], 1);
  EXPECT_EQ(o[1], 3); // byte 2 is 1: byte 6
  EXPECT_EQ(o[2], 1);
  int state = -1, cooling = -1, third = -1, busy = -1;
  ASSERT_EQ(PJGetRunningStatus(Handle, &state, &cooling, &third, &busy), 0);
  EXPECT_EQ(state, 4);
  EXPECT_EQ(cooling, 1);
  EXPECT_EQ(busy, 0);
  Projector.On = false;
  ASSERT_EQ(PJGetRunningStatus(Handle, &state, nullptr, nullptr, &busy), 0);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(busy, 1);
  // A null output is not written and needs no command of its own.
  std::size_t before = Sent(Handle).size();
  EXPECT_EQ(PJGetRunningStatus(Handle, &state, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(Sent(Handle).size(), before + 1);
}

TEST_F(ProjectorCommandsTest, DdcCiConnectionsAskBySelectorInsteadOf00C0)
{
  int ddc = OpenFake(3);
  Projector.InputTerminal = 12;
  int o[5] = {-7, -7, -7, -7, -7};
  ASSERT_EQ(PJGetStatus(ddc, &o[0], &o[1], &o[2], &o[3], &o[4]), 0);
  EXPECT_EQ(o[0], 1);
  EXPECT_EQ(o[1], 2); // b = 1: byte 3 of 00 BF {02}
  int state = -1, cooling = -1, third = -1;
  ASSERT_EQ(PJGetRunningStatus(ddc, &state, &cooling, &third, nullptr), 0);
  EXPECT_EQ(state, 4);
  EXPECT_EQ(cooling, 1);
  EXPECT_EQ(third, 1);
  std::uint16_t value = 0;
  int valid = -1, kind = -1;
  ASSERT_EQ(PJGetGain2(ddc, 0x10, 0, &value, nullptr, nullptr, &valid, &kind, nullptr), 0);
  EXPECT_EQ(value, 60);
  EXPECT_EQ(kind, 1);
  for (Bytes const &frame : Sent(ddc))
  {
    EXPECT_FALSE(frame[0] == 0x00 && frame[1] == 0xC0);
  }
  EXPECT_EQ(Sent(ddc)[0], testing::WithChecksum(Hex("00 85 00 00 01 01")));
  EXPECT_EQ(Sent(ddc)[1], testing::WithChecksum(Hex("00 BF 00 00 01 02")));
}

TEST_F(ProjectorCommandsTest, DecodersReadOnlyTheBytesTheReplyCarried)
{
  int state = -1;
  ASSERT_EQ(PJGetRunningStatus(Handle, &state, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(state, 4);
  // A short reply: byte 68 is past its end and reads 0, not the earlier 4.
  AnswerWith(Bytes(10, 0x01));
  ASSERT_EQ(PJGetRunningStatus(Handle, &state, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(state, 0);
  std::uint16_t a = 1, b = 1;
  Bytes picture(PJ_SENSOR_PICTURE_SIZE, 0xEE);
  AnswerWith(Bytes(4, 0x07));
  ASSERT_EQ(PJGetImageSensorPicture(Handle, 0, &a, &b, picture.data()), 0);
  EXPECT_EQ(a, 0x0707);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(picture[0], 0x23);
  EXPECT_EQ(picture[8], 0x07);
  EXPECT_EQ(picture[10], 0); // past the 10-byte reply frame
  EXPECT_EQ(picture[971], 0);
}

TEST_F(ProjectorCommandsTest, GainsAreLittleEndianAtTheirOffsets)
{
  Projector.Gains[{0x10, 0}] = {0x1234, 0x0010, 0x0200, 0x0055};
  std::uint16_t value = 0, upper = 0, lower = 0, def = 0;
  int valid = -1, kind = -1;
  ASSERT_EQ(PJGetGain(Handle, 0x10, 0, &value, &upper, &lower, &valid), 0);
  EXPECT_EQ(value, 0x1234);
  EXPECT_EQ(upper, 0x0200);
  EXPECT_EQ(lower, 0x0010);
  EXPECT_EQ(valid, 1);
  EXPECT_EQ(Sent(Handle).back(), testing::WithChecksum(Hex("03 04 00 00 03 10 00 01")));
  Projector.Kind = 2;
  ASSERT_EQ(PJGetGain2(Handle, 0x10, 0, &value, &upper, &lower, &valid, &kind, &def), 0);
  EXPECT_EQ(Sent(Handle).back()[1], 0x05);
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(def, 0x0055);
  Projector.Kind = 0;
  ASSERT_EQ(PJGetGain2(Handle, 0x10, 0, &value, nullptr, nullptr, &valid, &kind, nullptr), 0);
  EXPECT_EQ(Sent(Handle).back(), testing::WithChecksum(Hex("03 03 00 00 02 10 00")));
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(PJGetGain(Handle, 0x77, 0, &value, nullptr, nullptr, &valid), -149);
  Projector.ScriptError(0x03, 0x10, 9, 9);
  EXPECT_EQ(PJSetGain(Handle, 0x10, 0, 0, 5), -149);
  EXPECT_EQ(PJSetGain(Handle, 0x10, 0, 0, 0x0102), 0);
  EXPECT_EQ((Projector.Gains[{0x10, 0}].Value), 0x0102);
}

TEST_F(ProjectorCommandsTest, HourMeterHasAFloorAndADefaultLimit)
{
  int used = 0, a = 0, b = 0, c = 0, percent = 0;
  Projector.Kind = 1;
  Projector.StateByte = 1;
  Projector.Usage1 = 3600;
  Projector.Usage2 = 0;
  Projector.UsageLimit = 0;
  ASSERT_EQ(PJGetHourMeter(Handle, &used, &a, &b, &c, &percent), 0);
  EXPECT_EQ(used, 3600);
  EXPECT_EQ(percent, 100);
  EXPECT_EQ(a, 2000);
  EXPECT_EQ(c, 4000);
  Projector.UsageLimit = 5000;
  Projector.Usage1 = 6000;
  Projector.Usage2 = 4000;
  ASSERT_EQ(PJGetHourMeter(Handle, &used, &a, &b, &c, &percent), 0);
  EXPECT_EQ(used, 10000);
  EXPECT_EQ(percent, -10);
  Projector.Kind = 0;
  ASSERT_EQ(PJGetHourMeter(Handle, &used, &a, &b, &c, &percent), 0);
  EXPECT_EQ(used, 1000);
  EXPECT_EQ(percent, 0);
}

TEST_F(ProjectorCommandsTest, SourceInformationComposesThePolarityText)
{
  char text[PJ_SOURCE_TEXT_SIZE] = {};
  char a4[PJ_TEXT_SIZE] = {}, a5[PJ_TEXT_SIZE] = {}, a6[PJ_TEXT_SIZE] = {};
  Projector.Kind = 1;
  Projector.SignalKind = 4;
  Projector.HorizontalPolarity = 1;
  Projector.VerticalPolarity = 0;
  ASSERT_EQ(PJGetSourceInformation2(Handle, 1, text, a4, a5, a6), 0);
  EXPECT_STREQ(a6, "H:(-) V:(+)");
  EXPECT_EQ(std::string(text, 5), "HDMI1");
  EXPECT_EQ(std::string(a4, 7), "ABCDEFG");
  Projector.SignalKind = 2;
  ASSERT_EQ(PJGetSourceInformation2(Handle, 1, text, nullptr, nullptr, a6), 0);
  EXPECT_STREQ(a6, "---");
  // Kind 2 and more ask the projector for the three texts.
  Projector.Kind = 2;
  ASSERT_EQ(PJGetSourceInformation2(Handle, 1, text, a4, a5, a6), 0);
  EXPECT_STREQ(a4, "NAME3");
  EXPECT_STREQ(a6, "NAME5");
  EXPECT_EQ(PolarityText(6, 2, 1), "H:( ) V:(-)");
  EXPECT_EQ(PolarityText(1, 0, 7), "H:(+) V:( )");
  int o[4] = {};
  std::uint8_t r1[7] = {}, r2[7] = {};
  ASSERT_EQ(PJGetSourceInformation(Handle, text, r1, r2, &o[0], &o[1], &o[2], &o[3]), 0);
  EXPECT_EQ(o[0], 1);
  EXPECT_EQ(o[2], 2);
  EXPECT_EQ(r2[0], 'a');
}

TEST_F(ProjectorCommandsTest, CopiesIntoCallerBuffersAreBounded)
{
  std::uint8_t buffer[PJ_TEXT_SIZE + 8] = {};
  EXPECT_EQ(PJGetInputTerminalInformation(Handle, nullptr), 0);
  EXPECT_TRUE(Fake->AllSent.empty());
  EXPECT_EQ(PJGetInputTerminalInformation(Handle, buffer), 4);
  EXPECT_EQ(buffer[3], 12);
  // A count that the reply does not carry.
  AnswerWith({200, 1, 2, 3});
  std::memset(buffer, 0x55, sizeof buffer);
  EXPECT_EQ(PJGetInputTerminalInformation(Handle, buffer), -9);
  EXPECT_EQ(buffer[0], 0x55);
  AnswerWith({0x00, 10, 'a', 'b'});
  EXPECT_EQ(PJGetInputTerminalName(Handle, 1, 2, buffer), -9);
  EXPECT_EQ(buffer[0], 0x55);
  AnswerWith({0x01, 0x00});
  EXPECT_EQ(PJGetInputTerminalName(Handle, 1, 2, buffer), -9);
  EXPECT_EQ(PJGetFunctionResult(Handle), -9);
  Fake->Peer = [this](int, Bytes const &frame) { return Frames{Projector.Handle(frame)}; };
  EXPECT_EQ(PJGetInputTerminalName(Handle, 1, 2, buffer), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 6), "INPUT1");
  // A name longer than the 256-byte buffer.
  Bytes longName(400, 'x');
  longName.push_back(0);
  Fake->Peer = [longName](int, Bytes const &frame)
  {
    Bytes data = frame[1] == 0x85 ? Bytes(16, 0) : longName;
    return Frames{projsim::SimulatedProjector::Reply(frame[0], frame[1], data)};
  };
  char name[PJ_TEXT_SIZE] = "unchanged";
  EXPECT_EQ(PJGetProjectorName(Handle, name), -9);
  EXPECT_STREQ(name, "unchanged");
}

TEST_F(ProjectorCommandsTest, ProjectorNamesUpTo48Characters)
{
  EXPECT_EQ(PJSetProjectorName(Handle, std::string(49, 'n').c_str()), -10);
  EXPECT_EQ(PJSetProjectorName(Handle, nullptr), -9);
  EXPECT_TRUE(Fake->AllSent.empty());
  EXPECT_EQ(PJSetProjectorName(Handle, std::string(48, 'n').c_str()), 0);
  EXPECT_EQ(Projector.Name, std::string(48, 'n'));
  EXPECT_EQ(Sent(Handle).back().size(), 56u);
  char name[PJ_TEXT_SIZE] = {};
  EXPECT_EQ(PJGetProjectorName(Handle, name), 0);
  EXPECT_EQ(std::string(name), std::string(48, 'n'));
  AnswerWith({0x00, 0x02});
  EXPECT_EQ(PJSetProjectorName(Handle, "x"), -10);
  AnswerWith({0x00, 0x01});
  EXPECT_EQ(PJSetProjectorName(Handle, "x"), -11);
  AnswerWith({0x04, 0x00, 0x02});
  EXPECT_EQ(PJGetProjectorName(Handle, name), -101);
}

TEST_F(ProjectorCommandsTest, RequiredArgumentsAreCheckedBeforeSending)
{
  std::uint16_t a = 0, b = 0;
  std::uint8_t picture[PJ_SENSOR_PICTURE_SIZE];
  EXPECT_EQ(PJGetPjSettingInformation(Handle, nullptr), -9);
  EXPECT_EQ(PJGetImageSensorPicture(Handle, 0, nullptr, &b, picture), -9);
  EXPECT_EQ(PJGetImageSensorPicture(Handle, 0, &a, &b, nullptr), -9);
  EXPECT_EQ(PJGetLampTimeInformation(Handle, 2, nullptr, nullptr, nullptr), -9);
  EXPECT_EQ(PJSetViewerControl(Handle, 4), -9);
  EXPECT_EQ(PJSetImageSensorControl(Handle, 5), -9);
  EXPECT_TRUE(Fake->AllSent.empty());
  int ddc = OpenFake(3);
  EXPECT_EQ(PJGetImageSensorPicture(ddc, 0, &a, &b, picture), -25);
  EXPECT_TRUE(Fake->AllSent.empty());
}

TEST_F(ProjectorCommandsTest, SettingInformationSurvivesAFailingLastPage)
{
  std::uint8_t record[PJ_SETTING_RECORD_SIZE];
  std::memset(record, 0xAA, sizeof record);
  Projector.Kind = 2;
  Projector.ScriptError(0x00, 0x85, 1, 0, -1);
  EXPECT_EQ(PJGetPjSettingInformation(Handle, record), -110);
  Projector = projsim::SimulatedProjector();
  Projector.Kind = 2;
  ASSERT_EQ(PJGetPjSettingInformation(Handle, record), 0);
  EXPECT_EQ(record[2], 3);
  EXPECT_EQ(record[16], 0x40);
  EXPECT_EQ(record[47], 0x40 + 31);
  // The last page fails: its bytes stay cleared and the result is 0.
  int pages = 0;
  Fake->Peer = [this, &pages](int, Bytes const &frame)
  {
    if (frame[1] == 0x85 && frame[5] == 0x04)
    {
      ++pages;
      return Frames{projsim::SimulatedProjector::ErrorReply(0x00, 0x85, 1, 0)};
    }
    return Frames{Projector.Handle(frame)};
  };
  std::memset(record, 0xAA, sizeof record);
  EXPECT_EQ(PJGetPjSettingInformation(Handle, record), 0);
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(record[16], 0);
  EXPECT_EQ(record[47], 0);
}

TEST_F(ProjectorCommandsTest, UsageLampAndTestPattern)
{
  int o[6] = {};
  ASSERT_EQ(PJGetUsageInformation(Handle, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5]), 0);
  EXPECT_EQ(o[0], 3600);
  EXPECT_EQ(o[2], 1800);
  EXPECT_EQ(o[3], 2000);
  EXPECT_EQ(o[4], 20000);
  EXPECT_EQ(o[5], 4000);
  Projector.ScriptError(0x03, 0x95, 0, 1);
  ASSERT_EQ(PJGetUsageInformation(Handle, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5]), 0);
  EXPECT_EQ(o[3], -1);
  EXPECT_EQ(o[4], -1);
  int lamp[3] = {};
  ASSERT_EQ(PJGetLampTimeInformation(Handle, 1, &lamp[0], &lamp[1], &lamp[2]), 0);
  EXPECT_EQ(lamp[0], 1001);
  EXPECT_EQ(lamp[2], 4001);
  std::uint8_t status[PJ_ERROR_STATUS_SIZE] = {};
  Projector.ErrorStatus[11] = 0x80;
  ASSERT_EQ(PJGetErrorStatus(Handle, status), 0);
  EXPECT_EQ(status[11], 0x80);
  int pattern = 0;
  ASSERT_EQ(PJGetTestPatternInformation(Handle, &pattern), 0);
  EXPECT_EQ(pattern, 0);
  EXPECT_EQ(PJSetViewerControl(Handle, 1), 0);
  std::uint8_t sensor = 0;
  EXPECT_EQ(PJGetImageSensorInformation(Handle, &sensor), 0);
  EXPECT_EQ(sensor, 3);
}
} // namespace helmlink
} // namespace kvx
