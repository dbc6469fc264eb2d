#include "kvxErrorHelper.h"
#include "kvxFakeClock.h"
#include "kvxLoopbackPeer.h"
#include "kvxManagedCameraInterface.h"
#include "kvxManagedCommunicationForTCPOrSerialServer.h"
#include "kvxServerLinkUtil.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kvx;
using kvx::testing::Frame;
using kvx::testing::LoopbackPeer;
using kvx::testing::TakeFrame;

namespace
{
// A serial-port server that opens every port and answers nothing else.
std::string OpensPorts(std::string &pending)
{
  std::string reply;
  std::string frame;
  while (TakeFrame(pending, frame))
  {
    if (frame.compare(4, 6, ",OPEN,") == 0)
    {
      reply += Frame(",OPENED,COM3");
    }
  }
  return reply;
}

class SerialLinkTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_Clock->SetSleepHook([this](int64_t) { m_Peer.WaitUntilIdle(); });
    ASSERT_EQ(Open(), KVX_SUCCESS);
  }
  void TearDown() override
  {
    m_Link.Close();
    m_Clock->SetSleepHook(nullptr);
  }
  int Open()
  {
    char port[] = "COM3";
    return m_Link.Open(0, port, 9600, 8, "N", "1", 50, 10, "127.0.0.1", m_Peer.GetPort());
  }
  // The receive thread has queued `count` bytes (real time, bounded).
  bool Queued(int count)
  {
    return LoopbackPeer::WaitFor([&] { return m_Link.ReadDataWaiting() == count; });
  }

  std::shared_ptr<FakeClock> m_Clock = std::make_shared<FakeClock>();
  Clock::Scope m_Scope{m_Clock};
  LoopbackPeer m_Peer{OpensPorts};
  ManagedCommunicationForTCPOrSerialServer m_Link{0};
};

std::string Hex(std::string const &bytes)
{
  std::string text;
  char digits[4];
  for (unsigned char c : bytes)
  {
    std::snprintf(digits, sizeof digits, "%s%02X", text.empty() ? "" : " ", c);
    text += digits;
  }
  return text;
}
} // namespace

TEST_F(SerialLinkTest, ClientFramesOfOpenAndData)
{
  EXPECT_EQ(m_Peer.Received(), "001C,OPEN,COM3,9600,8,N,1,50");
  EXPECT_TRUE(m_Link.IsOpen());
  EXPECT_EQ(m_Link.SendData("AB", 2), 2);
  ASSERT_TRUE(m_Peer.WaitUntilIdle());
  EXPECT_EQ(m_Peer.Received().substr(28), "0012,DATA,00,83,AB");
  // A count of 0 sends the terminated text.
  EXPECT_EQ(m_Link.SendData("A", 0), 1);
  ASSERT_TRUE(m_Peer.WaitUntilIdle());
  EXPECT_EQ(m_Peer.Received().substr(46), "0011,DATA,00,41,A");
}

TEST_F(SerialLinkTest, SendsThatCannotGoOutAnswerZero)
{
  EXPECT_EQ(m_Link.SendData(nullptr, 3), 0);
  EXPECT_EQ(m_Link.SendData("AB", -1), 0);
  // A frame must fit its four-digit length field.
  std::string const tooLong(ManagedCommunicationForTCPOrSerialServer::MaximumSerialPayload + 1,
                            'x');
  EXPECT_EQ(m_Link.SendData(tooLong.data(), static_cast<int>(tooLong.size())), 0);
  std::string const longest(ManagedCommunicationForTCPOrSerialServer::MaximumSerialPayload, 'x');
  EXPECT_EQ(m_Link.SendData(longest.data(), static_cast<int>(longest.size())),
            static_cast<int>(longest.size()));
  m_Link.Close();
  EXPECT_EQ(m_Link.SendData("AB", 2), 0);
}

