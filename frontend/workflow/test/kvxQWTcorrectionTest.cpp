#include "kvxQWTcorrection.h"

#include "kvxHandOver.h"
#include "kvxMainWindowState.h"
#include "kvxProfile.h"
#include "kvxProjectorTestSupport.h"
#include "kvxScriptedFormServices.h"
#include "kvxSimulatedRunTest.h"
#include "kvxStringLibrary.h"
#include "kvxclsRegEdit.h"
#include "kvxinifile.h"
#include "kvxvrtfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace
{
using namespace kvx::frontend;
using kvx::projsim::SimulatedProjector;

constexpr int AnswerOk = 1;
constexpr int AnswerCancel = 2;

// A result file of `count` projectors with 17 x 13 grids; projector k's
// points lie k pixels right of and below the regular grid.
std::string ResultFile(int count, int master, int direction)
{
  std::string text =
      "[Tandemtrim Data File]\r\n[MasterProjector]\r\n" + std::to_string(master) + "\r\n";
  for (int k = 1; k <= count; ++k)
  {
    text += "[Projector" + std::to_string(k) + "]\r\n" + std::to_string(direction) +
            "\r\n17\r\n13\r\n1920\r\n1080\r\n1920\r\n1080\r\n1\r\n1\r\n1\r\n1\r\n";
    for (int j = 0; j < 13; ++j)
    {
      for (int i = 0; i < 17; ++i)
      {
        text += std::to_string(1920.0 * i / 16 + k) + "\t" + std::to_string(1080.0 * j / 12 + k) +
                "\r\n";
      }
    }
  }
  return text;
}

class WorkflowTest : public test::SimulatedRunTest
{
protected:
  void SetUp() override
  {
    SimulatedRunTest::SetUp();
    if (HasFatalFailure())
    {
      return;
    }
    Settings().AckTimeOut = 1000;
    MainWindow().BoundaryChoice = 2;
  }

  // The fixture's ready projectors, each on terminal 6.
  void Projectors(int count, int block)
  {
    SimulatedRunTest::Projectors(count, block);
    for (int n = 0; n < count; ++n)
    {
      m_Server->With(n, [](SimulatedProjector &p) { p.InputTerminal = 6; });
    }
  }
  bool Launched() const { return std::filesystem::exists(m_Scratch.File("record")); }
};

TEST_F(WorkflowTest, WholeRunSendsEachProjectorItsSectionAndRestores)
{
  Projectors(3, 51);
  // Projector 2 has a correction to reset; projector 3 asks to be
  // re-initialised on its first transfer.
  m_Server->With(1, [](SimulatedProjector &p) { p.CorrectionMode = 1; });
  m_Server->With(2, [](SimulatedProjector &p) { p.ScriptError(0x03, 0xC3, 2, 3); });
  ScriptResult(ResultFile(3, 0, 0));
  m_Services.Boxes.Answers = {AnswerOk};
  ASSERT_EQ(RunStackingCorrection(), 0);
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         "The settings of the projector will be changed to calibrate.\r\n"
                         "3D WARPLEX reset",
                         "Correction was completed."}));
  EXPECT_EQ(m_Services.Boxes.Shown.back().Style, 64);
  for (int n = 0; n < 3; ++n)
  {
    SimulatedProjector const p = Projector(n);
    ASSERT_TRUE(p.LastBlock.Valid) << n << p.LastBlock.Problem;
    ASSERT_EQ(p.LastBlock.Block.size(), 1985u);
    EXPECT_EQ(p.LastBlock.Memory, 1);
    // The forward warp is mirrored about the regular grid: a point k
    // pixels right goes out k pixels left.
    EXPECT_FLOAT_EQ(p.LastBlock.Point(0, 0).X, -float(n + 1));
    EXPECT_FLOAT_EQ(p.LastBlock.Point(0, 1).Y, float(1080.0 / 12 - (n + 1)));
    EXPECT_EQ(p.SourceDisplay, 1) << n;
    EXPECT_EQ(p.InputTerminal, 6) << n;
  }
  EXPECT_EQ(Projector(1).CorrectionMode, 1);
  EXPECT_TRUE(IsCorrectionApplied());
  EXPECT_TRUE(IsProjectorsChanged());
  EXPECT_FALSE(Settings().KeepSavedTerminals);
  EXPECT_FALSE(Settings().IsConnected);
  std::string const record = m_Scratch.Read("record");
  EXPECT_NE(record.find("LanSettings\\NumberOfProjector=3"), std::string::npos);
  EXPECT_NE(record.find("LanSettings\\LanName3=127.0.51.4"), std::string::npos);
  EXPECT_NE(record.find("arg=-NoMainWindowVisible\narg=-HideUIOnStartup"), std::string::npos);
  EXPECT_EQ(Settings().Rows[0].PanelWidth, 1920);
  EXPECT_EQ(Settings().Rows[2].ProjectorName, "Projector");
}

