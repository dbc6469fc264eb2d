#include "kvxWindowsRemoteDisplayInterface.h"
#include "kvxErrorHelper.h"
#include "kvxNetDisplayPeer.h"
#include "kvxNetDisplayService.h"
#include "kvxRemoteComputers.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <arpa/inet.h>
#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using kvx::WindowsRemoteDisplayInterface;
using Picture = kvx::Data2D<unsigned char, 3>;

namespace
{
// The display program's stand-in, bound to 127.0.0.2: an address that is
// not this computer's own.
class RemoteObjectTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kvx::NetDisplayPeer::Options options;
    options.Address = Address;
    options.Root = m_Remote.Path();
    options.Width = 1280;
    options.Height = 800;
    options.OffsetX = 1920;
    m_Peer = std::make_unique<kvx::NetDisplayPeer>(options);
    std::string error;
    ASSERT_TRUE(m_Peer->Start(error)) << error;
    m_Port = std::make_unique<kvx::testing::ScopedSettings>(
        "NetDisplayPort = " + std::to_string(m_Peer->GetPort()) + "\n");
    ASSERT_FALSE(m_Connector->IsDNSAddressTheLocalComputer(Address));
  }
  std::string Message(int code) const { return kvx::ErrorHelper::GetErrorMessage(code); }

  static constexpr char const *Address = "127.0.0.2";
  kvx::testing::ScratchDir m_Remote;
  kvx::testing::ScopedTempDirectory m_Temp;
  std::unique_ptr<kvx::NetDisplayPeer> m_Peer;
  std::unique_ptr<kvx::testing::ScopedSettings> m_Port;
  kvx::SmartPointer<WindowsRemoteDisplayInterface> m_Connector =
      kvx::MakeNew<WindowsRemoteDisplayInterface>();
};

