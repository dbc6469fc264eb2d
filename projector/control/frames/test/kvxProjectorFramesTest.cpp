#include "kvxFakeHelmwire.h"
#include "kvxHelmlinkTesting.h"
#include "kvxProjectorCommandTable.h"
#include "kvxProjectorReplies.h"

#include <gtest/gtest.h>

namespace kvx
{
namespace helmlink
{
using testing::Bytes;
using testing::Hex;
using testing::WithChecksum;

namespace
{
Bytes Build(int number, Bytes const &data)
{
  helmwire::FakeHelmwire wire;
  Bytes frame(ProjectorCommandTable::BufferSize);
  int length = ProjectorCommandTable::BuildFrame(wire, number, data.data(),
                                                 static_cast<int>(data.size()), frame.data());
  frame.resize(length < 0 ? 0 : length);
  return frame;
}
} // namespace

TEST(ProjectorCommandTable, BuildsTheGoldenFrames)
{
  EXPECT_EQ(Build(CmdPowerOn, {}), Hex("02 00 00 00 00 02"));
  EXPECT_EQ(Build(CmdSetInput, {0x01, 0x06}), Hex("02 03 00 00 02 01 06 0E"));
  Bytes data(0x123, 0x01);
  Bytes frame = Build(CmdSetGain, data);
  ASSERT_EQ(frame.size(), 0x123u + 6);
  EXPECT_EQ(frame[3], 0x01);
  EXPECT_EQ(frame[4], 0x23);
  EXPECT_EQ(frame.back(), (0x03 + 0x10 + 0x01 + 0x23 + 0x123) & 0xFF);
}

TEST(ProjectorCommandTable, RefusesNumbersAndLengthsOutOfRange)
{
  helmwire::FakeHelmwire wire;
  Bytes frame(ProjectorCommandTable::BufferSize);
  EXPECT_EQ(ProjectorCommandTable::BuildFrame(wire, 42, nullptr, 0, frame.data()), -9);
  Bytes data(4096);
  EXPECT_EQ(ProjectorCommandTable::BuildFrame(wire, 0, data.data(), 4096, frame.data()), -9);
  EXPECT_EQ(ProjectorCommandTable::BuildFrame(wire, 0, data.data(), 4095, frame.data()), 4101);
}

TEST(ProjectorCommandTable, HoldsThe42Commands)
{
  // ID1 ID2 of each command number, in order.
  Bytes const ids = Hex("0200 0201 0203 0210 0211 0212 0213 0214 0215 0310"
                        "00C0 0303 0304 038A 038C 0092 0088 0180 0181 0182"
                        "0184 0185 0186 0081 01A0 01A1 01A2 01A3 0085 0395"
                        "00C1 00C2 038B 0305 00D0 0188 0190 0328 0329 032B"
                        "0396 00BF");
  ASSERT_EQ(ids.size(), 2u * ProjectorCommandTable::Count);
  for (int number = 0; number < ProjectorCommandTable::Count; ++number)
  {
    ProjectorCommand const &command = ProjectorCommandTable::Get(number);
    EXPECT_EQ(command.Id1, ids[2 * number]) << number;
    EXPECT_EQ(command.Id2, ids[2 * number + 1]) << number;
    EXPECT_EQ(command.ReplyId1, command.Id1 | 0x20) << number;
    EXPECT_EQ(command.ReplyId2, command.Id2) << number;
    EXPECT_EQ(command.ProjectorId | command.ModelCode, 0) << number;
  }
}

TEST(ProjectorReplies, TestsTheReplyAndTheErrorReplies)
{
  struct Case
  {
    char const *Frame;
    ExpectedReply Expected;
    int Verdict;
  } const cases[] = {
      {"22 00 00 00 01 00 23", {0x22, 0x00}, ReplyMatches},
      {"22 03 00 00 01 00 26", {0x22, 0x03}, ReplyMatches},
      {"22 03 00 00 01 FF 25", {0x22, 0x03}, -111},       // input select failed
      {"22 01 00 00 01 00 24", {0x22, 0x00}, ReplyOther}, // answers another command
      {"20 C0 00 00 00 E0", {0x22, 0x00}, ReplyOther},
      {"A2 03 00 00 02 01 02 AA", {0x22, 0x03}, -112},
      {"A2 03 00 00 02 02 12 BB", {0x22, 0x03}, -138},
      {"A2 03 00 00 02 02 13 BC", {0x22, 0x03}, -139},
      {"A2 03 00 00 02 06 33 00", {0x22, 0x03}, -179},
      {"A2 03 00 00 02 09 00 00", {0x22, 0x03}, -190},
      {"A2 03 00 00 03 01 02 03 00", {0x22, 0x03}, -190}, // three data bytes
      {"A2 03 00 00 01 01 00", {0x22, 0x03}, -190},
      {"A2 03 00 00 02", {0x22, 0x03}, -190}, // cut short
      {"A2 04 00 00 02 01 02 00", {0x22, 0x03}, ReplyOther},
      {"22", {0x22, 0x03}, ReplyOther},
  };
  for (Case const &c : cases)
  {
    Bytes frame = Hex(c.Frame);
    EXPECT_EQ(TestReply(frame.data(), static_cast<int>(frame.size()), c.Expected), c.Verdict)
        << c.Frame;
  }
}

TEST(ProjectorReplies, MapsEveryErrorPair)
{
  struct Case
  {
    int Err1, Err2, Code;
  } const cases[] = {
      {0, 0, -100}, {0, 8, -108},  {0, 9, -109},  {0, 255, -109}, {1, 2, -112}, {1, 9, -119},
      {2, 0, -120}, {2, 18, -138}, {2, 19, -139}, {3, 0, -140},   {3, 8, -148}, {3, 9, -149},
      {4, 3, -153}, {4, 9, -159},  {5, 8, -168},  {5, 9, -169},   {6, 0, -179}, {6, 99, -179},
      {7, 5, -189}, {8, 0, -190},  {9, 0, -190},  {255, 0, -190},
  };
  for (Case const &c : cases)
  {
    EXPECT_EQ(ErrorReplyCode(c.Err1, c.Err2), c.Code) << c.Err1 << "/" << c.Err2;
    Bytes frame = WithChecksum({0xA3, 0x10, 0x00, 0x00, 0x02, static_cast<std::uint8_t>(c.Err1),
                                static_cast<std::uint8_t>(c.Err2)});
    EXPECT_EQ(TestReply(frame.data(), 8, {0x23, 0x10}), c.Code);
  }
}

TEST(ProjectorReplies, MapsEveryTransportState)
{
  struct Case
  {
    int State, Code;
  } const cases[] = {
      {1001, -2},  {1002, -3},  {3003, -3},  {4005, -3},   {5004, -3},  {2001, -4},  {2002, -5},
      {2003, -6},  {2004, -7},  {2006, -9},  {2009, -1},   {-1, -1},    {2010, -99}, {3001, -13},
      {3002, -14}, {4001, -15}, {4002, -16}, {4003, -17},  {4004, -18}, {5002, -10}, {5003, -10},
      {-2, -12},   {2007, -8},  {2005, -8},  {0x7FFF, -8}, {-3, -8},
  };
  for (Case const &c : cases)
  {
    EXPECT_EQ(TransportCode(c.State), c.Code) << c.State;
  }
}
} // namespace helmlink
} // namespace kvx