TEST_F(SerialLinkTest, ServerDataFramesFillTheQueue)
{
  kvx::testing::LogCapture log;
  ASSERT_TRUE(m_Peer.Send("000F,DATA,83,AB"));
  ASSERT_TRUE(Queued(2));
  EXPECT_FALSE(log.Contains("Checksum error"));
  char buffer[16];
  EXPECT_EQ(m_Link.ReadData(buffer, sizeof buffer, 2000), 2);
  EXPECT_STREQ(buffer, "AB");

  // A wrong checksum is reported, the bytes are kept.
  ASSERT_TRUE(m_Peer.Send("000F,DATA,84,AB"));
  ASSERT_TRUE(Queued(2));
  EXPECT_TRUE(LoopbackPeer::WaitFor([&] { return log.Contains("Checksum error:"); }));

  // A server error is logged and queues nothing; the thread goes on.
  ASSERT_TRUE(m_Peer.Send(Frame(",ERR,Busy") + "000F,DATA,87,CD"));
  ASSERT_TRUE(Queued(4));
  EXPECT_NE(log.Text().find("Error message from the server:\r\nERR,Busy"), std::string::npos);
  EXPECT_EQ(m_Link.ReadData(buffer, sizeof buffer, 2000), 4);
  EXPECT_STREQ(buffer, "ABCD");
  EXPECT_TRUE(m_Link.IsOpen());
}

TEST_F(SerialLinkTest, ReadWithLimitOneDeliversNothing)
{
  ASSERT_TRUE(m_Peer.Send("000F,DATA,83,AB"));
  ASSERT_TRUE(Queued(2));
  char buffer[4] = "xyz";
  EXPECT_EQ(m_Link.ReadData(buffer, 1, 2000), 0);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(m_Link.ReadDataWaiting(), 2);
  // At most limit - 1 bytes.
  EXPECT_EQ(m_Link.ReadData(buffer, 2, 2000), 1);
  EXPECT_STREQ(buffer, "A");
}

TEST_F(SerialLinkTest, ReadOfAnEmptyQueueTimesOutOnTheClock)
{
  char buffer[8];
  int64_t const start = m_Clock->GetTime();
  EXPECT_EQ(m_Link.ReadData(buffer, sizeof buffer, 2000), 0);
  EXPECT_EQ(m_Clock->GetTime() - start, 2000);
}

TEST_F(SerialLinkTest, BadChecksumOrLengthFieldEndsTheReceiveThread)
{
  kvx::testing::LogCapture log;
  ASSERT_TRUE(m_Peer.Send("000F,DATA,ZZ,AB"));
  ASSERT_TRUE(LoopbackPeer::WaitFor([&] { return !m_Link.IsOpen(); }));
  EXPECT_TRUE(log.Contains("Invalid checksum received inside DATA command"));
  EXPECT_EQ(m_Link.ReadDataWaiting(), 0);

  // Closed and opened again, the link connects anew.
  m_Link.Close();
  ASSERT_EQ(Open(), KVX_SUCCESS);
  EXPECT_EQ(m_Peer.GetConnectionCount(), 2);
  ASSERT_TRUE(m_Peer.Send("QQQQ,DATA"));
  ASSERT_TRUE(LoopbackPeer::WaitFor([&] { return !m_Link.IsOpen(); }));
  EXPECT_TRUE(log.Contains("Invalid length field in received message"));
}

TEST_F(SerialLinkTest, PeerClosingEndsTheLink)
{
  m_Peer.DropConnection();
  ASSERT_TRUE(LoopbackPeer::WaitFor([&] { return !m_Link.IsOpen(); }));
  char buffer[8];
  EXPECT_EQ(m_Link.ReadData(buffer, sizeof buffer, 2000), 0);
  // Open without Close refuses: the link still holds its connection.
  EXPECT_EQ(ErrorHelper::GetErrorWithoutCustomMessageFlag(Open()), KVX_COULD_NOT_OPEN_SERIAL_PORT);
}

