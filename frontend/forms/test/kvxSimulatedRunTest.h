// The fixture of the front end's tests that run the stacking correction
// against simulated projectors: fresh records, a scratch program folder
// holding the projector control library and the level-1 launcher, a
// profile that knows the simulated model, the launcher's script in the
// scratch folder, and the message boxes scripted.
//
//   class WorkflowTest : public test::SimulatedRunTest {};
//   Projectors(2, 51); Script("result=" + m_Scratch.File("result.vrx") + "\n");
#ifndef kvxSimulatedRunTest_h
#define kvxSimulatedRunTest_h

#include "kvxHandOver.h"
#include "kvxMainWindowState.h"
#include "kvxProfile.h"
#include "kvxProjectorTestSupport.h"
#include "kvxScriptedFormServices.h"
#include "kvxvrtfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kvx
{
namespace frontend
{
namespace test
{
class SimulatedRunTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Application();
    Settings() = SettingsRecord();
    MainWindow() = MainWindowState();
    StackData() = StackDataRecord();
    std::filesystem::create_symlink(KVX_LAUNCHER_PROGRAM, m_Scratch.File(LauncherFile));
    // The simulated projectors' model (their model information reads
    // 21 04 02), with a source display and screen type 3.
    m_Scratch.Write("Profile.ini", "[Header Info]\r\nMagicCode=258-0017-686-1-5F\r\n"
                                   "[Camera]\r\nCameraCount=1\r\nCamera1=Canon\r\n"
                                   "RegString1=Canon\r\n"
                                   "[Models]\r\n210402=VX-SIM\r\n"
                                   "[VX-SIM Functions]\r\nSetSourceDisplay=True\r\n"
                                   "SetScreenType=3\r\n");
    ASSERT_EQ(LoadCameraProfile(false, true), 0);
    ASSERT_EQ(LoadModelProfile(false, true), 0);
    CreateDirectoryPath(ResultFilePath());
    setenv("KVX_DUALFORGE_SCRIPT", m_Scratch.File("script").c_str(), 1);
  }
  void TearDown() override { unsetenv("KVX_DUALFORGE_SCRIPT"); }

  // `count` simulated projectors in rows 1 to count, each ready for a run:
  // 1920 x 1080 panels, the profile's screen type, no correction, source
  // display on.
  void Projectors(int count, int block)
  {
    m_Server = StartProjectors(count, block);
    for (int n = 0; n < count; ++n)
    {
      m_Server->With(n,
                     [](projsim::SimulatedProjector &p)
                     {
                       p.PanelWidth = 1920;
                       p.PanelHeight = 1080;
                       p.ScreenType = 3;
                       p.CorrectionMode = 0;
                       p.SourceDisplay = 1;
                     });
      Settings().Rows[size_t(n)].IPAddress = m_Server->Address(n);
      Settings().Rows[size_t(n)].LANPort = std::to_string(m_Server->Port());
    }
  }
  // A copy of projector n as it is now.
  projsim::SimulatedProjector Projector(int n)
  {
    projsim::SimulatedProjector copy;
    m_Server->With(n, [&copy](projsim::SimulatedProjector &p) { copy = p; });
    return copy;
  }
  // The launcher's script; it records its start in the scratch folder.
  void Script(std::string const &lines)
  {
    m_Scratch.Write("script", "record=" + m_Scratch.File("record") + "\n" + lines);
  }
  // A launcher that leaves this result file.
  void ScriptResult(std::string const &content)
  {
    m_Scratch.Write("result.vrx", content);
    Script("result=" + m_Scratch.File("result.vrx") + "\n");
  }
  // The texts of the message boxes shown so far.
  std::vector<std::string> Texts() const
  {
    std::vector<std::string> texts;
    for (auto const &box : m_Services.Boxes.Shown)
    {
      texts.push_back(box.Text);
    }
    return texts;
  }

  ScratchFolder m_Scratch;
  CatalogInUse m_Catalog;
  ScriptedFormServices m_Services;
  ProgramFolderInUse m_Folder{m_Scratch, KVX_HELMLINK_LIBRARY};
  std::unique_ptr<projsim::SimulatorServer> m_Server;
};
} // namespace test
} // namespace frontend
} // namespace kvx

#endif