TEST_F(WorkflowTest, ReinitialiseQuestionWhenNothingWasChanged)
{
  Projectors(2, 52);
  m_Server->With(1, [](SimulatedProjector &p) { p.ScriptError(0x03, 0xC3, 2, 3); });
  ScriptResult(ResultFile(2, 0, 1));
  m_Services.Boxes.Answers = {AnswerOk};
  ASSERT_EQ(RunStackingCorrection(), 0);
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         "The settings of the projector will be changed to calibrate.\r\n"
                         "3D WARPLEX reset",
                         "Correction was completed."}));
  EXPECT_TRUE(Projector(1).LastBlock.Valid);
  // The reverse warp goes out as read.
  EXPECT_FLOAT_EQ(Projector(1).LastBlock.Point(0, 0).X, 2.0f);
}

TEST_F(WorkflowTest, ChecksStopTheRunWithTheirCodes)
{
  // No address.
  EXPECT_EQ(RunStackingCorrection(), -2008);
  EXPECT_EQ(Texts(), std::vector<std::string>{"No projectors are registered."});

  Projectors(2, 53);
  // Mixed panels: both sizes are stored.
  m_Server->With(1,
                 [](SimulatedProjector &p)
                 {
                   p.PanelWidth = 1280;
                   p.PanelHeight = 800;
                 });
  m_Services.Boxes.Shown.clear();
  EXPECT_EQ(RunStackingCorrection(), -2004);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Stacking correction cannot be performed when the "
                                              "resolution differs between the projectors."});
  EXPECT_EQ(Settings().Rows[0].PanelWidth, 1920);
  EXPECT_EQ(Settings().Rows[1].PanelWidth, 1280);
  EXPECT_FALSE(Settings().IsConnected);
  m_Server->With(1,
                 [](SimulatedProjector &p)
                 {
                   p.PanelWidth = 1920;
                   p.PanelHeight = 1080;
                   p.ModelC = 9;
                 });
  // An unknown model.
  m_Services.Boxes.Shown.clear();
  EXPECT_EQ(RunStackingCorrection(), -2003);
  EXPECT_EQ(Texts(), std::vector<std::string>{"The connected projector is not supported."});
  m_Server->With(1, [](SimulatedProjector &p) { p.ModelC = 2; });
  // An invalid address.
  Settings().Rows[1].IPAddress = "127.0.0.1";
  m_Services.Boxes.Shown.clear();
  EXPECT_EQ(RunStackingCorrection(), -2001);
  EXPECT_FALSE(Launched());
}

