#include "kvxProjectorLink.h"
#include "kvxHelmlinkTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace kvx
{
namespace helmlink
{
using testing::Bytes;
using testing::Hex;

class ProjectorLinkTest : public testing::HelmlinkFixture
{
protected:
  void SetUp() override { UseFake(); }
  ProjectorLink &Link() { return HelmlinkProcess::Get().Link(); }
};

TEST(ProjectorLink, NormalisesDottedAddresses)
{
  struct Case
  {
    char const *Text, *Normalised;
  } const cases[] = {
      {"192.168.001.010", "192.168.1.10"}, {"1..2.3", "1.0.2.3"},      {"127.0.0.2", "127.0.0.2"},
      {"256.1.1.1", "256.1.1.1"},          {"1.2.3", "1.2.3"},         {"a.b.c.d", "a.b.c.d"},
      {"0000000001.2.3.4", "1.2.3.4"},     {"1.2.3.4.5", "1.2.3.4.5"}, {"", ""},
  };
  for (Case const &c : cases)
  {
    EXPECT_EQ(NormaliseLanAddress(c.Text), c.Normalised) << c.Text;
  }
}

TEST_F(ProjectorLinkTest, OpenRefusesBadTypesLongAddressesAndA2049thConnection)
{
  EXPECT_EQ(PJCommDevOpen(4, "127.0.0.2", "7142", 1), -10);
  EXPECT_EQ(PJCommDevOpen(-1, "127.0.0.2", "7142", 1), -10);
  EXPECT_EQ(PJCommDevOpen(1, std::string(256, '1').c_str(), "7142", 1), -9);
  EXPECT_TRUE(Fake->Channels.empty());
  for (int i = 0; i < ProjectorLink::MaxConnections; ++i)
  {
    ASSERT_EQ(PJCommDevOpen(0, "port", "9600", 1), i);
  }
  EXPECT_EQ(PJCommDevOpen(0, "port", "9600", 1), -9);
  EXPECT_EQ(Fake->Channels.size(), 2048u);
}

TEST_F(ProjectorLinkTest, OpenWithoutWaitIsPendingUntilConnected)
{
  Fake->ConnectResults = {2009};
  Fake->PollResults = {2009, 2009, 0};
  int handle = PJCommDevOpen(1, "192.168.001.010", "7142", 0);
  ASSERT_EQ(handle, 0);
  EXPECT_EQ(Fake->Channels[0].Address, "192.168.1.10");
  EXPECT_TRUE(Link().IsPendingLan(handle));
  EXPECT_EQ(PJGetFunctionResult(handle), -1);
  EXPECT_NE(PJGetConnectLogTime(handle), 0);
  EXPECT_EQ(PJCommDevCheckOpenStatus(handle), -1);
  EXPECT_EQ(PJCommDevCheckOpenStatus(handle), -1);
  EXPECT_EQ(PJCommDevCheckOpenStatus(handle), 0);
  EXPECT_EQ(PJGetFunctionResult(handle), 0);
}

TEST_F(ProjectorLinkTest, ARefusedOpenGivesItsCodeAndTheNextOpenConnects)
{
  Fake->ConnectResults = {2003};
  EXPECT_EQ(PJCommDevOpen(1, "127.0.0.2", "7142", 1), -6);
  EXPECT_EQ(PJGetConnectLogTime(0), 0);
  // The failed entry is released by the next open.
  EXPECT_EQ(PJCommDevOpen(1, "127.0.0.2", "7142", 1), 0);
  EXPECT_EQ(PJSetPower(0, 1), 0);
  Fake->OpenResult = -1001;
  EXPECT_EQ(PJCommDevOpen(2, "USB1", "", 1), -2);
}

TEST_F(ProjectorLinkTest, ClosedHandlesGiveMinusTwo)
{
  int handle = OpenFake();
  ASSERT_EQ(PJSetPower(handle, 1), 0);
  EXPECT_EQ(PJCommDevClose(handle), 0);
  EXPECT_EQ(PJGetFunctionResult(handle), -2);
  std::size_t sent = Fake->AllSent.size();
  EXPECT_EQ(PJSetPower(handle, 1), -2);
  EXPECT_EQ(Fake->AllSent.size(), sent);
  EXPECT_EQ(PJGetFunctionResult(2048), -2);
  EXPECT_EQ(PJGetFunctionResult(-5), -2);
  EXPECT_EQ(PJGetConnectLogTime(2048), 0);
  Fake->DisconnectResult = -3;
  EXPECT_EQ(PJCommDevClose(OpenFake()), -2);
  Fake->DisconnectResult = 0;
  Fake->ReleaseResult = 5;
  EXPECT_EQ(PJCommDevClose(OpenFake()), -3);
}

TEST_F(ProjectorLinkTest, TuningValuesKeepTheirRanges)
{
  EXPECT_EQ(PJSetCommDevReSendCounter(100), -1);
  EXPECT_EQ(PJSetCommDevReSendCounter(-1), -1);
  EXPECT_EQ(Link().ResendCount(0), 2);
  EXPECT_EQ(Link().ResendCount(1), 1);
  EXPECT_EQ(Link().ResendCount(2), 5);
  EXPECT_EQ(PJSetLanRecoveryParameter(0, 500), -9);
  EXPECT_EQ(PJSetLanRecoveryParameter(100, 500), -9);
  EXPECT_EQ(PJSetLanRecoveryParameter(3, -1), -9);
  EXPECT_EQ(PJSetLanRecoveryParameter(99, 0), 0);
  EXPECT_EQ(PJCommDevSetAckTimeoutAndReSendCount(1, -1, 4), 0);
  EXPECT_EQ(Link().ResendCount(1), 4);
  EXPECT_EQ(Link().AckTimeout(1), 1000);
  EXPECT_EQ(Link().ResendCount(0), 2);
  EXPECT_EQ(PJCommDevSetAckTimeoutAndReSendCount(4, 10, 1), -1);
  EXPECT_EQ(PJCommDevSetAckTimeout(-1), -1);
  EXPECT_EQ(PJCommDevSetAckTimeout(300), 0);
  for (int type = 0; type < 4; ++type)
  {
    EXPECT_EQ(Link().AckTimeout(type), 300);
  }
  EXPECT_EQ(PJSetCommDevReSendCounter(0), 0);
  EXPECT_EQ(Link().ResendCount(3), 0);
}

TEST_F(ProjectorLinkTest, ASilentSerialCommandIsSentThreeTimes)
{
  int handle = OpenFake(0);
  Projector.Silent = true;
  std::int64_t start = Clock.NowMs();
  EXPECT_EQ(PJSetPower(handle, 1), -3);
  EXPECT_EQ(Sent(handle).size(), 3u);
  EXPECT_GE(Clock.NowMs() - start, 3000);
  EXPECT_EQ(PJGetFunctionResult(handle), -3);
}

TEST_F(ProjectorLinkTest, AFrameAnsweringAnotherCommandIsSkippedUntilTheTimeOut)
{
  int handle = OpenFake(0);
  Fake->Peer = [](int, Bytes const &)
  { return helmwire::FakeHelmwire::Frames{Hex("22 01 00 00 01 00 24")}; };
  EXPECT_EQ(PJSetPower(handle, 1), -3);
  EXPECT_EQ(Sent(handle).size(), 3u);
}

TEST_F(ProjectorLinkTest, AnErrorReplyGivesItsCode)
{
  int handle = OpenFake(1);
  Projector.ScriptError(0x02, 0x03, 1, 2);
  EXPECT_EQ(PJSetInput(handle, 6), -112);
  EXPECT_EQ(PJGetFunctionResult(handle), -112);
  EXPECT_EQ(Sent(handle).size(), 1u);
  EXPECT_EQ(PJSetInput(handle, 99), -111);
  EXPECT_EQ(PJSetInput(handle, 6), 0);
}

TEST_F(ProjectorLinkTest, AllHandlesWithOneSilentConnectionGiveMinusThree)
{
  int first = OpenFake(1);
  int second = OpenFake(0);
  Fake->Peer = [this, first](int handle, Bytes const &frame)
  {
    if (handle != first)
    {
      return helmwire::FakeHelmwire::Frames{};
    }
    return helmwire::FakeHelmwire::Frames{Projector.Handle(frame)};
  };
  EXPECT_EQ(PJSetPower(-1, 1), -3);
  EXPECT_EQ(PJGetFunctionResult(first), 0);
  EXPECT_EQ(PJGetFunctionResult(second), -3);
  // Sent once, then resent to the silent one only, up to the largest of
  // the serial, LAN and USB resend counts (5).
  EXPECT_EQ(Sent(first).size(), 1u);
  EXPECT_EQ(Sent(second).size(), 6u);
}

TEST_F(ProjectorLinkTest, SingleReplyFunctionsRefuseAllHandles)
{
  int handle = OpenFake();
  int o[5] = {};
  EXPECT_EQ(PJGetStatus(-1, &o[0], &o[1], &o[2], &o[3], &o[4]), -2);
  EXPECT_EQ(PJGetFunctionResult(handle), -2);
  EXPECT_TRUE(Fake->AllSent.empty());
  EXPECT_EQ(PJCommDevGetLastError(-1), -2);
  Fake->Channels[handle].SocketError = 10054;
  EXPECT_EQ(PJCommDevGetLastError(10000), 10054);
}

TEST_F(ProjectorLinkTest, DdcCiFramesAreLimitedTo125Bytes)
{
  int handle = OpenFake(3);
  Bytes frame(125, 0x00);
  frame[0] = 0x03;
  frame[1] = 0x10;
  EXPECT_EQ(PJAnyCommand(handle, frame.data(), 125, nullptr, nullptr), 0);
  EXPECT_EQ(Sent(handle).size(), 1u);
  frame.push_back(0);
  EXPECT_EQ(PJAnyCommand(handle, frame.data(), 126, nullptr, nullptr), -25);
  EXPECT_EQ(Sent(handle).size(), 1u);
  EXPECT_EQ(PJAnyCommand(-1, frame.data(), 126, nullptr, nullptr), 0);
  EXPECT_EQ(Sent(handle).size(), 2u);
}

TEST_F(ProjectorLinkTest, PassThroughChecksItsLengthAndCopiesTheReply)
{
  int handle = OpenFake(0);
  Bytes frame = Hex("02 00 00 00 00 02");
  Bytes reply(PJ_REPLY_BUFFER_SIZE);
  int length = -1;
  EXPECT_EQ(PJAnyCommand(handle, frame.data(), 0, reply.data(), &length), -9);
  EXPECT_EQ(PJAnyCommand(handle, nullptr, 6, reply.data(), &length), -9);
  Bytes big(4102);
  EXPECT_EQ(PJAnyCommand(handle, big.data(), 4102, reply.data(), &length), -9);
  EXPECT_EQ(PJAnyCommand(handle, frame.data(), 6, reply.data(), &length), 0);
  EXPECT_EQ(Bytes(reply.begin(), reply.begin() + length), Hex("22 00 00 00 01 00 23"));
  // Another command's reply ends only the wait of the Ex form.
  Fake->Peer = [](int, Bytes const &)
  { return helmwire::FakeHelmwire::Frames{Hex("22 01 00 00 01 00 24")}; };
  EXPECT_EQ(PJAnyCommand(handle, frame.data(), 6, reply.data(), &length), -3);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(PJAnyCommandEx(handle, frame.data(), 6, reply.data(), &length, -1), 0);
  EXPECT_EQ(Bytes(reply.begin(), reply.begin() + length), Hex("22 01 00 00 01 00 24"));
}

TEST_F(ProjectorLinkTest, ThePumpHookRunsAndACallFromItIsRefused)
{
  int handle = OpenFake(0);
  Projector.Silent = true;
  int pumps = 0;
  int inner = 0;
  std::size_t sentInside = 0;
  Link().SetPumpHook(
      [&]
      {
        if (pumps++ == 0)
        {
          std::size_t before = Fake->AllSent.size();
          inner = PJSetPower(handle, 1);
          sentInside = Fake->AllSent.size() - before;
        }
      });
  EXPECT_EQ(PJSetPower(handle, 1), -3);
  EXPECT_GT(pumps, 1);
  EXPECT_EQ(inner, -1);
  EXPECT_EQ(sentInside, 0u);
}

TEST_F(ProjectorLinkTest, TwoThreadsNeverShareAnExchange)
{
  int handle = OpenFake(0);
  auto run = [handle](std::uint8_t id2, int &mismatches)
  {
    Bytes frame = testing::WithChecksum({0x02, id2, 0x00, 0x00, 0x00});
    Bytes reply(PJ_REPLY_BUFFER_SIZE);
    for (int i = 0; i < 300; ++i)
    {
      int length = 0;
      if (PJAnyCommand(handle, frame.data(), 6, reply.data(), &length) != 0 || length != 7 ||
          reply[1] != id2)
      {
        ++mismatches;
      }
    }
  };
  int first = 0, second = 0;
  std::thread a(run, 0x10, std::ref(first));
  std::thread b(run, 0x11, std::ref(second));
  a.join();
  b.join();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(Sent(handle).size(), 600u);
}

TEST_F(ProjectorLinkTest, LanSilenceEndsWithinTheCommandBudget)
{
  int handle = OpenFake(1);
  Projector.Silent = true;
  std::int64_t start = Clock.NowMs();
  EXPECT_EQ(PJSetPower(handle, 1), -3);
  std::int64_t spent = Clock.NowMs() - start;
  EXPECT_GE(spent, 1000);
  EXPECT_LE(spent, 2000 + 500);
  EXPECT_GE(Fake->Channels[handle].Connects, 2);
}

TEST_F(ProjectorLinkTest, DtrAndRtsMapTheLineResults)
{
  int handle = OpenFake(0);
  EXPECT_EQ(PJCommDevSetDTR(handle, 1), 0);
  EXPECT_EQ(PJCommDevSetDTR(handle, 0), 0);
  EXPECT_EQ(PJCommDevSetRTS(handle, 1), 0);
  EXPECT_EQ(PJCommDevSetRTS(handle, 0), 0);
  EXPECT_EQ(PJCommDevSetRTS(handle, 2), -9);
  std::vector<std::pair<int, int>> expected{{handle, 5}, {handle, 6}, {handle, 3}, {handle, 4}};
  EXPECT_EQ(Fake->LineCodes, expected);
  Fake->LineResult = -6;
  EXPECT_EQ(PJCommDevSetDTR(handle, 1), -10);
  EXPECT_EQ(PJGetFunctionResult(handle), -10);
  Fake->LineResult = -4;
  EXPECT_EQ(PJCommDevSetDTR(handle, 1), -1);
  Fake->LineResult = -5;
  EXPECT_EQ(PJCommDevSetDTR(handle, 1), -2);
}

TEST_F(ProjectorLinkTest, AnInconsistentConnectionListGives199)
{
  int handle = OpenFake(0);
  Fake->ActiveResult = 4000;
  EXPECT_EQ(PJSetPower(handle, 1), -199);
  Fake->ActiveResult = -1;
  EXPECT_EQ(PJSetPower(handle, 1), -1);
}
} // namespace helmlink
} // namespace kvx