TEST(SerialLink, OpenFailuresGive136WithTheCause)
{
  auto clock = std::make_shared<FakeClock>();
  Clock::Scope scope(clock);
  kvx::testing::LogCapture log;
  struct Case
  {
    char const *Port;
    std::string Reply; // to the OPEN frame; "-" closes the connection
    char const *Text;
  };
  Case const cases[] = {
      {"COM98765", "",
       "ManagedCommunicationForTCPOrSerialServer::Open for COM98765 \r\nInvalid Port Name"},
      {"COM", "", "Invalid Port Name"},
      {"COM3", Frame(",ERR,Port busy"), "Open COM3 failed with error:\r\nERR,Port busy"},
      {"COM3", "-", "Open COM3 failed for unknown reason"},
  };
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.Port);
    LoopbackPeer *self = nullptr;
    LoopbackPeer peer(
        [&](std::string &pending)
        {
          std::string frame;
          if (!TakeFrame(pending, frame))
          {
            return std::string();
          }
          if (c.Reply == "-")
          {
            self->DropConnection();
            return std::string();
          }
          return c.Reply;
        });
    self = &peer;
    clock->SetSleepHook([&](int64_t) { peer.WaitUntilIdle(); });
    ManagedCommunicationForTCPOrSerialServer link(0);
    int const err = link.Open(0, c.Port, 9600, 8, "N", "1", 0, 10, "127.0.0.1", peer.GetPort());
    EXPECT_EQ(err, KVX_COULD_NOT_OPEN_SERIAL_PORT | 0x8000);
    EXPECT_NE(std::string(ErrorHelper::GetErrorMessage(err)).find(c.Text), std::string::npos)
        << ErrorHelper::GetErrorMessage(err);
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(link.IsConnected());
    clock->SetSleepHook(nullptr);
  }
  EXPECT_TRUE(log.Contains("In Module kvxManagedCommunicationForTCPOrSerialServer"));
}

TEST(SerialLink, UnreachablePeersGive136)
{
  ManagedCommunicationForTCPOrSerialServer link(1);
  for (char const *address : {"localhost", "127.0.0.1"})
  {
    SCOPED_TRACE(address);
    int const port = std::strcmp(address, "localhost") == 0 ? 80 : GetFreeSocket();
    int const err = link.Open(1, nullptr, 0, 0, nullptr, nullptr, 50, 10, address, port);
    EXPECT_EQ(err, KVX_COULD_NOT_OPEN_SERIAL_PORT | 0x8000);
    EXPECT_NE(std::string(ErrorHelper::GetErrorMessage(err)).find("TCP/IP Connection to"),
              std::string::npos);
    EXPECT_FALSE(link.IsConnected());
  }
}

TEST(SerialLink, RawModeDeliversBursts)
{
  auto clock = std::make_shared<FakeClock>();
  Clock::Scope scope(clock);
  LoopbackPeer peer;
  clock->SetSleepHook([&](int64_t) { peer.WaitUntilIdle(); });
  ManagedCommunicationForTCPOrSerialServer link(1);
  ASSERT_EQ(link.Open(1, nullptr, 0, 0, nullptr, nullptr, 50, 10, "127.0.0.1", peer.GetPort()),
            KVX_SUCCESS);
  EXPECT_EQ(link.SendData("\x01\x02", 2), 2);
  ASSERT_TRUE(peer.WaitUntilIdle());
  EXPECT_EQ(peer.Received(), "\x01\x02");
  ASSERT_TRUE(peer.WaitForConnection());
  ASSERT_TRUE(peer.Send("hello"));
  ASSERT_TRUE(LoopbackPeer::WaitFor([&] { return link.ReadDataWaiting() == 5; }));
  char buffer[16];
  EXPECT_EQ(link.ReadData(buffer, sizeof buffer, 2000), 5);
  EXPECT_STREQ(buffer, "hello");
  link.Close();
  clock->SetSleepHook(nullptr);
}

namespace
{
// A camera server whose answer to each command comes from `answer`.
class CameraLinkTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_Clock->SetSleepHook([this](int64_t) { m_Peer.WaitUntilIdle(); });
  }
  void TearDown() override
  {
    m_Link.Close();
    m_Clock->SetSleepHook(nullptr);
  }
  int Open(int type = 1) { return m_Link.Open(4, "127.0.0.1", m_Peer.GetPort(), 20, 2000, type); }

  std::function<std::string(std::string const &)> m_Answer = [](std::string const &)
  { return std::string(",0,OK"); };
  std::shared_ptr<FakeClock> m_Clock = std::make_shared<FakeClock>();
  Clock::Scope m_Scope{m_Clock};
  LoopbackPeer m_Peer{[this](std::string &pending)
                      {
                        std::string reply;
                        std::string frame;
                        while (TakeFrame(pending, frame))
                        {
                          std::string const answer = m_Answer(frame.substr(5));
                          if (answer != "-")
                          {
                            reply +=
                                answer.rfind("RAW:", 0) == 0 ? answer.substr(4) : Frame(answer);
                          }
                        }
                        return reply;
                      }};
  ManagedCameraInterface m_Link;
};
} // namespace