// Each walk over the rows stops at the first projector that refuses its
// command, with the walk's code and boxes, the connection closed and the
// later rows not contacted; a refused name is told and the walk goes on.
TEST_F(WorkflowTest, RowWalksStopAtTheFirstRefusal)
{
  Projectors(2, 59);
  CollectRunSettings(false);
  for (ProjectorRow &row : Settings().Rows)
  {
    row.SourceDisplayWasOn = true;
    row.HasSavedInputTerminal = true;
    row.SavedInputTerminal = 2;
  }
  auto text = [](int id) { return LoadResString(id); };
  struct Case
  {
    char const *Name;
    int Id1;
    int Id2;
    int32_t (*Walk)();
    int32_t Code;
    std::vector<std::string> Boxes;
    bool SecondContacted;
  } const cases[] = {
      {"resolutions", 0x01, 0xA1, CheckResolutions, -2004, {text(142), text(239)}, false},
      {"models", 0x00, 0xBF, CheckModels, -2003, {text(142), text(237)}, false},
      {"names", 0x03, 0xB0, ReadProjectorNames, 0, {text(142)}, true},
      {"save terminals", 0x00, 0xBF, SaveInputTerminals, -2010, {text(142), text(265)}, false},
      {"restore display", 0x03, 0xB1, RestoreSourceDisplay, -2011, {text(142), text(142)}, false},
      {"restore terminals",
       0x02,
       0x03,
       RestoreInputTerminals,
       -2011,
       {text(142), text(266)},
       false},
  };
  for (Case const &c : cases)
  {
    m_Server->With(0, [&c](SimulatedProjector &p) { p.ScriptError(c.Id1, c.Id2, 0, 0); });
    int const secondBefore = m_Server->Count(1, "frame");
    m_Services.Boxes.Shown.clear();
    EXPECT_EQ(c.Walk(), c.Code) << c.Name;
    EXPECT_EQ(Texts(), c.Boxes) << c.Name;
    EXPECT_FALSE(Settings().IsConnected) << c.Name;
    EXPECT_EQ(m_Server->Count(1, "frame") > secondBefore, c.SecondContacted) << c.Name;
  }
  EXPECT_EQ(Settings().Rows[0].ProjectorName, "");
  EXPECT_EQ(Settings().Rows[1].ProjectorName, "Projector");
}

TEST_F(WorkflowTest, NothingToChangeAsksNothing)
{
  Projectors(2, 54);
  // The master projector sets the boundary: it is counted, never changed.
  m_Server->With(0,
                 [](SimulatedProjector &p)
                 {
                   p.CorrectionMode = 2;
                   p.ScreenType = 0;
                 });
  MainWindow().BoundaryChoice = 1;
  MainWindow().MasterChoice = 1;
  ScriptResult(ResultFile(2, 1, 0));
  ASSERT_EQ(RunStackingCorrection(), 0);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Correction was completed."});
  EXPECT_FALSE(IsProjectorsChanged());
  EXPECT_EQ(Projector(0).CorrectionMode, 2);
  EXPECT_EQ(Projector(0).ScreenType, 0);
  EXPECT_FALSE(Projector(0).LastBlock.Received);
  EXPECT_TRUE(Projector(1).LastBlock.Valid);
  EXPECT_NE(m_Scratch.Read("record").find("Tandemtrim\\ImageBoundary=1"), std::string::npos);
}

TEST_F(WorkflowTest, CancelledPreparationChangesNothing)
{
  Projectors(2, 55);
  m_Server->With(1,
                 [](SimulatedProjector &p)
                 {
                   p.CorrectionMode = 1;
                   p.ScreenType = 0;
                 });
  m_Services.Boxes.Answers = {AnswerCancel};
  EXPECT_EQ(RunStackingCorrection(), -2012);
  EXPECT_EQ(Texts(), std::vector<std::string>{
                         "The settings of the projector will be changed to calibrate.\r\n"
                         "SCREEN\r\n3D WARPLEX reset"});
  EXPECT_EQ(Projector(1).CorrectionMode, 1);
  EXPECT_EQ(Projector(1).ScreenType, 0);
  EXPECT_EQ(Projector(1).SourceDisplay, 1);
  EXPECT_FALSE(IsProjectorsChanged());
  EXPECT_FALSE(Launched());
}

TEST_F(WorkflowTest, FailedCalibrationRestoresTheSourceDisplay)
{
  Projectors(2, 56);
  Script("exit=3\nlasterror=-77\nlasterrormessage=no spots\n");
  EXPECT_EQ(RunStackingCorrection(), -9999);
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(Settings().LastError, -77);
  EXPECT_EQ(Settings().LastErrorMessage, "no spots");
  EXPECT_EQ(Projector(0).SourceDisplay, 1);
  EXPECT_EQ(Projector(1).SourceDisplay, 1);
  EXPECT_FALSE(Settings().KeepSavedTerminals);
  EXPECT_FALSE(IsCorrectionApplied());
  EXPECT_TRUE(Settings().Rows[0].HasSavedInputTerminal);
  EXPECT_EQ(Settings().Rows[0].SavedInputTerminal, 6);
}

