#include "kvxVistaRemoteDisplayInterface.h"
#include "kvxErrorHelper.h"
#include "kvxFTPServerFixture.h"
#include "kvxFakeClock.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <arpa/inet.h>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using kvx::VistaRemoteDisplayInterface;
using Picture = kvx::Data2D<unsigned char, 3>;

namespace
{
// A Vista Spyder's command port on a free loopback port. Serve() takes the
// datagrams that arrived (waiting up to a millisecond of real time) and
// answers each with the next scripted answer; an answer may come from a
// stranger's address (127.0.0.2) instead of the processor's.
class SpyderPeer
{
public:
  struct Answer
  {
    std::string Text;
    bool FromStranger = false;
  };

  SpyderPeer()
  {
    m_Socket = Bound("127.0.0.1", 0);
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(m_Socket, reinterpret_cast<sockaddr *>(&address), &length);
    m_Port = ntohs(address.sin_port);
    m_Stranger = Bound("127.0.0.2", 0);
  }
  ~SpyderPeer()
  {
    ::close(m_Socket);
    ::close(m_Stranger);
  }
  int GetPort() const { return m_Port; }
  void Script(std::vector<std::vector<Answer>> answers)
  {
    m_Script.assign(answers.begin(), answers.end());
  }
  std::vector<std::string> const &Received() const { return m_Received; }

  void Serve()
  {
    pollfd p{m_Socket, POLLIN, 0};
    while (::poll(&p, 1, 1) > 0)
    {
      char buffer[2048];
      sockaddr_in client{};
      socklen_t length = sizeof client;
      ssize_t const n = ::recvfrom(m_Socket, buffer, sizeof buffer, 0,
                                   reinterpret_cast<sockaddr *>(&client), &length);
      if (n < 0)
      {
        return;
      }
      m_Received.emplace_back(buffer, static_cast<size_t>(n));
      if (m_Script.empty())
      {
        continue;
      }
      for (Answer const &answer : m_Script.front())
      {
        ::sendto(answer.FromStranger ? m_Stranger : m_Socket, answer.Text.data(),
                 answer.Text.size(), 0, reinterpret_cast<sockaddr *>(&client), length);
      }
      m_Script.pop_front();
    }
  }

private:
  static int Bound(char const *host, int port)
  {
    int const fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, host, &address.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    return fd;
  }

  int m_Socket = -1;
  int m_Stranger = -1;
  int m_Port = 0;
  std::deque<std::vector<Answer>> m_Script;
  std::vector<std::string> m_Received;
};

std::string Datagram(std::string const &command)
{
  return std::string("spyder\0\0\0\0", 10) + command;
}

class VistaTest : public ::testing::Test
{
protected:
  VistaTest()
  {
    m_Clock->SetSleepHook([this](int64_t) { m_Peer.Serve(); });
  }
  kvx::SmartPointer<Picture> MakePicture()
  {
    auto picture = kvx::MakeNew<Picture>();
    picture->SetWidth(8);
    picture->SetHeight(4);
    picture->Allocate();
    picture->Zero();
    picture->GetPixel(2, 1)[0] = 200;
    return picture;
  }
  std::string Message(int code) const { return kvx::ErrorHelper::GetErrorMessage(code); }
  std::string Settings(std::string const &more = "") const
  {
    return "VistaSpyderCommandPort = " + std::to_string(m_Peer.GetPort()) + "\n" + more;
  }