TEST_F(CameraLinkTest, CommandFrames)
{
  ASSERT_EQ(Open(), KVX_SUCCESS);
  EXPECT_EQ(m_Peer.Received(), "0009,17,4");
  char reply[TCPBaseFunctionalityAndUtil::ReplySize];
  char empty[] = "";
  EXPECT_EQ(m_Link.SendAndWait(empty, 0, reply), KVX_SUCCESS);
  EXPECT_EQ(Hex(m_Peer.Received().substr(9)), "30 30 30 35 2C");
  EXPECT_STREQ(reply, "OK");
  char command[] = "6, 0, 0, 99";
  EXPECT_EQ(m_Link.SendNoWait(command, 0), KVX_SUCCESS);
  ASSERT_TRUE(m_Peer.WaitUntilIdle());
  EXPECT_EQ(m_Peer.Received().substr(14), "0010,6, 0, 0, 99");

  ManagedCameraInterface pantilt;
  ASSERT_EQ(pantilt.Open(0, "127.0.0.1", m_Peer.GetPort(), 20, 2000, 2), KVX_SUCCESS);
  EXPECT_EQ(m_Peer.Received().substr(30), "0006,1");
  pantilt.Close();
  m_Link.Close();
  EXPECT_EQ(m_Link.Open(0, "127.0.0.1", m_Peer.GetPort(), 20, 2000, 3),
            KVX_UNSUPPORTED_FUNCTION_CALL);
}

TEST_F(CameraLinkTest, RepliesGiveCodeAndText)
{
  ASSERT_EQ(Open(), KVX_SUCCESS);
  struct Case
  {
    char const *Frame;
    int Code;
    char const *Reply;
  };
  Case const cases[] = {
      {"0009,0,OK", 0, "OK"},
      {"000D,183,Late", 183 | 0x8000, "Late"},
      {"0008,X,Y", KVX_SOCKET_BAD_RESPONSE, ""},
      {"0008,30,", 30, ""},
      // No comma among the first eight payload characters: code 0, the text
      // from the ninth on.
      {"000F,abcdefghij", 0, "ij"},
  };
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.Frame);
    std::string const frame = c.Frame;
    m_Answer = [frame](std::string const &) { return "RAW:" + frame; };
    char reply[TCPBaseFunctionalityAndUtil::ReplySize];
    char command[] = "5";
    int const err = m_Link.SendAndWait(command, 0, reply);
    EXPECT_EQ(err, c.Code);
    if (c.Code != KVX_SOCKET_BAD_RESPONSE)
    {
      EXPECT_STREQ(reply, c.Reply);
    }
    if (c.Code & 0x8000)
    {
      EXPECT_STREQ(ErrorHelper::GetErrorMessage(err), c.Reply);
    }
  }
}

TEST_F(CameraLinkTest, LongRepliesAreCutToTheReplyBuffer)
{
  ASSERT_EQ(Open(), KVX_SUCCESS);
  std::string const text(900, 'r');
  m_Answer = [&](std::string const &) { return ",0," + text; };
  char reply[TCPBaseFunctionalityAndUtil::ReplySize + 8];
  std::memset(reply, '#', sizeof reply);
  char command[] = "5";
  EXPECT_EQ(m_Link.SendAndWait(command, 0, reply), KVX_SUCCESS);
  EXPECT_EQ(std::strlen(reply), static_cast<size_t>(TCPBaseFunctionalityAndUtil::ReplySize - 1));
  EXPECT_EQ(reply[TCPBaseFunctionalityAndUtil::ReplySize], '#');
}

