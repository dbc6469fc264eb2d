#include "kvxNetworkDisplay.h"

#include "kvxDirectoryInitializer.h"
#include "kvxDisplayTestSupport.h"
#include "kvxErrorHelper.h"
#include "kvxFakeClock.h"
#include "kvxMemoryWindow.h"
#include "kvxNetworkComponentDisplay.h"
#include "kvxRecordingConnector.h"
#include "kvxRepeatedDisplay.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using kvx::SmartPointer;
using kvx::testing::RecordingConnector;
using Strings = std::vector<std::string>;

namespace
{
int Plain(int code)
{
  return kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(code);
}

SmartPointer<RecordingConnector> NewConnector()
{
  return kvx::MakeNew<RecordingConnector>();
}

// The calls of one kind ("Start", "Send", ...), in order.
Strings CallsOf(RecordingConnector const &connector, std::string const &kind)
{
  Strings found;
  for (std::string const &call : connector.Calls)
  {
    if (call.rfind(kind + " ", 0) == 0)
    {
      found.push_back(call);
    }
  }
  return found;
}

struct Rect
{
  int Left, Top, Right, Bottom;
  bool operator==(Rect const &o) const
  {
    return Left == o.Left && Top == o.Top && Right == o.Right && Bottom == o.Bottom;
  }
};

std::ostream &operator<<(std::ostream &os, Rect const &r)
{
  return os << "(" << r.Left << "," << r.Top << ")-(" << r.Right << "," << r.Bottom << ")";
}

std::vector<Rect> Monitors(kvx::Display const &display)
{
  std::vector<Rect> rects;
  for (int i = 0; i < display.GetNumMonitorUsed(); ++i)
  {
    Rect r{};
    display.GetGlobalMonitorCoordinates(i, r.Left, r.Top, r.Right, r.Bottom);
    rects.push_back(r);
  }
  return rects;
}

// A network display over remote computers whose screens the connector
// reports; the settings hold the addresses.
struct RemoteCluster : ::testing::Test
{
  void Make(std::string const &settingsText)
  {
    // The store holds one set of settings at a time.
    settings.reset();
    settings = std::make_unique<kvx::testing::ScopedSettings>(settingsText);
    display = kvx::MakeNew<kvx::NetworkDisplay>();
    display->GetRemoteComputers()->SetRemoteDisplayConnector(connector);
  }
  std::shared_ptr<kvx::FakeClock> clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope clockScope{clock};
  std::unique_ptr<kvx::testing::ScopedSettings> settings;
  SmartPointer<RecordingConnector> connector = NewConnector();
  SmartPointer<kvx::NetworkDisplay> display;
};

using NetworkDisplay = RemoteCluster;
} // namespace

TEST_F(NetworkDisplay, ThisComputerAloneIsDrawnLocallyWithoutStartingAnyone)
{
  kvx::testing::ScopedMonitors monitors({kvx::testing::Monitor(0, 0, 1024, 768, "PCI\\A\\0")});
  kvx::platform::MemoryWindow window({0, 0, 1024, 768});
  Make("");
  EXPECT_TRUE(kvx::NetworkDisplay::GetUseNetworkDisplay());
  ASSERT_EQ(display->Initialize(&window), 0);
  EXPECT_EQ(display->GetLocalComputerIndex(), 0);
  ASSERT_NE(display->GetLocalDisplay(), nullptr);
  EXPECT_TRUE(CallsOf(*connector, "Start").empty());
  EXPECT_TRUE(CallsOf(*connector, "Size").empty());
  EXPECT_EQ(display->GetWidth(), 1024u);
  EXPECT_EQ(display->GetHeight(), 768u);
  EXPECT_TRUE(display->InitializedP());
  ASSERT_EQ(display->GetUsedComponents().size(), 10u);
  EXPECT_TRUE(display->GetUsedComponents()[0]->IsLocalDisplay());

  // A push lands in the local display and tells no remote computer.
  std::vector<unsigned char> grey(1024 * 768 * 3, 77);
  ASSERT_EQ(display->PushBytes(0, 0, 1024, 768, grey.data()), 0);
  std::vector<unsigned char> back(3 * 4, 0);
  ASSERT_EQ(display->GetLocalDisplay()->PullBytes(100, 100, 102, 102, back.data()), 0);
  EXPECT_EQ(back, std::vector<unsigned char>(3 * 4, 77));
  EXPECT_TRUE(CallsOf(*connector, "Display").empty());

  // Uninitializing closes the local display and empties the list.
  display->Uninitialize();
  EXPECT_EQ(display->GetLocalDisplay(), nullptr);
  EXPECT_EQ(display->GetRemoteComputers()->GetNumComputer(), 0);
  EXPECT_EQ(display->GetLocalComputerIndex(), -1);
  EXPECT_TRUE(CallsOf(*connector, "Stop").empty());
}