  SpyderPeer m_Peer;
  kvx::testing::ScopedTempDirectory m_Temp;
  std::shared_ptr<kvx::FakeClock> m_Clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope m_ClockScope{m_Clock};
  kvx::SmartPointer<VistaRemoteDisplayInterface> m_Spyder =
      kvx::MakeNew<VistaRemoteDisplayInterface>();
};

TEST_F(VistaTest, TheClearCommandIsOneFifteenByteDatagram)
{
  kvx::testing::ScopedSettings settings(Settings());
  m_Peer.Script({{{"0"}}});
  EXPECT_EQ(m_Spyder->SendClearDisplayToRemoteComputer("127.0.0.1:3"), 0);
  ASSERT_EQ(m_Peer.Received().size(), 1u);
  EXPECT_EQ(m_Peer.Received()[0], Datagram("CSO 3"));
  EXPECT_EQ(m_Peer.Received()[0].size(), 15u);
}

TEST_F(VistaTest, OnlyTheAnswerZeroIsSuccess)
{
  kvx::testing::ScopedSettings settings(Settings());
  kvx::testing::LogCapture log;
  for (char const *answer : {"00", "1"})
  {
    m_Peer.Script({{{answer}}});
    // The clear logs the failure and still succeeds.
    EXPECT_EQ(m_Spyder->SendClearDisplayToRemoteComputer("127.0.0.1:3"), 0);
    EXPECT_TRUE(log.Contains(std::string("Vista command failed: ") + answer)) << log.Text();
  }
}

TEST_F(VistaTest, AnAnswerFromAnotherHostIsIgnored)
{
  kvx::testing::ScopedSettings settings(Settings());
  kvx::testing::LogCapture log;
  m_Peer.Script({{{"0", true}}});
  EXPECT_EQ(m_Spyder->SendClearDisplayToRemoteComputer("127.0.0.1:2"), 0);
  EXPECT_TRUE(log.Contains("Vista command failed")) << log.Text();
  // The wait for the answer is bounded.
  EXPECT_GE(m_Clock->GetTime(), VistaRemoteDisplayInterface::ReceiveTimeOut);
  EXPECT_LT(m_Clock->GetTime(), VistaRemoteDisplayInterface::ReceiveTimeOut + 100);

  log.Clear();
  m_Peer.Script({{{"1", true}, {"0"}}});
  EXPECT_EQ(m_Spyder->SendClearDisplayToRemoteComputer("127.0.0.1:2"), 0);
  EXPECT_FALSE(log.Contains("Vista command failed")) << log.Text();
}

TEST_F(VistaTest, AShownPictureIsUploadedThenClearedAndLoaded)
{
  kvx::testing::ScratchDir root;
  std::filesystem::create_directory(root.File("Images"));
  kvx::testing::FTPServer server(root.Path(), "spyder", "spyder");
  ASSERT_GT(server.GetPort(), 0);
  kvx::testing::ScopedSettings settings(Settings(
      "VistaSpyderFTPLogin = spyder\nFTPPortNumber = " + std::to_string(server.GetPort()) + "\n"));
  m_Peer.Script({{{"0"}}, {{"1"}}});
  int const code =
      m_Spyder->SendBitmapToDisplayOnRemoteComputer(MakePicture(), "127.0.0.1:4", 0, 0, 8, 4);
  EXPECT_EQ(code, 105 | 0x8000);
  EXPECT_EQ(Message(code), "1");
  EXPECT_EQ(m_Peer.Received(),
            (std::vector<std::string>{Datagram("CSO 4"), Datagram("LSO temp.bmp 4")}));
  EXPECT_EQ(kvx::testing::ReadFile(root.File("Images/temp.bmp")),
            kvx::testing::ReadFile(m_Temp.File("temp.bmp")));
  EXPECT_EQ(m_Clock->GetSleeps().back(), VistaRemoteDisplayInterface::ShowWait);
}

TEST_F(VistaTest, TheFakeProcessorStillUploadsButSendsNoCommand)
{
  kvx::testing::ScratchDir root;
  std::filesystem::create_directory(root.File("Images"));
  kvx::testing::FTPServer server(root.Path(), "spyder", "spyder");
  ASSERT_GT(server.GetPort(), 0);
  kvx::testing::ScopedSettings settings(
      Settings("FakeVistaSpyder = 1\nVistaSpyderFTPLogin = spyder\nFTPPortNumber = " +
               std::to_string(server.GetPort()) + "\n"));
  EXPECT_EQ(m_Spyder->SendBitmapToDisplayOnRemoteComputer(MakePicture(), "127.0.0.1:4", 0, 0, 8, 4),
            0);
  EXPECT_TRUE(m_Peer.Received().empty());
  EXPECT_FALSE(kvx::testing::ReadFile(root.File("Images/temp.bmp")).empty());
  EXPECT_EQ(m_Clock->GetSleeps().back(), 1500);
}

TEST_F(VistaTest, AFailedUploadSendsNoCommand)
{
  kvx::testing::ScopedSettings settings(Settings("FTPPortNumber = 1\n"));
  int const code =
      m_Spyder->SendBitmapToDisplayOnRemoteComputer(MakePicture(), "127.0.0.1:4", 0, 0, 8, 4);
  EXPECT_EQ(code, 147 | 0x8000);
  EXPECT_EQ(Message(code).rfind("Could not upload file to device 127.0.0.1", 0), 0u);
  EXPECT_TRUE(m_Peer.Received().empty());

  kvx::testing::LogCapture log;
  EXPECT_EQ(m_Spyder->SendBitmapToDisplayOnRemoteComputer(MakePicture(), "127.0.0.1", 0, 0, 8, 4),
            1);
  EXPECT_TRUE(log.Contains("Expected a : in DNS address string"));
}

TEST_F(VistaTest, TheSizeComesFromTheClampedSettings)
{
  int width = 0, height = 0;
  EXPECT_EQ(m_Spyder->GetWidthHeightOfDisplayOnRemoteComputer("x:1", width, height), 0);
  EXPECT_EQ(std::make_pair(width, height), std::make_pair(1024, 768));
  kvx::testing::ScopedSettings settings("VistaDisplayWidth = 500\nVistaDisplayHeight = 1080\n");
  EXPECT_EQ(m_Spyder->GetWidthHeightOfDisplayOnRemoteComputer("x:1", width, height), 0);
  EXPECT_EQ(std::make_pair(width, height), std::make_pair(800, 1080));
  EXPECT_FALSE(m_Spyder->IsDNSAddressTheLocalComputer("127.0.0.1:1"));
  EXPECT_EQ(m_Spyder->EnableWarp("x:1"), 50);
  EXPECT_EQ(m_Spyder->DrawLineOnComponentDisplay("x:1", nullptr, 0, 0, 1, 1), 0);
  EXPECT_EQ(m_Spyder->PlayMovieOnRemoteComputer("x:1", L"a", L"b"), 1);
}
} // namespace
