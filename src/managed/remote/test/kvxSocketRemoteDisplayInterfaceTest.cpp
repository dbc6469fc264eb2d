#include "kvxSocketRemoteDisplayInterface.h"
#include "kvxErrorHelper.h"
#include "kvxFakeClock.h"
#include "kvxNetDisplayPeer.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

using kvx::SocketRemoteDisplayInterface;
using Picture = kvx::Data2D<unsigned char, 3>;

namespace
{
std::string Number(int32_t value)
{
  auto const word = static_cast<uint32_t>(value);
  return {static_cast<char>(word >> 24), static_cast<char>(word >> 16),
          static_cast<char>(word >> 8), static_cast<char>(word)};
}

// The display program's stand-in on a free loopback port, and the connector
// pointed at that port.
class SocketConnectorTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kvx::NetDisplayPeer::Options options;
    options.Root = m_Remote.Path();
    m_Peer = std::make_unique<kvx::NetDisplayPeer>(options);
    std::string error;
    ASSERT_TRUE(m_Peer->Start(error)) << error;
    m_Port = std::make_unique<kvx::testing::ScopedSettings>(
        "NetDisplayPort = " + std::to_string(m_Peer->GetPort()) + "\n");
  }
  // The bytes of the one connection the operation made.
  std::string Sent() const
  {
    std::vector<std::string> const connections = m_Peer->GetConnections();
    return connections.empty() ? "" : connections.back();
  }
  std::string Message(int code) const { return kvx::ErrorHelper::GetErrorMessage(code); }

  kvx::testing::ScratchDir m_Remote;
  kvx::testing::ScopedTempDirectory m_Temp;
  std::unique_ptr<kvx::NetDisplayPeer> m_Peer;
  std::unique_ptr<kvx::testing::ScopedSettings> m_Port;
  kvx::SmartPointer<SocketRemoteDisplayInterface> m_Connector =
      kvx::MakeNew<SocketRemoteDisplayInterface>();
};

TEST_F(SocketConnectorTest, CommandsTextsAndColoursGoOnTheWireAsTheProtocolSays)
{
  EXPECT_EQ(m_Connector->SendClearDisplayToRemoteComputer("127.0.0.1"), 0);
  EXPECT_EQ(Sent(), std::string("\x06") + "Clear\n");

  // A 200-byte field: the carriage returns around a 198-character text.
  std::string text(198, 'w');
  unsigned char const red[3] = {0, 0, 255};
  EXPECT_EQ(m_Connector->SendStringToComponentDisplay("127.0.0.1", 5, 6, red, text.data(), 24), 0);
  EXPECT_EQ(Sent(), std::string("\x09") + "DrawText\n" + "\xC8\x01" + "\r" + text + "\r" +
                        Number(255) + Number(0) + Number(0) + Number(5) + Number(6) + Number(24));
  ASSERT_EQ(m_Peer->GetTexts().size(), 1u);
  EXPECT_EQ(m_Peer->GetTexts()[0].Value, text);

  // The colour's third byte goes first.
  unsigned char const blue[3] = {255, 0, 0};
  EXPECT_EQ(m_Connector->DrawLineOnComponentDisplay("127.0.0.1", blue, 1, 2, 3, 4), 0);
  EXPECT_EQ(Sent(), std::string("\x09") + "DrawLine\n" + Number(0) + Number(0) + Number(255) +
                        Number(1) + Number(2) + Number(3) + Number(4));
}

TEST_F(SocketConnectorTest, ABitmapIsSentWithItsPlaceAndShownOnDisplay)
{
  auto picture = kvx::MakeNew<Picture>();
  picture->SetWidth(30);
  picture->SetHeight(40);
  picture->Allocate();
  picture->Zero();
  picture->GetPixel(0, 0)[2] = 200; // red in the top left corner
  EXPECT_EQ(m_Connector->SendBitmapToDisplayOnRemoteComputer(picture, "127.0.0.1", 10, 20, 40, 60),
            0);
  std::string const sent = Sent();
  EXPECT_EQ(sent.substr(0, 12), std::string("\x0B") + "SendBitmap\r");
  EXPECT_EQ(sent.substr(sent.size() - 16), Number(10) + Number(20) + Number(40) + Number(60));
  std::vector<uint8_t> screen = m_Peer->GetScreen();
  size_t const corner = (20u * 1920u + 10u) * 3u;
  EXPECT_EQ(screen[corner + 2], 0) << "shown before DisplayBitmaps";
  EXPECT_EQ(m_Connector->DisplayBitmapsOnRemoteComputer("127.0.0.1"), 0);
  screen = m_Peer->GetScreen();
  EXPECT_EQ(screen[corner + 2], 200);
  EXPECT_EQ(screen[corner + 5], 0);
}

