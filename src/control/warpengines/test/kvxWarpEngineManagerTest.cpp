#include "kvxWarpEngineManager.h"

#include "kvxChooser.h"
#include "kvxConnectivityGraphMxN.h"
#include "kvxDisplayManager.h"
#include "kvxFakeClock.h"
#include "kvxFakeRemoteDisplayInterface.h"
#include "kvxImageTestSupport.h"
#include "kvxMemoryDisplay.h"
#include "kvxNetworkDisplay.h"
#include "kvxScreenRegion.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxWarpEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace
{
using kvx::Vector2;
using kvx::WarpEngineManager;

// What every scripted engine does, by engine index (the connection text).
struct Script
{
  int InitializeResult = 0;
  std::vector<int> UpdateResults; // one per Update, 0 once used up
  int InRes = 1024;
  int InResY = 768;
};

// Engines made by the factory, with the calls they saw.
struct Workshop
{
  std::mutex Lock;
  std::map<std::string, Script> Scripts; // by connection text
  std::vector<std::string> Calls;
  int Made = 0;
  bool MakeNone = false;
  void Record(std::string const &call)
  {
    std::lock_guard<std::mutex> lock(Lock);
    Calls.push_back(call);
  }
  int Count(std::string const &call)
  {
    std::lock_guard<std::mutex> lock(Lock);
    return static_cast<int>(std::count(Calls.begin(), Calls.end(), call));
  }
};
Workshop *g_Workshop = nullptr;

class ScriptedEngine : public kvx::WarpEngine
{
public:
  static ScriptedEngine *New() { return new ScriptedEngine; }
  int Initialize(char const *connection) override
  {
    if (int err = WarpEngine::Initialize(connection))
    {
      return err;
    }
    m_Name = connection;
    {
      std::lock_guard<std::mutex> lock(g_Workshop->Lock);
      m_Script = g_Workshop->Scripts[m_Name];
    }
    m_InResX = m_Script.InRes;
    m_InResY = m_Script.InResY;
    Record("Initialize");
    return m_Script.InitializeResult;
  }
  int Disconnect() override { return Record("Disconnect"); }
  int SetEngineIndex(int index) override
  {
    m_HardwareId = index;
    return Record("SetEngineIndex " + std::to_string(index));
  }
  int GetWarpingEnabled(int &on) override
  {
    on = m_Warping ? 1 : 0;
    return 0;
  }
  int GetBlendingEnabled(int &on) override
  {
    on = m_Blending ? 1 : 0;
    return 0;
  }
  int WarpOn() override
  {
    m_Warping = true;
    return Record("WarpOn");
  }
  int WarpOff() override
  {
    m_Warping = false;
    return Record("WarpOff");
  }
  int BlendOn() override
  {
    m_Blending = true;
    return Record("BlendOn");
  }
  int BlendOff() override
  {
    m_Blending = false;
    return Record("BlendOff");
  }
  int BlankOutput() override { return Record("Blank"); }
  int UnBlankOutput() override { return Record("UnBlank"); }
  int GetCorners(Vector2 corners[4]) override
  {
    // A slanted input area: the left edge leans right by 20 pixels.
    float const w = static_cast<float>(m_InResX);
    float const h = static_cast<float>(m_InResY);
    corners[0] = Vector2(0, 0);
    corners[1] = Vector2(w - 1, 0);
    corners[2] = Vector2(20, h - 1);
    corners[3] = Vector2(w - 1 + 20, h - 1);
    return 0;
  }
  int SetOverlap(Vector2 quad[4], int direction) override
  {
    Overlaps.push_back(direction);
    for (int i = 0; i < 4; ++i)
    {
      LastQuad[i] = quad[i];
    }
    return Record("SetOverlap " + std::to_string(direction));
  }
  int TuneMeshInTextureSpace(char const *file) override
  {
    return Record(std::string("Tune ") + std::filesystem::path(file).filename().string());
  }
  int Update() override
  {
    Record("Update");
    if (m_Updates < m_Script.UpdateResults.size())
    {
      return m_Script.UpdateResults[m_Updates++];
    }
    return 0;
  }
  std::vector<int> Overlaps;
  Vector2 LastQuad[4];

private:
  int Record(std::string const &call)
  {
    g_Workshop->Record(m_Name + " " + call);
    return 0;
  }
  std::string m_Name;
  Script m_Script;
  size_t m_Updates = 0;
  bool m_Warping = false;
  bool m_Blending = false;
};

kvx::WarpEngine *MakeScriptedEngine()
{
  std::lock_guard<std::mutex> lock(g_Workshop->Lock);
  if (g_Workshop->MakeNone)
  {
    return nullptr;
  }
  ++g_Workshop->Made;
  return ScriptedEngine::New();
}

std::vector<int> g_Statuses;
void RecordStatus(int const &status, kvx::Object const *)
{
  g_Statuses.push_back(status);
}

struct Engines : ::testing::Test
{
  Engines()
  {
    g_Workshop = &workshop;
    g_Statuses.clear();
  }
  ~Engines() override
  {
    manager.Reset();
    g_Workshop = nullptr;
  }
  void Install(std::string const &settings)
  {
    manager.Reset();
    install.reset();
    install = std::make_unique<kvx::testing::ScratchInstallation>(settings);
    std::filesystem::copy_file(KVX_FAKE_SWITCH_DISPLAY_MODE,
                               install->Binary() + "SwitchDisplayMode");
    manager = kvx::MakeNew<WarpEngineManager>();
    auto displays = kvx::MakeNew<kvx::DisplayManager>();
    displays->SetDisplay(display);
    manager->SetDisplayManager(displays);
    auto region = kvx::MakeNew<kvx::ScreenRegion>();
    region->SetScreenType(kvx::ScreenRegion::Flat);
    region->SetRegionSelection(0);
    auto graph = kvx::MakeNew<kvx::ConnectivityGraphMxN>();
    graph->SetScreenRegion(region);
    manager->SetConnectivityGraph(graph);
    manager->SetHardwareBusyCallback(RecordStatus, nullptr);
  }
  std::string SwitchCalls() const
  {
    return kvx::testing::ReadFile(install->Binary() + "SwitchDisplayMode.calls");
  }
  ScriptedEngine *Engine(int i) const
  {
    return dynamic_cast<ScriptedEngine *>(manager->GetWarpEngine(i));
  }

  kvx::Clock::Scope clock{std::make_shared<kvx::FakeClock>()};
  Workshop workshop;
  kvx::Chooser::ScopedWarpEngineFactory factory{MakeScriptedEngine};
  kvx::SmartPointer<kvx::testing::MemoryDisplay> display =
      kvx::MakeNew<kvx::testing::MemoryDisplay>();
  std::unique_ptr<kvx::testing::ScratchInstallation> install;
  kvx::SmartPointer<WarpEngineManager> manager;
};

TEST_F(Engines, NotTalkingDrivesNothingAndSwitchesNothing)
{
  Install("TalkToWarpEngines = 0\nGraphicsCard = MatroxQID\nWarpEngineCOMPorts = a b\n");
  EXPECT_EQ(manager->Initialize(), 0);
  EXPECT_EQ(manager->GetNumWarpEngines(), 0);
  EXPECT_EQ(manager->GetTalkToWarpEngines(), 0);
  EXPECT_EQ(workshop.Made, 0);
  EXPECT_EQ(SwitchCalls(), "");
}

TEST_F(Engines, AnUnknownGraphicsCardIsNeverSwitched)
{
  Install("TalkToWarpEngines = 1\nGraphicsCard = matroxqid\nWarpEngineCOMPorts = a\n"
          "NumMonitorPerRow = 1\nNumMonitorPerColumn = 1\n");
  EXPECT_EQ(manager->Initialize(), 0);
  EXPECT_EQ(manager->UploadWarpMaps(), 0);
  EXPECT_EQ(manager->Reset(), 0);
  EXPECT_EQ(SwitchCalls(), "");
}

TEST_F(Engines, EnginesAreSetUpAndUploadedWithTheModeSwitchedAround)
{
  Install("TalkToWarpEngines = 1\nGraphicsCard = MatroxQID\nWarpEngineCOMPorts = a b\n"
          "NumMonitorPerRow = 2\nNumMonitorPerColumn = 1\n");
  manager->SetPerColorGeometry(2);
  kvx::testing::LogCapture log;
  ASSERT_EQ(manager->Initialize(), 0);
  EXPECT_EQ(g_Statuses, (std::vector<int>{0, 2}));
  EXPECT_EQ(SwitchCalls(), "MatroxQID Stretch 1024 768\n");
  EXPECT_TRUE(log.Contains("Display signal X and Y resolutions are not set. Trying to read from "
                           "Initialization file."));
  EXPECT_TRUE(log.Contains("Initializing Warp Engine 1"));
  EXPECT_EQ(manager->GetNumWarpEngines(), 2);
  for (int i = 0; i < 2; ++i)
  {
    ASSERT_TRUE(Engine(i)) << i;
    EXPECT_EQ(Engine(i)->GetWarpEngineID(), i);
    EXPECT_EQ(Engine(i)->GetPerColorGeometry(), 2);
    EXPECT_EQ(Engine(i)->GetDisplay(), display.Get());
  }
  EXPECT_EQ(workshop.Count("b SetEngineIndex 1"), 1);
  EXPECT_EQ(workshop.Count("b Disconnect"), 1);

  ASSERT_EQ(manager->UploadWarpMaps(), 0);
  EXPECT_EQ(g_Statuses, (std::vector<int>{0, 2, 3, 5}));
  EXPECT_EQ(SwitchCalls(), "MatroxQID Stretch 1024 768\nMatroxQID Clone\n");
  EXPECT_TRUE(Engine(0)->GetEnableBlending()) << "region selection 0: the engines blend";

  EXPECT_EQ(manager->Reset(), 0);
  EXPECT_EQ(SwitchCalls(),
            "MatroxQID Stretch 1024 768\nMatroxQID Clone\nMatroxQID Stretch 1024 768\n");
  EXPECT_EQ(manager->Initialize(), 0);
  EXPECT_EQ(workshop.Made, 2) << "the engines are made once";
}

TEST_F(Engines, AFailedInitialisationIsRememberedAndOnlyExistingEnginesCount)
{
  for (char const *parallel :
       {"CanParallelizeWarpEngines = 0\n", "CanParallelizeWarpEngines = 1\n"})
  {
    Install(std::string("TalkToWarpEngines = 1\nWarpEngineCOMPorts = a b c\n") + parallel);
    workshop.Scripts["b"].InitializeResult = 47;
    workshop.Made = 0;
    g_Statuses.clear();
    kvx::testing::LogCapture log;
    EXPECT_EQ(manager->Initialize(), 47) << parallel;
    EXPECT_EQ(g_Statuses, (std::vector<int>{0, 1})) << parallel;
    EXPECT_TRUE(log.Contains("Message:")) << parallel;
    EXPECT_TRUE(log.Contains("Warp Init failed")) << parallel;
    EXPECT_EQ(manager->Initialize(), kvx::KVX_FAILURE) << parallel;
    EXPECT_EQ(manager->UploadWarpMaps(), kvx::KVX_FAILURE) << parallel;
    EXPECT_EQ(workshop.Made, 3) << parallel;
    EXPECT_EQ(manager->GetNumWarpEngines(), 2) << parallel;
    EXPECT_EQ(manager->GetWarpEngine(1), nullptr) << parallel;
  }
}

TEST_F(Engines, NoEngineForTheOutputsFailsWith87)
{
  Install("TalkToWarpEngines = 1\nWarpEngineCOMPorts = a\n");
  workshop.MakeNone = true;
  kvx::testing::LogCapture log;
  EXPECT_EQ(manager->Initialize(), kvx::KVX_UNABLE_TO_CREATE_WARPING_HARDWARE_OBJECT);
  EXPECT_TRUE(log.Contains("Unable to create warping hardware object.  This means that an "
                           "appropriate output representation has not been set."));
}

TEST_F(Engines, NeighboursSideBySideOverlapOnlyTowardsEachOther)
{
  Install("TalkToWarpEngines = 1\nWarpEngineCOMPorts = a b\n"
          "NumMonitorPerRow = 2\nNumMonitorPerColumn = 1\n");
  ASSERT_EQ(manager->UploadWarpMaps(), 0);
  EXPECT_EQ(Engine(0)->Overlaps, std::vector<int>{1});
  EXPECT_EQ(Engine(1)->Overlaps, std::vector<int>{0});
  // Engine 0's overlap with its right neighbour: the neighbour's left edge
  // (0,0)-(20,767) and its own right edge, each run from row 0 to row 767.
  Vector2 const *q = Engine(0)->LastQuad;
  EXPECT_FLOAT_EQ(q[0].Getx(), 0);
  EXPECT_FLOAT_EQ(q[2].Getx(), 20);
  EXPECT_FLOAT_EQ(q[2].Gety(), 767);
  EXPECT_FLOAT_EQ(q[1].Getx(), 1023);
  EXPECT_FLOAT_EQ(q[3].Getx(), 1043);
}

TEST_F(Engines, CardOverlapScalesAndShiftsEveryInput)
{
  Install("TalkToWarpEngines = 1\nWarpEngineCOMPorts = a b\nUseGraphicsCardOverlap = 1\n"
          "DisplaySignalXOverlap = 256\nNumMonitorPerRow = 2\nNumMonitorPerColumn = 1\n");
  manager->SetDisplaySignalResolution(1024, 768);
  ASSERT_EQ(manager->UploadWarpMaps(), 0);
  for (int i = 0; i < 2; ++i)
  {
    EXPECT_DOUBLE_EQ(Engine(i)->GetXScale(), 1.75) << i;
    EXPECT_DOUBLE_EQ(Engine(i)->GetYScale(), 1.0) << i;
    EXPECT_DOUBLE_EQ(Engine(i)->GetYShift(), 0.0) << i;
  }
  EXPECT_DOUBLE_EQ(Engine(0)->GetXShift(), 0.0);
  EXPECT_DOUBLE_EQ(Engine(1)->GetXShift(), -768.0);
  EXPECT_EQ(Engine(0)->GetDisplaySignalResX(), 0) << "set before the engines existed";
  manager->SetDisplaySignalResolution(1280, 1024);
  EXPECT_EQ(Engine(1)->GetDisplaySignalResY(), 1024) << "the engines get it once they exist";
}

TEST_F(Engines, OffsetsInTheBigDisplay)
{
  Install("TalkToWarpEngines = 1\nWarpEngineCOMPorts = a b c d e f\n"
          "NumMonitorPerRow = 3\nNumMonitorPerColumn = 2\nCanParallelizeWarpEngines = 1\n"
          "ParallelWarpEngineStep = 2\n");
  manager->SetDisplaySignalResolution(1024, 768);
  int x = -1;
  int y = -1;
  manager->GetOffsetsForBigDisplayResolution(5, x, y);
  EXPECT_EQ(x, 2048);
  EXPECT_EQ(y, 768);
  manager->GetOffsetsForBigDisplayResolution(6, x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  x = y = 9;
  manager->GetOffsetsForBigDisplayResolution(-1, x, y);
  EXPECT_EQ(x, 9) << "nothing is written for a negative engine";
}

TEST_F(Engines, AFailedUploadIsTriedOnceMore)
{
  Install("TalkToWarpEngines = 1\nWarpEngineCOMPorts = a b\n"
          "NumMonitorPerRow = 2\nNumMonitorPerColumn = 1\n");
  workshop.Scripts["a"].UpdateResults = {5, 0};
  workshop.Scripts["b"].UpdateResults = {5, 7};
  kvx::testing::LogCapture log;
  EXPECT_EQ(manager->UploadWarpMaps(), 7);
  EXPECT_EQ(g_Statuses, (std::vector<int>{0, 2, 3, 4}));
  EXPECT_EQ(workshop.Count("a Update"), 2);
  EXPECT_EQ(workshop.Count("b Update"), 2);
  EXPECT_TRUE(log.Contains("Failed to upload warp map to Warp Engine0 try again."));
}

TEST_F(Engines, SwitchingBlankingAndTuning)
{
  Install("TalkToWarpEngines = 1\nWarpEngineCOMPorts = a b c d\nNumMonitorPerRow = 2\n"
          "NumMonitorPerColumn = 1\nNumLayer = 2\nTuneHardwareWarpInTextureSpace = 1\n");
  int on = -1;
  EXPECT_EQ(manager->AreWarpingBoxesEnabled(on), 0);
  EXPECT_EQ(on, 0);
  EXPECT_EQ(manager->EnableWarpingBoxes(), 0);
  EXPECT_EQ(manager->AreWarpingBoxesEnabled(on), 0);
  EXPECT_EQ(on, 1);
  EXPECT_EQ(workshop.Count("d BlendOn"), 1);
  EXPECT_EQ(manager->BlankOutputOfWarpEngine(3), 0);
  EXPECT_EQ(workshop.Count("d Blank"), 1);
  EXPECT_EQ(manager->BlankOutputOfWarpEngine(4), kvx::KVX_FAILURE);
  EXPECT_EQ(manager->UnBlankOutputOfWarpEngine(-1), kvx::KVX_FAILURE);
  EXPECT_EQ(manager->DisableWarpingBoxes(), 0);
  EXPECT_EQ(manager->AreWarpingBoxesEnabled(on), 0);
  EXPECT_EQ(on, 0);
  ASSERT_EQ(manager->UploadWarpMaps(), 0);
  // Two layers of a 2 x 1 wall: all four engines belong to wall 0.
  EXPECT_EQ(workshop.Count("a Tune HardwareWarpTuning_Wall0.txt"), 1);
  EXPECT_EQ(workshop.Count("d Tune HardwareWarpTuning_Wall0.txt"), 1);
}

// Records the programs started on the cluster computers.
class ProgramConnector : public kvx::FakeRemoteDisplayInterface
{
public:
  static ProgramConnector *New() { return new ProgramConnector; }
  int StartExecutableOnRemoteMachine(char const *address, wchar_t const *program,
                                     wchar_t const *arguments, wchar_t const *, int &) override
  {
    std::wstring const p = program;
    std::wstring const a = arguments;
    Started.push_back(std::string(address) + " " + std::string(p.begin(), p.end()) + " " +
                      std::string(a.begin(), a.end()));
    return 0;
  }
  std::vector<std::string> Started;
};

TEST_F(Engines, WithTheNetworkDisplayEveryClusterComputerSwitches)
{
  Install("TalkToWarpEngines = 1\nGraphicsCard = NVIDIAQuadroFX\nWarpEngineCOMPorts =\n"
          "NetworkDisplayDNSAddresses = 10.0.0.5 10.0.0.6\n");
  auto network = kvx::MakeNew<kvx::NetworkDisplay>();
  auto connector = kvx::MakeNew<ProgramConnector>();
  network->GetRemoteComputers()->SetRemoteDisplayConnector(connector);
  manager->GetDisplayManager()->SetDisplay(network);
  manager->SetDisplaySignalResolution(1920, 1080);
  EXPECT_EQ(manager->Initialize(), 0);
  std::string const program = install->Binary() + "SwitchDisplayMode";
  EXPECT_EQ(connector->Started, (std::vector<std::string>{
                                    "10.0.0.5 " + program + " NVIDIAQuadroFX Stretch 1920 1080",
                                    "10.0.0.6 " + program + " NVIDIAQuadroFX Stretch 1920 1080"}));
  EXPECT_EQ(SwitchCalls(), "") << "nothing runs here";
}
} // namespace