// A loopback port that nothing listens on: a switched-off computer.
int ClosedPort()
{
  int const fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

TEST(WindowsRemoteDisplayInterface, TheObjectAddressCarriesTheDecimalPort)
{
  kvx::testing::ScopedSettings port("NetDisplayPort = 0815\n");
  EXPECT_EQ(WindowsRemoteDisplayInterface::ObjectAddress("10.0.0.5"),
            "tcp://10.0.0.5:815/NetDisplay");
}

TEST_F(RemoteObjectTest, OnlyTheSameVersionTextStartsTheDisplay)
{
  m_Connector->SetRemoteScreenType(static_cast<kvx::RemoteDisplayInterface::RemoteScreenType>(3));
  EXPECT_EQ(m_Connector->StartDisplayOnRemoteComputer(Address), 0);
  EXPECT_TRUE(m_Peer->IsStarted());
  EXPECT_EQ(m_Peer->GetScreenType(), 3);

  std::string version = kvx::remoting::VersionInfo::GetVersion();
  for (char &c : version)
  {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  m_Peer->SetVersion(version);
  kvx::testing::LogCapture log;
  int const code = m_Connector->StartDisplayOnRemoteComputer(Address);
  EXPECT_EQ(code, 47 | 0x8000);
  EXPECT_EQ(Message(code), "Network display with address 127.0.0.2 is running a mismatched "
                           "version of the software.");
  EXPECT_TRUE(log.Contains("Remote version of Netlib does not agree with the local version"));
  EXPECT_TRUE(log.Contains("Remote version" + version));
}

TEST_F(RemoteObjectTest, ASwitchedOffComputerFailsOnlyWhereItMatters)
{
  kvx::testing::ScopedSettings off("NetDisplayPort = " + std::to_string(ClosedPort()) + "\n");
  auto picture = kvx::MakeNew<Picture>();
  picture->SetWidth(2);
  picture->SetHeight(2);
  picture->Allocate();
  picture->Zero();
  unsigned char const colour[3] = {1, 2, 3};
  char text[] = "hello";
  EXPECT_EQ(m_Connector->StopDisplayOnRemoteComputer(Address), 0);
  EXPECT_EQ(m_Connector->SendClearDisplayToRemoteComputer(Address), 0);
  EXPECT_EQ(m_Connector->SendBitmapToDisplayOnRemoteComputer(picture, Address, 0, 0, 2, 2), 0);
  EXPECT_EQ(m_Connector->DisplayBitmapsOnRemoteComputer(Address), 0);
  EXPECT_EQ(m_Connector->DrawLineOnComponentDisplay(Address, colour, 0, 0, 1, 1), 0);
  EXPECT_EQ(m_Connector->SendStringToComponentDisplay(Address, 0, 0, colour, text, 12), 0);
  int const start = m_Connector->StartDisplayOnRemoteComputer(Address);
  EXPECT_EQ(start, 47 | 0x8000);
  EXPECT_EQ(Message(start), "Could not start network display with address 127.0.0.2.");
  int x = 5, y = 5, w = 5, h = 5;
  EXPECT_EQ(m_Connector->GetRemoteDisplayWindowBounds(Address, x, y, w, h), 151 | 0x8000);
  EXPECT_EQ(x + y + w + h, 0);
  // The size is left as it was.
  EXPECT_EQ(m_Connector->GetWidthHeightOfDisplayOnRemoteComputer(Address, w, h), 0);
  EXPECT_EQ(w + h, 0);
  EXPECT_TRUE(m_Peer->GetCalls().empty());
}

TEST_F(RemoteObjectTest, ASizeNoDisplayCanBeIsRefusedWithTheValue)
{
  kvx::testing::LogCapture log;
  for (auto const &size : {std::make_pair(100000, 100000), std::make_pair(2147483647, 48),
                           std::make_pair(0, 0), std::make_pair(-5, 48)})
  {
    m_Peer->SetReportedSize(size.first, size.second);
    // The display program sends unsigned sizes: -5 arrives as 4294967291.
    std::string const shown = std::to_string(static_cast<uint32_t>(size.first)) + "x" +
                              std::to_string(static_cast<uint32_t>(size.second));
    int w = 7, h = 7;
    int const code = m_Connector->GetWidthHeightOfDisplayOnRemoteComputer(Address, w, h);
    EXPECT_EQ(code, 151 | 0x8000) << shown;
    EXPECT_NE(Message(code).find(shown), std::string::npos) << Message(code);
    EXPECT_EQ(w + h, 14) << "the size is left as it was";
    int x = 5, y = 5;
    EXPECT_EQ(m_Connector->GetRemoteDisplayWindowBounds(Address, x, y, w, h), 151 | 0x8000);
    EXPECT_EQ(x + y + w + h, 0);
    EXPECT_TRUE(log.Contains(shown)) << shown;
  }
}

TEST_F(RemoteObjectTest, DrawingReachesTheScreenInTheRightColours)
{
  unsigned char const red[3] = {0, 0, 255};
  EXPECT_EQ(m_Connector->DrawLineOnComponentDisplay(Address, red, 0, 0, 9, 0), 0);
  ASSERT_EQ(m_Peer->GetLines().size(), 1u);
  EXPECT_EQ(m_Peer->GetLines()[0].Color, 0xFFFF0000u);
  char text[] = "Projector 2";
  EXPECT_EQ(m_Connector->SendStringToComponentDisplay(Address, 4, 5, red, text, 30), 0);
  ASSERT_EQ(m_Peer->GetTexts().size(), 1u);
  EXPECT_EQ(m_Peer->GetTexts()[0].Value, "Projector 2");
  EXPECT_EQ(m_Peer->GetTexts()[0].Color, 0xFFFF0000u);

  auto picture = kvx::MakeNew<Picture>();
  picture->SetWidth(3);
  picture->SetHeight(2);
  picture->Allocate();
  picture->Zero();
  picture->GetPixel(2, 1)[1] = 99;
  EXPECT_EQ(m_Connector->SendBitmapToDisplayOnRemoteComputer(picture, Address, 100, 50, 103, 52),
            0);
  EXPECT_EQ(m_Connector->DisplayBitmapsOnRemoteComputer(Address), 0);
  std::vector<uint8_t> const screen = m_Peer->GetScreen();
  EXPECT_EQ(screen[(51u * 1280u + 102u) * 3u + 1u], 99);

  int x = 0, y = 0, w = 0, h = 0;
  EXPECT_EQ(m_Connector->GetRemoteDisplayWindowBounds(Address, x, y, w, h), 0);
  EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{1920, 0, 1280, 800}));
}

TEST_F(RemoteObjectTest, TheWarpSwitchIsNotImplementedOnThisComputer)
{
  char host[256] = "";
  ::gethostname(host, sizeof host - 1);
  EXPECT_EQ(m_Connector->EnableWarp(host), 50);
  EXPECT_EQ(m_Connector->DisableWarp(host), 50);
  EXPECT_TRUE(m_Peer->GetCalls().empty());

  EXPECT_EQ(m_Connector->EnableWarp(Address), 0);
  EXPECT_TRUE(m_Peer->IsWarpEnabled());
  EXPECT_EQ(m_Connector->DisableWarp(Address), 0);
  EXPECT_FALSE(m_Peer->IsWarpEnabled());
}