TEST_F(NetworkDisplay, AFallbackThatStartsTheFirstComputerBecomesTheWorkingConnector)
{
  Make("NetworkDisplayDNSAddresses = 10.0.0.5 10.0.0.6\n");
  auto fallback = NewConnector();
  display->GetRemoteComputers()->SetRemoteDisplayConnector2(fallback);
  connector->SetResult("Start", "*", 104);
  kvx::platform::Window *none = nullptr;
  ASSERT_EQ(display->Initialize(none), 0);
  EXPECT_EQ(display->GetRemoteComputers()->GetRemoteDisplayConnector(), fallback.Get());
  EXPECT_EQ(display->GetRemoteComputers()->GetRemoteDisplayConnector2(), connector.Get());
  EXPECT_EQ(CallsOf(*connector, "Start"), Strings{"Start 10.0.0.5"});
  EXPECT_EQ(CallsOf(*fallback, "Start"), (Strings{"Start 10.0.0.5", "Start 10.0.0.6"}));
  // Everything later goes through the former fallback.
  EXPECT_EQ(CallsOf(*fallback, "Size"), (Strings{"Size 10.0.0.5", "Size 10.0.0.6"}));

  // Both failing: the first connector's code; the swap lasts.
  fallback->SetResult("Start", "*", 105);
  connector->SetResult("Start", "10.0.0.5", 106);
  EXPECT_EQ(display->Initialize(none), 105);
  auto other = NewConnector();
  other->SetResult("Start", "*", 104);
  display->GetRemoteComputers()->SetRemoteDisplayConnector2(other);
  EXPECT_EQ(display->Initialize(none), 105);
}

TEST_F(NetworkDisplay, ScreensAreLaidOutInRowsOfMonitors)
{
  struct Case
  {
    char const *perRow;
    std::vector<Rect> monitors;
    unsigned width, height;
    int perColumn;
  };
  std::vector<Case> const cases = {
      {"2", {{0, 0, 1024, 768}, {1024, 0, 2048, 768}}, 2048, 768, 1},
      {"1", {{0, 0, 1024, 768}, {0, 768, 1024, 1536}}, 1024, 1536, 2},
      // An unfinished row counts as a row.
      {"3", {{0, 0, 1024, 768}, {1024, 0, 2048, 768}}, 2048, 768, 1},
  };
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.perRow);
    Make(std::string("NetworkDisplayDNSAddresses = 10.0.0.5 10.0.0.6\nNumMonitorPerRow = ") +
         c.perRow + "\n");
    ASSERT_EQ(display->Initialize(nullptr), 0);
    EXPECT_EQ(Monitors(*display), c.monitors);
    EXPECT_EQ(display->GetWidth(), c.width);
    EXPECT_EQ(display->GetHeight(), c.height);
    EXPECT_EQ(display->GetInputTextureWidth(), static_cast<int>(c.width));
    EXPECT_EQ(display->GetInputTextureHeight(), static_cast<int>(c.height));
    EXPECT_EQ(display->GetMonitorArray()->GetNumMonitorPerColumn(), c.perColumn);
    EXPECT_EQ(display->GetNumClusterMonitor(), 2u);
  }
  // No completed row: the row holds what was placed.
  EXPECT_EQ(display->GetMonitorArray()->GetNumMonitorPerRow(), 2);
}