TEST_F(SocketConnectorTest, RepliesDecideTheResult)
{
  struct Case
  {
    std::string reply;
    int code;
  } const cases[] = {
      {"ERRORMesh file missing\r\n", 106 | 0x8000},
      {"", 0},
      {"ok", 0},
      {"ERRO", 0},
  };
  for (Case const &c : cases)
  {
    m_Peer->SetReply("Clear\n", c.reply);
    int const code = m_Connector->SendClearDisplayToRemoteComputer("127.0.0.1");
    EXPECT_EQ(code, c.code) << c.reply;
    if (code)
    {
      std::string const text = Message(code);
      EXPECT_EQ(text.rfind("Remote host 127.0.0.1 : port ", 0), 0u) << text;
      EXPECT_EQ(text.substr(text.size() - 19), ": Mesh file missing") << text;
    }
  }
}

TEST_F(SocketConnectorTest, TheDisplaySizeComesBeforeTheReply)
{
  int width = 0, height = 0;
  EXPECT_EQ(m_Connector->GetWidthHeightOfDisplayOnRemoteComputer("127.0.0.1", width, height), 0);
  EXPECT_EQ(std::make_pair(width, height), std::make_pair(1920, 1080));
  EXPECT_EQ(Sent(), std::string("\x0F") + "GetDisplaySize\n");

  m_Peer->SetReply("GetDisplaySize\n", "ERRORno screen\r");
  width = height = 7;
  EXPECT_EQ(m_Connector->GetWidthHeightOfDisplayOnRemoteComputer("127.0.0.1", width, height),
            106 | 0x8000);
  EXPECT_EQ(width + height, 14);
}

TEST_F(SocketConnectorTest, ASizeNoDisplayCanBeIsRefusedWithTheValue)
{
  kvx::testing::LogCapture log;
  for (auto const &size : {std::make_pair(100000, 100000), std::make_pair(2147483647, 48),
                           std::make_pair(0, 0), std::make_pair(-5, 48)})
  {
    m_Peer->SetReportedSize(size.first, size.second);
    int width = 7, height = 7;
    int const code =
        m_Connector->GetWidthHeightOfDisplayOnRemoteComputer("127.0.0.1", width, height);
    std::string const shown = std::to_string(size.first) + "x" + std::to_string(size.second);
    EXPECT_EQ(code, 107 | 0x8000) << shown; // KVX_SOCKET_BAD_RESPONSE
    EXPECT_NE(Message(code).find(shown), std::string::npos) << Message(code);
    EXPECT_TRUE(log.Contains(shown)) << shown;
    EXPECT_EQ(width + height, 14) << "the size is left as it was";
  }
}

TEST_F(SocketConnectorTest, ConnectionFailuresGiveTheirCodes)
{
  m_Peer->SetNoReply("Stop\n");
  int code = m_Connector->StopDisplayOnRemoteComputer("127.0.0.1");
  EXPECT_EQ(code, 105 | 0x8000);
  EXPECT_NE(Message(code).find(": No Response: Connection Timed Out"), std::string::npos);

  // A host name is refused before any connection.
  code = m_Connector->SendClearDisplayToRemoteComputer("localhost");
  EXPECT_EQ(code, 104 | 0x8000);
  EXPECT_EQ(m_Peer->GetConnections().size(), 1u);

  // After a failure the next exchange connects at once.
  EXPECT_EQ(m_Connector->SendClearDisplayToRemoteComputer("127.0.0.1"), 0);
}

TEST_F(SocketConnectorTest, ASilentDisplayIsGivenUpAfterSixHundredSeconds)
{
  m_Peer->SetSilent("Clear\n");
  auto clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope scope(clock);
  int const code = m_Connector->SendClearDisplayToRemoteComputer("127.0.0.1");
  EXPECT_EQ(code, 105 | 0x8000);
  EXPECT_NE(Message(code).find("No Response: Connection Timed Out"), std::string::npos);
  EXPECT_GE(clock->GetTime(), SocketRemoteDisplayInterface::ReadTimeOut);
  EXPECT_LT(clock->GetTime(), SocketRemoteDisplayInterface::ReadTimeOut + 1000);
}