TEST_F(CameraLinkTest, NoReplyTimesOutAndNoConnectionIsReported)
{
  ASSERT_EQ(Open(), KVX_SUCCESS);
  m_Answer = [](std::string const &) { return std::string("-"); };
  char reply[TCPBaseFunctionalityAndUtil::ReplySize];
  char command[] = "5";
  int64_t const start = m_Clock->GetTime();
  int const err = m_Link.SendAndWait(command, 0, reply);
  EXPECT_EQ(err, KVX_COMMAND_TIMEOUT | 0x8000);
  EXPECT_GE(m_Clock->GetTime() - start, 2000);
  EXPECT_NE(std::string(reply).find("Timeout waiting for camera server response"),
            std::string::npos);
  EXPECT_NE(std::string(reply).find("Command sent was:,5"), std::string::npos);

  m_Link.Close();
  int const closed = m_Link.SendAndWait(command, 0, reply);
  EXPECT_EQ(closed, KVX_CONNECTION_CLOSED | 0x8000);
  EXPECT_NE(std::string(reply).find("the server is not active"), std::string::npos);
}

TEST_F(CameraLinkTest, ReopensAfterClose)
{
  ASSERT_EQ(Open(), KVX_SUCCESS);
  m_Link.Close();
  EXPECT_FALSE(m_Link.IsConnected());
  ASSERT_EQ(m_Link.OpenRecovery(), KVX_SUCCESS);
  EXPECT_TRUE(m_Link.IsConnected());
  EXPECT_EQ(m_Peer.GetConnectionCount(), 2);
  // Opening an open link is refused.
  int const again = Open();
  EXPECT_EQ(again, KVX_COULD_NOT_CONNECT_TO_ANY_CAMERA | 0x8000);
  EXPECT_NE(std::string(ErrorHelper::GetErrorMessage(again)).find("Illegal Open for Server"),
            std::string::npos);
}

TEST_F(CameraLinkTest, TimeOutsAreRetriedThreeTimesTenSecondsApart)
{
  ASSERT_EQ(Open(), KVX_SUCCESS);
  kvx::testing::LogCapture log;
  int commands = 0;
  m_Answer = [&](std::string const &command)
  {
    if (command.rfind("17,", 0) == 0)
    {
      return std::string(",0,OK");
    }
    ++commands;
    return std::string(",183,Late");
  };
  char reply[TCPBaseFunctionalityAndUtil::ReplySize];
  char command[] = "6, 0";
  int const err = m_Link.SendAndWaitWithRetries(command, 0, reply);
  EXPECT_EQ(ErrorHelper::GetErrorWithoutCustomMessageFlag(err), KVX_COMMAND_TIMEOUT);
  EXPECT_EQ(commands, 4);
  std::vector<int64_t> const sleeps = m_Clock->GetSleeps();
  EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 10000), 3);
  EXPECT_EQ(m_Peer.GetConnectionCount(), 4); // a fresh connection for every retry
  EXPECT_TRUE(log.Contains("Retry of Camera Operation, local retry count = 3"));

  // Other codes come back at once; success ends the retries.
  commands = 0;
  m_Answer = [&](std::string const &)
  {
    ++commands;
    return std::string(",77,Other");
  };
  EXPECT_EQ(ErrorHelper::GetErrorWithoutCustomMessageFlag(
                m_Link.SendAndWaitWithRetries(command, 0, reply)),
            77);
  EXPECT_EQ(commands, 1);
  m_Answer = [&](std::string const &) { return std::string(",0,Done"); };
  EXPECT_EQ(m_Link.SendAndWaitWithRetries(command, 0, reply), KVX_SUCCESS);
  EXPECT_STREQ(reply, "Done");
}

TEST_F(CameraLinkTest, FailedReopeningIsLoggedAndCountsAsAnUnusableCamera)
{
  ASSERT_EQ(Open(), KVX_SUCCESS);
  kvx::testing::LogCapture log;
  m_Answer = [](std::string const &) { return std::string(",183,Late"); };
  char reply[TCPBaseFunctionalityAndUtil::ReplySize];
  char command[] = "6";
  int const err = m_Link.SendAndWaitWithRetries(command, 0, reply);
  // The reopening's own "17,4" timed out too: no connection for the last attempts.
  EXPECT_EQ(err, KVX_UNABLE_TO_INITIALIZE_CANON);
  EXPECT_TRUE(log.Contains("Re-Open of camera sever failed"));
}