TEST_F(NetworkDisplay, AScreenSplitIntoMonitorsGetsAComponentPerMonitor)
{
  Make("NetworkDisplayDNSAddresses = 10.0.0.5\n");
  connector->SetScreenSize("10.0.0.5", 2048, 768);
  ASSERT_EQ(display->Initialize(nullptr), 0);
  ASSERT_EQ(display->GetNumMonitorUsed(), 2);
  std::vector<std::pair<int, int>> offsets;
  for (int i = 0; i < 2; ++i)
  {
    auto *remote = dynamic_cast<kvx::NetworkComponentDisplay *>(display->GetUsedComponents()[i]);
    ASSERT_NE(remote, nullptr);
    EXPECT_STREQ(remote->GetDNSAddress(), "10.0.0.5");
    offsets.emplace_back(remote->GetBitmapXOffset(), remote->GetBitmapYOffset());
  }
  EXPECT_EQ(offsets, (std::vector<std::pair<int, int>>{{0, 0}, {1024, 0}}));

  // A whole push: both halves to the one computer, shown once per component.
  std::vector<unsigned char> picture(2048 * 768 * 3, 9);
  ASSERT_EQ(display->PushBytes(0, 0, 2048, 768, picture.data()), 0);
  EXPECT_EQ(CallsOf(*connector, "Send"), (Strings{"Send 10.0.0.5 1024x768 0,0,1024,768",
                                                  "Send 10.0.0.5 1024x768 1024,0,2048,768"}));
  EXPECT_EQ(CallsOf(*connector, "Display"), (Strings{"Display 10.0.0.5", "Display 10.0.0.5"}));
}

