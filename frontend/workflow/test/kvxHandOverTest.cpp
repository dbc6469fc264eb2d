#include "kvxHandOver.h"

#include "kvxProfile.h"
#include "kvxProjectorTestSupport.h"
#include "kvxScriptedFormServices.h"
#include "kvxclsRegEdit.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
using namespace kvx::frontend;

class HandOverTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    test::Application();
    Settings() = SettingsRecord();
    UseBuiltInCameras();
    std::filesystem::create_symlink(KVX_LAUNCHER_PROGRAM, m_Scratch.File(LauncherFile));
    m_Scratch.Write("script", "record=" + m_Scratch.File("record") + "\n");
    setenv("KVX_DUALFORGE_SCRIPT", m_Scratch.File("script").c_str(), 1);
  }
  void TearDown() override { unsetenv("KVX_DUALFORGE_SCRIPT"); }
  // Rows 1 to 4 with the given addresses ("" takes no part).
  static void Rows(std::vector<std::string> const &addresses, int16_t masterPosition)
  {
    int16_t order = 0;
    for (size_t r = 0; r < addresses.size(); ++r)
    {
      ProjectorRow &row = Settings().Rows[r];
      row.IPAddress = addresses[r];
      row.LANPort = std::to_string(7000 + r + 1);
      row.TakesPart = !row.IPAddress.empty();
      row.OrderNumber = row.TakesPart ? order++ : 0;
    }
    Settings().ParticipantCount = order;
    Settings().MasterPosition = masterPosition;
  }
  static std::string Lan(std::string const &name)
  {
    clsRegEdit reg;
    reg.SetRegKey(clsRegEdit::HKeyCurrentUser);
    reg.SetSubKey(LanSettingsKey);
    return reg.GetString(name, "<none>");
  }
  static int32_t Number(char const *key, std::string const &name)
  {
    clsRegEdit reg;
    reg.SetRegKey(clsRegEdit::HKeyCurrentUser);
    reg.SetSubKey(key);
    return reg.GetDWORD(name, -77);
  }
  std::vector<std::string> Arguments() const
  {
    std::vector<std::string> arguments;
    std::ifstream in(m_Scratch.File("record"));
    std::string line;
    while (std::getline(in, line))
    {
      if (line.rfind("arg=", 0) == 0)
      {
        arguments.push_back(line.substr(4));
      }
    }
    return arguments;
  }

  test::ScratchFolder m_Scratch;
  test::CatalogInUse m_Catalog;
  ScriptedFormServices m_Services;
  test::ProgramFolderInUse m_Folder{m_Scratch, ""};
};

TEST_F(HandOverTest, RowsOneTwoAndFourWithoutMasterPosition)
{
  Rows({"10.0.0.1", "10.0.0.2", "", "10.0.0.4"}, 0);
  Settings().Rows[0].PanelWidth = 1280;
  Settings().Rows[0].PanelHeight = 800;
  Settings().CameraType = 2;
  Settings().DesiredPixelX = 20;
  ASSERT_EQ(WriteHandOver(), 0);
  EXPECT_EQ(Number(LanSettingsKey, "NumberOfProjector"), 3);
  EXPECT_EQ(Lan("LanName1"), "10.0.0.1");
  EXPECT_EQ(Lan("LanName2"), "10.0.0.2");
  EXPECT_EQ(Lan("LanName3"), "10.0.0.4");
  EXPECT_EQ(Lan("LanPort3"), "7004");
  EXPECT_EQ(Lan("LanName4"), "<none>");
  EXPECT_EQ(Number(LanSettingsKey, "DrawWait"), 1000);
  EXPECT_EQ(Number(TandemtrimKey, "ResolutionX"), 1280);
  EXPECT_EQ(Number(TandemtrimKey, "MasterProjector"), 1);
  EXPECT_EQ(Number(TandemtrimKey, "DesiredPixelX"), 20);
  clsRegEdit reg;
  reg.SetRegKey(clsRegEdit::HKeyCurrentUser);
  reg.SetSubKey(TandemtrimKey);
  EXPECT_EQ(reg.GetString("Camera", ""), "Qcam");
  EXPECT_EQ(reg.GetString("DllDirectory", ""), m_Scratch.Path());
  EXPECT_EQ(reg.GetString("OutputDirectory", ""), ResultFilePath());
  EXPECT_EQ(reg.GetString("CameraThreshold", ""), "0.6");
  EXPECT_NE(ResultFilePath().find("/Vyr Projector Toolchest/Tandemtrim/StackingData.vrx"),
            std::string::npos);

  // A later run with two projectors leaves no values of the third and
  // fourth; a panel size outside the table gives the table's default.
  Rows({"10.0.0.1", "10.0.0.2", "", ""}, 0);
  Settings().Rows[0].PanelWidth = 1024;
  Settings().Rows[0].PanelHeight = 768;
  ASSERT_EQ(WriteHandOver(), 0);
  EXPECT_EQ(Lan("LanName3"), "<none>");
  EXPECT_EQ(Lan("LanPort3"), "<none>");
  EXPECT_EQ(Lan("LanName4"), "<none>");
  EXPECT_EQ(Lan("LanPort4"), "<none>");
  EXPECT_EQ(Number(LanSettingsKey, "DrawWait"), 0);
  EXPECT_EQ(Number(LanSettingsKey, "NumberOfProjector"), 2);
}