TEST_F(WorkflowTest, DemoModeEndsAtTheSourceDisplay)
{
  Settings().DemoMode = 1;
  SetDemoSettings();
  EXPECT_EQ(RunStackingCorrection(), -2011);
  EXPECT_TRUE(Texts().empty());
  EXPECT_TRUE(Settings().KeepSavedTerminals);
  EXPECT_FALSE(Launched());
  clsRegEdit reg;
  reg.SetRegKey(clsRegEdit::HKeyCurrentUser);
  reg.SetSubKey(LanSettingsKey);
  EXPECT_EQ(reg.GetDWORD("NumberOfProjector", -1), -1);
}

TEST_F(WorkflowTest, ComputerDisplayAsMasterPosition)
{
  MainWindow().BoundaryChoice = 1;
  MainWindow().MasterChoice = 5;
  for (int rows : {3, 4})
  {
    for (int n = 0; n < 4; ++n)
    {
      Settings().Rows[size_t(n)].IPAddress = n < rows ? "10.0.0." + std::to_string(n + 1) : "";
    }
    CollectRunSettings(false);
    EXPECT_EQ(Settings().MasterPosition, 4) << rows;
  }
  // Four rows: the computer takes the fourth projector's place; Cancel.
  m_Services.Boxes.Answers = {AnswerCancel};
  EXPECT_EQ(CheckMaster(), -2012);
  EXPECT_EQ(m_Services.Boxes.Shown[0].Text.find("computer's display"), 4u);

  Projectors(3, 57);
  Settings().Rows[3].IPAddress.clear();
  ScriptResult(ResultFile(3, 0, 0));
  m_Services.Boxes.Shown.clear();
  ASSERT_EQ(RunStackingCorrection(), 0);
  std::string const record = m_Scratch.Read("record");
  EXPECT_NE(record.find("LanSettings\\LanName4=127.0.0.1"), std::string::npos);
  EXPECT_NE(record.find("Tandemtrim\\MasterProjector=4"), std::string::npos);
  EXPECT_EQ(record.find("-NoMainWindowVisible"), std::string::npos);
  for (int n = 0; n < 3; ++n)
  {
    EXPECT_TRUE(Projector(n).LastBlock.Valid) << n;
  }

  // Two monitors always stop the run.
  m_Services.Monitors.List.push_back({{1920, 0, 3840, 1080}, {1920, 0, 3840, 1040}, false, "B"});
  m_Services.Boxes.Shown.clear();
  EXPECT_EQ(RunStackingCorrection(), -2017);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_NE(Texts()[0].find("1920x1080"), std::string::npos);
}

TEST_F(WorkflowTest, StackFileForFewerProjectorsAsksAndLeavesTheRestOut)
{
  Projectors(4, 58);
  std::string file = ResultFile(3, 0, 1);
  file.replace(file.find("[Projector1]"), 0,
               "[Connection]\r\nIP1=10.9.9.1\r\nPJName1=x\r\nIP2=10.9.9.2\r\nPJName2=\r\n"
               "IP3=10.9.9.3\r\nPJName3=\r\n");
  m_Scratch.Write("saved.vrxs", file);
  m_Services.Boxes.Answers = {AnswerOk};
  ASSERT_EQ(ApplyStackFile(m_Scratch.File("saved.vrxs")), 0);
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         "The configuration of the projector differs from when the settings were "
                         "saved.\nIs it OK to send the correction data?",
                         "Correction was completed."}));
  EXPECT_EQ(m_Services.Boxes.Shown[0].Style, 49);
  EXPECT_EQ(Settings().ParticipantCount, 3);
  for (int n = 0; n < 3; ++n)
  {
    EXPECT_TRUE(Projector(n).LastBlock.Valid) << n;
  }
  EXPECT_FALSE(Projector(3).LastBlock.Received);

  m_Services.Boxes.Shown.clear();
  m_Services.Boxes.Answers = {AnswerCancel};
  EXPECT_EQ(ApplyStackFile(m_Scratch.File("saved.vrxs")), -2013);
}
} // namespace