TEST_F(RemoteObjectTest, TheRemoteObjectsCodeComesBackWithItsText)
{
  std::string const local = m_Temp.File("chromium.conf");
  kvx::testing::WriteFile(local, "tiles 4\n");
  EXPECT_EQ(m_Connector->UploadFileToRemoteComputer(Address, local.c_str(), "conf\\chromium.conf"),
            0);
  EXPECT_EQ(kvx::testing::ReadFile(m_Remote.File("conf/chromium.conf")), "tiles 4\n");

  int const code =
      m_Connector->UploadFileToRemoteComputer(Address, local.c_str(), "..\\..\\chromium.conf");
  EXPECT_EQ(code, 110 | 0x8000);
  EXPECT_EQ(Message(code),
            "Access denied: ..\\..\\chromium.conf lies outside the display's folder");

  EXPECT_EQ(m_Connector->UploadFileToRemoteComputer(Address, m_Temp.File("none").c_str(), "x"),
            3 | 0x8000);
  kvx::testing::ScopedSettings off("NetDisplayPort = " + std::to_string(ClosedPort()) + "\n");
  int const failed = m_Connector->UploadFileToRemoteComputer(Address, local.c_str(), "x.conf");
  EXPECT_EQ(failed, 151 | 0x8000);
  EXPECT_EQ(Message(failed).rfind("Failed to upload file '", 0), 0u);
}

TEST_F(RemoteObjectTest, RemoteProgramsStartRunAndAreKilled)
{
  std::wstring const folder(m_Remote.Path().begin(), m_Remote.Path().end());
  EXPECT_EQ(m_Connector->RunExecutableOnRemoteComputer(Address, L"/usr/bin/touch", L"ran", 10000,
                                                       folder.c_str()),
            0);
  EXPECT_TRUE(std::filesystem::exists(m_Remote.File("ran")));
  EXPECT_EQ(m_Connector->RunExecutableOnRemoteComputer(Address, L"/usr/bin/false", L"", 10000, L""),
            134 | 0x8000);

  int process = -1;
  ASSERT_EQ(
      m_Connector->StartExecutableOnRemoteMachine(Address, L"/usr/bin/sleep", L"30", L"", process),
      0);
  bool finished = true, killed = false;
  EXPECT_EQ(m_Connector->IsExecutableFinished(Address, process, finished), 0);
  EXPECT_FALSE(finished);
  EXPECT_EQ(m_Connector->KillExecution(Address, process, killed), 0);
  EXPECT_TRUE(killed);
  EXPECT_EQ(m_Connector->IsExecutableFinished(Address, process, finished), 0);
  EXPECT_TRUE(finished);
  EXPECT_EQ(m_Connector->IsExecutableFinished(Address, 999, finished), 151 | 0x8000);
}

TEST_F(RemoteObjectTest, FilesAndMeshesGoToTheDisplaysFolder)
{
  kvx::testing::WriteFile(m_Temp.File("a.bin"), "abc");
  char local[] = "a.bin", remote[] = "copy.bin";
  EXPECT_EQ(m_Connector->UploadFileToComponentDisplay(Address, local, remote), 0);
  EXPECT_EQ(kvx::testing::ReadFile(m_Remote.File("copy.bin")), "abc");
  char missing[] = "none.bin";
  EXPECT_EQ(m_Connector->UploadFileToComponentDisplay(Address, missing, remote), 25 | 0x8000);

  char down[] = "sub/../../got.bin";
  EXPECT_EQ(m_Connector->DownloadFileFromComponentDisplay(Address, down, remote), 0);
  EXPECT_EQ(kvx::testing::ReadFile(m_Temp.File("got.bin")), "abc");
  char absent[] = "absent.bin";
  EXPECT_EQ(m_Connector->DownloadFileFromComponentDisplay(Address, down, absent), 1);

  EXPECT_EQ(m_Connector->UploadMeshToRemoteComputer(Address, m_Temp.File("a.bin").c_str(), "m.x"),
            0);
  EXPECT_EQ(kvx::testing::ReadFile(m_Remote.File("m.x")), "abc");
  EXPECT_EQ(m_Connector->UploadMeshToRemoteComputer(Address, m_Temp.File("no.x").c_str(), "m.x"),
            3 | 0x8000);
}

// The computer list hands the warp switch of a listed computer to its
// working connector.
TEST_F(RemoteObjectTest, TheComputerListSwitchesTheWarpThroughTheConnector)
{
  kvx::testing::ScopedSettings list("NetworkDisplayDNSAddresses = 127.0.0.1 127.0.0.2\n"
                                    "NetDisplayPort = " +
                                    std::to_string(m_Peer->GetPort()) + "\n");
  auto computers = kvx::MakeNew<kvx::RemoteComputers>();
  computers->ClassInitialize();
  computers->SetRemoteDisplayConnector(m_Connector);
  ASSERT_EQ(computers->GetNumComputer(), 2);
  EXPECT_EQ(computers->EnableQuorvaneWarp(computers->GetNthComputerAddress(1)), 0);
  EXPECT_TRUE(m_Peer->IsWarpEnabled());
  EXPECT_EQ(computers->EnableQuorvaneWarp("10.9.9.9") & 0x7FFF, 47);
}
} // namespace