TEST_F(HandOverTest, MasterPositionStandsForTheComputer)
{
  Rows({"10.0.0.1", "10.0.0.2", "10.0.0.3", ""}, 4);
  ASSERT_EQ(WriteHandOver(), 0);
  EXPECT_EQ(Number(LanSettingsKey, "NumberOfProjector"), 4);
  EXPECT_EQ(Lan("LanName4"), "127.0.0.1");
  EXPECT_EQ(Lan("LanPort4"), "7003");
  EXPECT_EQ(Number(TandemtrimKey, "MasterProjector"), 4);
  ASSERT_EQ(RunCalibrationEngine(), 0);
  EXPECT_EQ(Arguments(), (std::vector<std::string>{m_Scratch.File(LauncherFile), "/E"}));

  Rows({"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"}, 4);
  ASSERT_EQ(WriteHandOver(), 0);
  EXPECT_EQ(Number(LanSettingsKey, "NumberOfProjector"), 4);
  EXPECT_EQ(Lan("LanName3"), "10.0.0.3");
  EXPECT_EQ(Lan("LanName4"), "127.0.0.1");
  EXPECT_EQ(Lan("LanPort4"), "7004");
}

TEST_F(HandOverTest, LauncherArgumentsExitCodeAndLastError)
{
  Rows({"10.0.0.1", "", "", ""}, 0);
  std::vector<bool> access;
  SetMainWindowAccess([&access](bool given) { access.push_back(given); });
  for (int language : {0, 1, 2})
  {
    Settings().Language = language;
    ASSERT_EQ(RunCalibrationEngine(), 0);
    EXPECT_EQ(Arguments(),
              (std::vector<std::string>{m_Scratch.File(LauncherFile), language == 1 ? "/J" : "/E",
                                        "-NoMainWindowVisible", "-HideUIOnStartup"}));
  }
  EXPECT_EQ(access, (std::vector<bool>{false, true, false, true, false, true}));
  SetMainWindowAccess(nullptr);

  // The error of the run comes back from the registry; no message.
  m_Scratch.Write("script", "exit=3\nlasterror=-1234\nlasterrormessage=camera lost\n");
  EXPECT_EQ(RunCalibrationEngine(), -9999);
  EXPECT_EQ(Settings().LastError, -1234);
  EXPECT_EQ(Settings().LastErrorMessage, "camera lost");
  // Not cleared before a run: a clean run reads the values left.
  m_Scratch.Write("script", "exit=0\n");
  EXPECT_EQ(RunCalibrationEngine(), 0);
  EXPECT_EQ(Settings().LastError, -1234);
  EXPECT_TRUE(m_Services.Boxes.Shown.empty());
}

TEST_F(HandOverTest, MissingLauncherAndRegistryFailures)
{
  std::filesystem::remove(m_Scratch.File(LauncherFile));
  EXPECT_EQ(RunCalibrationEngine(), -2007);
  ASSERT_EQ(m_Services.Boxes.Shown.size(), 1u);
  EXPECT_EQ(m_Services.Boxes.Shown[0].Text, "LaunchDualforge.exe failed to start.");
  EXPECT_EQ(m_Services.Boxes.Shown[0].Style, 16);

  // A camera outside the profile's list.
  Rows({"10.0.0.1", "", "", ""}, 0);
  Settings().CameraType = 4;
  EXPECT_EQ(WriteHandOver(), -2002);
  Settings().CameraType = 1;
  // A hive folder that is a file: no value can be written.
  m_Scratch.Write("hive-file", "x");
  setenv("KVX_REGISTRY_DIR", m_Scratch.File("hive-file").c_str(), 1);
  EXPECT_EQ(WriteHandOver(), -2002);
  ASSERT_EQ(m_Services.Boxes.Shown.size(), 3u);
  EXPECT_EQ(m_Services.Boxes.Shown[2].Text, "Failed to write the registry.");
}
} // namespace