TEST_F(NetworkDisplay, AScreenOfMoreMonitorsThanAComputerMayHaveIsRefused)
{
  Make("NetworkDisplayDNSAddresses = 10.0.0.5 10.0.0.6\n");
  connector->SetScreenSize("10.0.0.5", 11 * 800, 600);
  kvx::testing::LogCapture log;
  EXPECT_EQ(Plain(display->Initialize(nullptr)), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_EQ(log.CountContaining("splits into 11 monitors"), 1);
  EXPECT_FALSE(display->InitializedP());
  // Ten are still fine.
  connector->SetScreenSize("10.0.0.5", 10 * 800, 600);
  ASSERT_EQ(display->Initialize(nullptr), 0);
  EXPECT_EQ(display->GetNumMonitorUsed(), 11);
  // Ten monitors never make a row of one: the second screen stays beside.
  EXPECT_EQ(display->GetWidth(), 10u * 800u + 1024u);
}

TEST_F(NetworkDisplay, AScreenSizeNoDisplayCanBeIsRefusedBeforeAnySplit)
{
  Make("NetworkDisplayDNSAddresses = 10.0.0.5 10.0.0.6\n");
  for (auto const &size :
       {std::make_pair(800 * 100000, 600 * 100000), std::make_pair(2147483647, 48),
        std::make_pair(0, 0), std::make_pair(-5, 48), std::make_pair(-1920 * 4, 1080)})
  {
    connector->SetScreenSize("10.0.0.6", size.first, size.second);
    kvx::testing::LogCapture log;
    std::string const shown = std::to_string(size.first) + "x" + std::to_string(size.second);
    EXPECT_EQ(Plain(display->Initialize(nullptr)), kvx::KVX_INVALID_PARAMETERS) << shown;
    EXPECT_EQ(log.CountContaining("Computer 1 reports a screen of " + shown), 1) << shown;
    EXPECT_FALSE(display->InitializedP());
  }
}

TEST_F(NetworkDisplay, FinishingAPushShowsEachRemoteComponentAndStopsAtTheFirstFailure)
{
  Make("NetworkDisplayDNSAddresses = 10.0.0.5 10.0.0.6\nNumMonitorPerRow = 2\n"
       "LocalDisplayDelay = 40\n");
  ASSERT_EQ(display->Initialize(nullptr), 0);
  std::vector<unsigned char> picture(2048 * 768 * 3, 1);
  ASSERT_EQ(display->PushBytes(0, 0, 2048, 768, picture.data()), 0);
  EXPECT_EQ(CallsOf(*connector, "Display"), (Strings{"Display 10.0.0.5", "Display 10.0.0.6"}));
  EXPECT_EQ(clock->GetSleeps(), std::vector<int64_t>{40});

  connector->Calls.clear();
  connector->SetResult("Display", "10.0.0.5", 153);
  EXPECT_EQ(display->PushBytes(0, 0, 2048, 768, picture.data()), 153);
  EXPECT_EQ(CallsOf(*connector, "Display"), Strings{"Display 10.0.0.5"});
  EXPECT_EQ(clock->GetSleepCount(), 1);

  // The form without a list: every computer but this one.
  connector->Calls.clear();
  connector->SetResult("Display", "10.0.0.5", 0);
  EXPECT_EQ(display->FinishedPushingBytes(), 0);
  EXPECT_EQ(CallsOf(*connector, "Display"), (Strings{"Display 10.0.0.5", "Display 10.0.0.6"}));
}

TEST_F(NetworkDisplay, WithoutComputersOrConnectorNothingStarts)
{
  Make("NetworkDisplayDNSAddresses = 10.0.0.5\n");
  std::wstring none[] = {L""};
  EXPECT_EQ(Plain(display->ResetDNSAddresses(none)), kvx::KVX_NO_NETWORKED_MACHINES_SPECIFIED);
  EXPECT_EQ(connector->Calls, Strings{"Stop 10.0.0.5"});
  connector->Calls.clear();

  display->GetRemoteComputers()->SetRemoteDisplayConnector(nullptr);
  EXPECT_EQ(Plain(display->Initialize(nullptr)),
            kvx::KVX_SPECIFY_METHOD_FOR_REMOTE_DISPLAY_COMMUNICATION);
  EXPECT_TRUE(connector->Calls.empty());
  EXPECT_EQ(Plain(display->UploadMesh("mesh", "remote.ol")),
            kvx::KVX_SPECIFY_METHOD_FOR_REMOTE_DISPLAY_COMMUNICATION);
}

TEST_F(NetworkDisplay, TheComputerListIsReadThroughTheDisplay)
{
  Make("NetworkDisplayDNSAddresses = 10.0.0.5 10.0.0.6 10.0.0.7\n");
  EXPECT_EQ(display->GetTotalNumClusters(), 3);
  EXPECT_STREQ(display->GetClusterHostName(2), "10.0.0.7");
  kvx::testing::LogCapture log;
  EXPECT_EQ(display->GetClusterHostName(3), nullptr);
  EXPECT_EQ(display->GetClusterHostName(-1), nullptr);
  EXPECT_EQ(log.CountContaining("ERROR:"), 2);

  // Replacing the list restarts the display with the new computers.
  std::wstring addresses[] = {L"10.0.1.1", L"10.0.1.2", L""};
  ASSERT_EQ(display->ResetDNSAddresses(addresses), 0);
  EXPECT_EQ(CallsOf(*connector, "Stop"),
            (Strings{"Stop 10.0.0.5", "Stop 10.0.0.6", "Stop 10.0.0.7"}));
  EXPECT_EQ(CallsOf(*connector, "Start"), (Strings{"Start 10.0.1.1", "Start 10.0.1.2"}));
  EXPECT_EQ(display->GetNumMonitorUsed(), 2);
  EXPECT_EQ(display->GetLocalComputerIndex(), -1);
}

TEST_F(NetworkDisplay, MeshesAndFilesGoToEachComputerOrAreCopiedHere)
{
  Make("NetworkDisplayDNSAddresses = 10.0.0.5 10.0.0.6 10.0.0.7\n");
  connector->SetLocal("10.0.0.6");
  kvx::testing::ScopedMonitors monitors({kvx::testing::Monitor(0, 0, 1024, 768, "PCI\\A\\0")});
  kvx::platform::MemoryWindow window({0, 0, 1024, 768});
  ASSERT_EQ(display->Initialize(&window), 0);
  EXPECT_EQ(display->GetLocalComputerIndex(), 1);
  EXPECT_EQ(CallsOf(*connector, "Start"), (Strings{"Start 10.0.0.5", "Start 10.0.0.7"}));

  ASSERT_EQ(display->UploadMesh("mesh", "remote.ol"), 0);
  EXPECT_EQ(CallsOf(*connector, "UploadMesh"), (Strings{"UploadMesh 10.0.0.5 mesh0 remote.ol",
                                                        "UploadMesh 10.0.0.7 mesh2 remote.ol"}));
  EXPECT_EQ(CallsOf(*connector, "CopyMesh"), Strings{"CopyMesh 10.0.0.6 mesh1 remote.ol"});

  connector->SetResult("UploadMesh", "10.0.0.5", 110);
  connector->Calls.clear();
  EXPECT_EQ(display->UploadMesh("mesh", "remote.ol"), 110);
  EXPECT_EQ(connector->Calls.size(), 1u);

  ASSERT_EQ(display->UploadFileToIthComputer(2, "a.txt", "b.txt"), 0);
  ASSERT_EQ(display->UploadFileToIthComputer(1, "a.txt", "b.txt"), 0);
  EXPECT_EQ(CallsOf(*connector, "UploadFile"), Strings{"UploadFile 10.0.0.7 a.txt b.txt"});
  EXPECT_EQ(CallsOf(*connector, "CopyMesh"), Strings{"CopyMesh 10.0.0.6 a.txt b.txt"});
}

TEST_F(NetworkDisplay, OneScreenGetsTheMeshUnnumberedUnlessItIsThisComputer)
{
  Make("NetworkDisplayDNSAddresses = 10.0.0.5\n");
  ASSERT_EQ(display->Initialize(nullptr), 0);
  ASSERT_EQ(display->UploadMesh("mesh", "remote.ol"), 0);
  EXPECT_EQ(CallsOf(*connector, "UploadMesh"), Strings{"UploadMesh 10.0.0.5 mesh remote.ol"});

  kvx::testing::ScopedMonitors monitors({kvx::testing::Monitor(0, 0, 1024, 768, "PCI\\A\\0")});
  kvx::platform::MemoryWindow window({0, 0, 1024, 768});
  Make("");
  connector->Calls.clear();
  ASSERT_EQ(display->Initialize(&window), 0);
  ASSERT_EQ(display->UploadMesh("mesh", "remote.ol"), 0);
  EXPECT_TRUE(connector->Calls.empty());
}

TEST_F(NetworkDisplay, ALocalAndARemoteScreenShareAPush)
{
  kvx::testing::ScopedMonitors monitors({kvx::testing::Monitor(0, 0, 1024, 768, "PCI\\A\\0")});
  kvx::platform::MemoryWindow window({0, 0, 1024, 768});
  Make("NetworkDisplayDNSAddresses = 127.0.0.1 10.0.0.6\nNumMonitorPerRow = 2\n");
  ASSERT_EQ(display->Initialize(&window), 0);
  ASSERT_EQ(display->GetWidth(), 2048u);

  std::vector<unsigned char> picture(2048 * 768 * 3);
  for (size_t p = 0; p < 2048 * 768; ++p)
  {
    std::fill_n(&picture[p * 3], 3, static_cast<unsigned char>(p % 2048 < 1024 ? 10 : 20));
  }
  ASSERT_EQ(display->PushBytes(0, 0, 2048, 768, picture.data()), 0);
  EXPECT_EQ(CallsOf(*connector, "Send"), Strings{"Send 10.0.0.6 1024x768 0,0,1024,768"});
  EXPECT_EQ(CallsOf(*connector, "Display"), Strings{"Display 10.0.0.6"});
  ASSERT_EQ(connector->Pictures.size(), 1u);
  EXPECT_EQ(connector->Pictures[0], std::vector<unsigned char>(1024 * 768 * 3, 20));
  std::vector<unsigned char> back(3, 0);
  ASSERT_EQ(display->GetLocalDisplay()->PullBytes(1023, 767, 1024, 768, back.data()), 0);
  EXPECT_EQ(back, std::vector<unsigned char>(3, 10));

  // Stopping: the remote computer through the connector, failures ignored.
  connector->SetResult("Stop", "*", 105);
  connector->Calls.clear();
  display->Uninitialize();
  EXPECT_EQ(CallsOf(*connector, "Stop"), Strings{"Stop 10.0.0.6"});
  EXPECT_EQ(display->GetLocalDisplay(), nullptr);
}

namespace
{
// A player the program folder reaches by a relative path: the system's true.
std::wstring PlayerFromProgramFolder()
{
  std::string const folder = kvx::DirectoryInitializer::GetBinaryDirectoryName();
  std::wstring up;
  for (size_t k = 1; k + 1 < folder.size(); ++k)
  {
    if (folder[k] == '/')
    {
      up += L"../";
    }
  }
  return up + L"../bin/true";
}
} // namespace

TEST_F(NetworkDisplay, MoviesPlayEverywhereButOnTheBlackoutProjectorsComputer)
{
  Make("NetworkDisplayDNSAddresses = 10.0.0.5 10.0.0.6 10.0.0.7\nBlackoutProjector = 2\n"
       "SlaveStartupDelay = 300\n");
  connector->SetScreenSize("10.0.0.5", 2048, 768);
  ASSERT_EQ(display->Initialize(nullptr), 0);
  ASSERT_EQ(display->GetNumMonitorUsed(), 4);
  std::wstring const player = PlayerFromProgramFolder();
  ASSERT_EQ(display->LoadMovie(player.c_str(), L"-a \"b c\"", L"remote", L"-d"), 0);
  EXPECT_EQ(CallsOf(*connector, "Play"), (Strings{"Play 10.0.0.5", "Play 10.0.0.7"}));
  EXPECT_EQ(clock->GetSleeps(), std::vector<int64_t>{300});

  // A blackout projector that shares its computer with another monitor.
  connector->Calls.clear();
  settings.reset();
  kvx::testing::ScopedSettings blackout("BlackoutProjector = 1\n");
  kvx::testing::LogCapture log;
  EXPECT_EQ(Plain(display->LoadMovie(player.c_str(), L"", L"", L"")), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_EQ(log.CountContaining("The cutout projector 1 is attached to a computer with multiple "
                                "monitors.  Please switch the graphics card into single display "
                                "mode."),
            1);
  EXPECT_EQ(CallsOf(*connector, "Play").size(), 3u);

  // A missing player: nothing plays.
  connector->Calls.clear();
  EXPECT_EQ(Plain(display->LoadMovie(L"NoSuchPlayer", L"", L"", L"")), kvx::KVX_FAILURE);
  EXPECT_TRUE(connector->Calls.empty());
}

TEST(RepeatedDisplay, OneScreenStandsForSeveralMonitorsAlongTheDiagonal)
{
  auto clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope clockScope{clock};
  kvx::testing::ScopedSettings settings("NetworkDisplayDNSAddresses = 10.0.0.5\n"
                                        "RepeatedDisplayNumRepeats = 3\n");
  auto connector = NewConnector();
  connector->SetScreenSize("10.0.0.5", 1920, 1080);
  auto display = kvx::MakeNew<kvx::RepeatedDisplay>();
  EXPECT_TRUE(kvx::RepeatedDisplay::IsUsingRepeatedDisplay());
  EXPECT_TRUE(kvx::NetworkDisplay::GetUseNetworkDisplay());
  display->GetRemoteComputers()->SetRemoteDisplayConnector(connector);
  kvx::testing::LogCapture log;
  ASSERT_EQ(display->Initialize(nullptr), 0);
  EXPECT_EQ(display->GetNumRepeats(), 3);
  EXPECT_EQ(log.CountContaining(
                "Be careful about MAX_NUM_MONITORS_PER_COMPUTER in RepeatedDisplay class."),
            1);
  EXPECT_EQ(
      Monitors(*display),
      (std::vector<Rect>{{0, 0, 1920, 1080}, {1920, 1080, 3840, 2160}, {3840, 2160, 5760, 3240}}));
  EXPECT_EQ(display->GetWidth(), 7680u);
  EXPECT_EQ(display->GetHeight(), 4320u);
  EXPECT_EQ(CallsOf(*connector, "Start"), Strings{"Start 10.0.0.5"});

  // Every repeat shows the whole screen.
  std::vector<unsigned char> picture(1920 * 1080 * 3, 5);
  ASSERT_EQ(display->PushBytes(1920, 1080, 3840, 2160, picture.data()), 0);
  EXPECT_EQ(CallsOf(*connector, "Send"), Strings{"Send 10.0.0.5 1920x1080 0,0,1920,1080"});

  std::ostringstream printed;
  display->Print(printed);
  EXPECT_NE(printed.str().find("NumRepeats: 3"), std::string::npos);
}

TEST(RepeatedDisplay, AListOfOtherThanOneComputerBecomesThisComputer)
{
  auto clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope clockScope{clock};
  kvx::testing::ScopedSettings settings("NetworkDisplayDNSAddresses = 10.0.0.5 10.0.0.6\n");
  kvx::testing::ScopedMonitors monitors({kvx::testing::Monitor(0, 0, 1024, 768, "PCI\\A\\0")});
  kvx::platform::MemoryWindow window({0, 0, 1024, 768});
  auto display = kvx::MakeNew<kvx::RepeatedDisplay>();
  // This computer needs no connector.
  ASSERT_EQ(display->Initialize(&window), 0);
  EXPECT_EQ(display->GetRemoteComputers()->GetNumComputer(), 1);
  EXPECT_STREQ(display->GetClusterHostName(0), "127.0.0.1");
  EXPECT_NE(display->GetLocalDisplay(), nullptr);
  EXPECT_EQ(Monitors(*display), (std::vector<Rect>{{0, 0, 1024, 768}, {1024, 768, 2048, 1536}}));
  EXPECT_EQ(display->GetWidth(), 3072u);
  EXPECT_EQ(display->GetHeight(), 2304u);

  // One remote computer without a connector is refused.
  kvx::testing::ScopedSettings remote("NetworkDisplayDNSAddresses = 10.0.0.5\n");
  EXPECT_EQ(Plain(display->Initialize(&window)),
            kvx::KVX_SPECIFY_METHOD_FOR_REMOTE_DISPLAY_COMMUNICATION);
}