TEST_F(SocketConnectorTest, TheStartStopsAtARefusedScreenType)
{
  m_Connector->SetRemoteScreenType(static_cast<kvx::RemoteDisplayInterface::RemoteScreenType>(2));
  EXPECT_EQ(m_Connector->StartDisplayOnRemoteComputer("127.0.0.1"), 0);
  EXPECT_TRUE(m_Peer->IsStarted());
  EXPECT_EQ(m_Peer->GetScreenType(), 2);
  EXPECT_EQ(Sent(), std::string("\x14") + "SetRemoteScreenType\n" + Number(2) + "\x06" + "Start\n");

  EXPECT_EQ(m_Connector->StopDisplayOnRemoteComputer("127.0.0.1"), 0);
  m_Peer->SetReply("SetRemoteScreenType\n", "ERRORno such screen\r\n");
  EXPECT_EQ(m_Connector->StartDisplayOnRemoteComputer("127.0.0.1"), 106 | 0x8000);
  EXPECT_FALSE(m_Peer->IsStarted());
  EXPECT_EQ(Sent().find("Start\n"), std::string::npos);
}

TEST_F(SocketConnectorTest, FilesTravelBothWaysInsideTheirFolders)
{
  kvx::testing::WriteFile(m_Temp.File("blend.bin"), std::string("\0\r\n\x01", 4));
  char local[] = "blend.bin", remote[] = "configs\\blend.bin";
  EXPECT_EQ(m_Connector->UploadFileToComponentDisplay("127.0.0.1", local, remote), 0);
  EXPECT_EQ(kvx::testing::ReadFile(m_Remote.File("blend.bin")), std::string("\0\r\n\x01", 4));

  char missing[] = "none.bin";
  EXPECT_EQ(m_Connector->UploadFileToComponentDisplay("127.0.0.1", missing, remote), 25 | 0x8000);

  // The download keeps only the last part of the caller's name.
  char escaping[] = "../../down.bin";
  EXPECT_EQ(m_Connector->DownloadFileFromComponentDisplay("127.0.0.1", escaping, remote), 0);
  EXPECT_EQ(kvx::testing::ReadFile(m_Temp.File("down.bin")), std::string("\0\r\n\x01", 4));
  // The download closed its connection: the next exchange goes through.
  EXPECT_EQ(m_Connector->SendClearDisplayToRemoteComputer("127.0.0.1"), 0);

  EXPECT_EQ(m_Connector->UploadMeshToRemoteComputer("127.0.0.1", m_Temp.File("no.mesh").c_str(),
                                                    "a.mesh"),
            3 | 0x8000);
  EXPECT_EQ(m_Connector->UploadMeshToRemoteComputer("127.0.0.1", m_Temp.File("blend.bin").c_str(),
                                                    "c:\\meshes\\a.mesh"),
            0);
  EXPECT_TRUE(std::filesystem::exists(m_Remote.File("a.mesh")));
}

TEST_F(SocketConnectorTest, TheLocalMeshCopyReplacesTheTargetAndMakesItsFolder)
{
  kvx::testing::WriteFile(m_Temp.File("source.mesh"), "new");
  kvx::testing::WriteFile(m_Temp.File("old/target.mesh"), "old");
  std::string const target = m_Temp.File("made/below/target.mesh");
  EXPECT_EQ(
      m_Connector->CopyMeshOnLocalComputer("x", m_Temp.File("source.mesh").c_str(), target.c_str()),
      0);
  EXPECT_EQ(kvx::testing::ReadFile(target), "new");
  EXPECT_EQ(
      m_Connector->CopyMeshOnLocalComputer("x", m_Temp.File("source.mesh").c_str(), target.c_str()),
      0);
  EXPECT_EQ(
      m_Connector->CopyMeshOnLocalComputer("x", m_Temp.File("none.mesh").c_str(), target.c_str()),
      3 | 0x8000);
  EXPECT_TRUE(m_Peer->GetConnections().empty());
}

TEST_F(SocketConnectorTest, TheUnservedOperationsAnswerTheirFixedCodes)
{
  EXPECT_EQ(m_Connector->EnableWarp("127.0.0.1"), 50);
  EXPECT_EQ(m_Connector->DisableWarp("127.0.0.1"), 50);
  int x = 3, y = 3, w = 3, h = 3;
  EXPECT_EQ(m_Connector->GetRemoteDisplayWindowBounds("127.0.0.1", x, y, w, h), 1);
  EXPECT_EQ(x + y + w + h, 12);
  EXPECT_EQ(m_Connector->GetFullComponentScreenBitmapFromItsDisplay(nullptr, "127.0.0.1"), 1);
  char host[256] = "";
  ::gethostname(host, sizeof host - 1);
  EXPECT_TRUE(m_Connector->IsDNSAddressTheLocalComputer(host));
  EXPECT_FALSE(m_Connector->IsDNSAddressTheLocalComputer("192.0.2.77"));
  EXPECT_TRUE(m_Peer->GetConnections().empty());
}
} // namespace
