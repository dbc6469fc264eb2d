#include "kvxQWTmain.h"

#include "kvxHandOver.h"
#include "kvxLanscoutBinding.h"
#include "kvxMainWindowState.h"
#include "kvxProfile.h"
#include "kvxProjectorTestSupport.h"
#include "kvxQWTcorrection.h"
#include "kvxScriptedFormServices.h"
#include "kvxSearchDll.h"
#include "kvxSimulatedRunTest.h"
#include "kvxinifile.h"
#include "kvxvrtfile.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>

namespace kvx
{
namespace frontend
{
namespace
{
using projsim::SimulatedProjector;

constexpr int AnswerOk = 1;

// A result file of `count` projectors with grids of columns x rows.
std::string ResultFile(int count, int columns, int rows)
{
  std::string text = "[Tandemtrim Data File]\r\n[MasterProjector]\r\n0\r\n";
  for (int k = 1; k <= count; ++k)
  {
    text += "[Projector" + std::to_string(k) + "]\r\n0\r\n" + std::to_string(columns) + "\r\n" +
            std::to_string(rows) + "\r\n1920\r\n1080\r\n1920\r\n1080\r\n1\r\n1\r\n1\r\n1\r\n";
    for (int j = 0; j < rows; ++j)
    {
      for (int i = 0; i < columns; ++i)
      {
        text += std::to_string(1920.0 * i / (columns - 1) + k) + "\t" +
                std::to_string(1080.0 * j / (rows - 1) + k) + "\r\n";
      }
    }
  }
  return text;
}

class MainWindowTest : public test::SimulatedRunTest
{
protected:
  void SetUp() override
  {
    SimulatedRunTest::SetUp();
    if (HasFatalFailure())
    {
      return;
    }
    Search() = SearchValues();
    Lanscout3::Unbind();
    Settings().LANTimeOut = 1000;
    forms::Monitor monitor;
    monitor.Area = {0, 0, 1920, 1080};
    monitor.WorkArea = {0, 0, 1920, 1040};
    monitor.Primary = true;
    m_Services.Monitors.List = {monitor};
  }
  void TearDown() override
  {
    SimulatedRunTest::TearDown();
    Lanscout3::Unbind();
    if (m_Fake)
    {
      ::dlclose(m_Fake);
    }
  }

  // The search stand-in as the program folder's search library.
  void FakeSearch(std::string const &script)
  {
    std::string const path = m_Scratch.File(LanscoutFileName);
    std::filesystem::create_symlink(KVX_FAKE_LANSCOUT_LIBRARY, path);
    m_Fake = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(m_Fake, nullptr);
    reinterpret_cast<void (*)(char const *)>(::dlsym(m_Fake, "FakeLanscoutScript"))(script.c_str());
  }
  // Two simulated projectors in rows 1 and 2, a launcher that leaves a
  // result of columns x rows grids, the preparation agreed to; then
  // "Next..." on the window.
  void Next(QWTmain &w, int block, int columns, int rows)
  {
    Projectors(2, block);
    Settings().ImageBoundaryType = 2;
    ScriptResult(ResultFile(2, columns, rows));
    m_Services.Boxes.Answers = {AnswerOk};
    w.show();
    QTest::mouseClick(w.cmdCorrection(), Qt::LeftButton);
  }
  std::string Boxes(QWTmain const &w, int row) const
  {
    std::string text;
    for (int p = 0; p < 4; ++p)
    {
      text += (p ? "|" : "") + w.txtIpInp(4 * row + p)->text().toStdString();
    }
    return text;
  }

  void *m_Fake = nullptr;
};

TEST_F(MainWindowTest, LoadShowsTheRowsLockedAndShortened)
{
  Settings().Rows[0].IPAddress = "192.168.000.010";
  Settings().Rows[0].ProjectorName = std::string(60, 'W');
  Settings().Rows[0].PanelWidth = 1024;
  Settings().Rows[0].PanelHeight = 768;
  Settings().Rows[1].ProjectorName = "Left over";
  Settings().Rows[1].PanelWidth = 800;
  Settings().Rows[2].IPAddress = "10.0.0.3";
  Settings().Rows[2].ProjectorName = "Short";
  Settings().Rows[2].PanelHeight = 600;
  QWTmain w;
  w.show();
  EXPECT_EQ(w.windowTitle().toStdString(), "Tandemtrim");
  EXPECT_EQ(Boxes(w, 0), "192|168|0|10");
  std::string const shown = w.lblProjector(0)->text().toStdString();
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  EXPECT_LT(shown.size(), 63u);
  EXPECT_EQ(w.lblProjector(0)->toolTip().toStdString(), std::string(60, 'W'));
  EXPECT_EQ(w.lblPanel(0)->text().toStdString(), "1024x768");
  // An empty row shows nothing of what its name and panel held.
  EXPECT_EQ(Boxes(w, 1), "|||");
  EXPECT_TRUE(w.lblProjector(1)->text().isEmpty());
  EXPECT_TRUE(w.lblProjector(1)->toolTip().isEmpty());
  EXPECT_TRUE(w.lblPanel(1)->text().isEmpty());
  EXPECT_EQ(w.lblProjector(2)->text().toStdString(), "Short");
  EXPECT_TRUE(w.lblPanel(2)->text().isEmpty());
  for (int r = 0; r < 4; ++r)
  {
    EXPECT_FALSE(w.picIpInp(r)->isEnabled());
    EXPECT_TRUE(w.txtIpInp(4 * r)->isReadOnly());
  }
  EXPECT_FALSE(w.lblStatus()->isVisible());
  EXPECT_FALSE(w.cmdSearch()->isVisible());
  EXPECT_TRUE(w.cmdCorrection()->isEnabled());
  EXPECT_EQ(w.cmdCorrection()->text().toStdString(), "Next...");
  EXPECT_EQ(w.cmbMasterProjector()->count(), 5);
  EXPECT_EQ(w.cmbMasterProjector()->itemData(4).toInt(), 5);
  EXPECT_EQ(Settings().AckTimeOut, 1000);

  Settings().DemoMode = 1;
  QWTmain demo;
  demo.show();
  EXPECT_EQ(demo.windowTitle().toStdString(), "Tandemtrim (Demo) ");
}

TEST_F(MainWindowTest, SavingTakesTheBoxesAndEmptiesIncompleteRows)
{
  Settings().Rows[0].IPAddress = "192.168.0.10";
  Settings().Rows[1].IPAddress = "10.20";
  Settings().Rows[1].ProjectorName = "Half";
  Settings().Rows[1].PanelWidth = 1024;
  Settings().Rows[1].PanelHeight = 768;
  Settings().Rows[2].SaveDestination = 3;
  Settings().Rows[0].SaveDestination = 2;
  QWTmain w;
  w.show();
  EXPECT_EQ(w.cmbSaveDestination(0)->currentText().toStdString(), "2");
  bool save = true;
  ASSERT_TRUE(w.UpdateDataQWTmain(save));
  EXPECT_EQ(Settings().Rows[0].IPAddress, "192.168.0.10");
  EXPECT_EQ(Settings().Rows[1].IPAddress, "");
  EXPECT_EQ(Settings().Rows[1].ProjectorName, "");
  EXPECT_EQ(Settings().Rows[1].PanelWidth, 0);
  EXPECT_EQ(Settings().Rows[1].PanelHeight, 0);
  // Entry 0's memory is every row's.
  for (ProjectorRow const &row : Settings().Rows)
  {
    EXPECT_EQ(row.SaveDestination, 2);
  }
  EXPECT_EQ(MainWindow().SaveDestinationChoice, 2);
}

TEST_F(MainWindowTest, BoundaryAndMasterChoices)
{
  struct Case
  {
    int16_t Type;
    int16_t Master;
    int16_t MasterPosition;
    bool First, Second, MasterEnabled;
    int MasterIndex;
    int16_t Saved;
  };
  Case const cases[] = {
      {1, 3, 0, true, false, true, 2, 1},   {2, 2, 0, false, true, false, 1, 2},
      {3, 1, 0, false, false, false, 0, 3}, {0, 9, 0, true, false, true, 0, 1},
      {1, 2, 3, true, false, true, 4, 1},
  };
  for (Case const &c : cases)
  {
    Settings().ImageBoundaryType = c.Type;
    Settings().MasterProjector = c.Master;
    Settings().MasterPosition = c.MasterPosition;
    QWTmain w;
    w.show();
    EXPECT_EQ(w.optBoundary(0)->isChecked(), c.First) << c.Type;
    EXPECT_EQ(w.optBoundary(1)->isChecked(), c.Second) << c.Type;
    EXPECT_EQ(w.cmbMasterProjector()->isEnabled(), c.MasterEnabled) << c.Type;
    EXPECT_EQ(w.cmbMasterProjector()->currentIndex(), c.MasterIndex) << c.Type << c.Master;
    bool save = true;
    ASSERT_TRUE(w.UpdateDataQWTmain(save));
    EXPECT_EQ(Settings().ImageBoundaryType, c.Saved) << c.Type;
    EXPECT_EQ(MainWindow().BoundaryChoice, c.Saved);
  }
  QWTmain w;
  w.show();
  QTest::mouseClick(w.optBoundary(1), Qt::LeftButton, {}, QPoint(6, 8));
  EXPECT_FALSE(w.cmbMasterProjector()->isEnabled());
  QTest::mouseClick(w.optBoundary(0), Qt::LeftButton, {}, QPoint(6, 8));
  EXPECT_TRUE(w.cmbMasterProjector()->isEnabled());
}

TEST_F(MainWindowTest, RatioBoxesTakeDigitsAndEnterMovesOn)
{
  Settings().RatioWidth = 16;
  Settings().RatioHeight = 9;
  QWTmain w;
  w.show();
  EXPECT_EQ(w.edtRatioWidth()->text().toStdString(), "16");
  w.edtRatioWidth()->clear();
  w.edtRatioWidth()->setFocus();
  QTest::keyClicks(w.edtRatioWidth(), "2a1.");
  EXPECT_EQ(w.edtRatioWidth()->text().toStdString(), "21");
  QTest::keyClick(w.edtRatioWidth(), Qt::Key_Backspace);
  EXPECT_EQ(w.edtRatioWidth()->text().toStdString(), "2");
  QTest::keyClick(w.edtRatioWidth(), Qt::Key_Return);
  EXPECT_EQ(w.focusWidget(), w.edtRatioHeight());
  QTest::keyClicks(w.edtRatioHeight(), "x1");
  EXPECT_EQ(w.edtRatioHeight()->text().toStdString(), "91");
}

TEST_F(MainWindowTest, ClosingWritesTheSettingsEvenUnchanged)
{
  Settings().DialogPosX = 1500;
  Settings().DialogPosY = 900000;
  ASSERT_FALSE(std::filesystem::exists(SettingsPath()));
  {
    QWTmain w;
    w.show();
    // Kept inside the work area.
    EXPECT_EQ(w.x(), 100);
    EXPECT_EQ(w.y() + w.frameGeometry().height(), 1030);
    w.close();
  }
  ASSERT_TRUE(std::filesystem::exists(SettingsPath()));
  EXPECT_EQ(Settings().DialogPosX, 1500);
}

TEST_F(MainWindowTest, ACloseRequestWhileARunWaitsIsRefused)
{
  QWTmain w;
  w.show();
  // As while the run waits for the launcher, its window events going on.
  w.WindowBusy = true;
  w.setEnabled(false);
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
  w.WindowBusy = false;
  w.setEnabled(true);
  EXPECT_TRUE(w.close());
  EXPECT_TRUE(std::filesystem::exists(SettingsPath()));
}

TEST_F(MainWindowTest, MenusFollowTheRowsAndTheAppliedCorrection)
{
  QWTmain w;
  w.show();
  w.menu_opt_Click();
  EXPECT_FALSE(w.menu_opt_geometriccorrection()->isEnabled());
  Settings().Rows[2].IPAddress = "10.0.0.3";
  w.menu_opt_Click();
  EXPECT_TRUE(w.menu_opt_geometriccorrection()->isEnabled());
  w.menu_file_Click();
  EXPECT_FALSE(w.menu_file_saveas()->isEnabled());
  Settings().CorrectionApplied = true;
  w.menu_file_Click();
  EXPECT_TRUE(w.menu_file_saveas()->isEnabled());

  w.menu_help_helpversion_Click();
  ASSERT_EQ(m_Services.Shell.Opened.size(), 1u);
  EXPECT_NE(m_Services.Shell.Opened[0].find("TandemtrimHelpE/_RESOURCE/html/helpversion.htm"),
            std::string::npos);
  w.menu_help_doc_Click();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Opening of the help file failed."}));
  m_Scratch.Write("TandemtrimHelpE.chm", "help");
  m_Services.Shell.Opens = false;
  w.menu_help_doc_Click();
  EXPECT_EQ(Texts().back(), "You need a browser to view the help file.");
}

TEST_F(MainWindowTest, ASecondNextDuringARunDoesNothing)
{
  QWTmain w;
  w.show();
  w.WindowBusy = true;
  int const updates = MainWindow().RowUpdates;
  QTest::mouseClick(w.cmdCorrection(), Qt::LeftButton);
  EXPECT_TRUE(m_Services.Boxes.Shown.empty());
  EXPECT_EQ(MainWindow().RowUpdates, updates);
  EXPECT_TRUE(w.WindowBusy);
  EXPECT_FALSE(std::filesystem::exists(m_Scratch.File("record")));
}

TEST_F(MainWindowTest, NextWithoutProjectorsAsksForThemAndOpensTheSearch)
{
  FakeSearch("entry 127.0.0.30 Thirty 1920 1080 1\nentry 127.0.0.4 Four 1280 800 1\nconnect\n");
  QWTmain w;
  w.show();
  bool searchEnabled = false;
  QTimer::singleShot(0, &w,
                     [&searchEnabled]
                     {
                       QWidget *host = QApplication::activeModalWidget();
                       searchEnabled = host && host->isEnabled();
                     });
  QTest::mouseClick(w.cmdCorrection(), Qt::LeftButton);
  EXPECT_TRUE(searchEnabled);
  ASSERT_GE(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], "There are no projectors in the list.\nClick the button again after "
                        "selecting the projectors.");
  EXPECT_EQ(m_Services.Boxes.Shown[0].Style, 48);
  EXPECT_TRUE(Search().Connected);
  EXPECT_EQ(Boxes(w, 0), "127|0|0|4");
  EXPECT_EQ(Boxes(w, 1), "127|0|0|30");
  EXPECT_EQ(Boxes(w, 2), "|||");
  EXPECT_EQ(w.lblProjector(0)->text().toStdString(), "Four");
  EXPECT_FALSE(w.WindowBusy);
  EXPECT_TRUE(w.cmdCorrection()->isEnabled());
}

TEST_F(MainWindowTest, NextRunsTheCorrectionAgainstSimulatedProjectors)
{
  QWTmain w;
  Next(w, 71, 17, 13);
  ASSERT_FALSE(Texts().empty());
  EXPECT_EQ(Texts().back(), "Correction was completed.");
  for (int n = 0; n < 2; ++n)
  {
    EXPECT_TRUE(Projector(n).LastBlock.Valid) << n;
  }
  // The workflow showed the rows again with what it read.
  EXPECT_EQ(w.lblPanel(0)->text().toStdString(), "1920x1080");
  EXPECT_TRUE(w.cmdCorrection()->isEnabled());
  EXPECT_FALSE(w.WindowBusy);
}

TEST_F(MainWindowTest, ASecondNextWhileTheRunGoesOnDoesNothing)
{
  QWTmain w;
  int seconds = 0;
  bool busy = false;
  bool enabled = true;
  // Comes while the first projector call lets events through.
  QTimer::singleShot(0, &w,
                     [&]
                     {
                       ++seconds;
                       w.cmdCorrection_Click();
                       busy = w.WindowBusy;
                       enabled = w.isEnabled();
                     });
  Next(w, 73, 17, 13);
  EXPECT_EQ(seconds, 1);
  EXPECT_TRUE(busy);
  EXPECT_FALSE(enabled);
  std::vector<std::string> const texts = Texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Correction was completed."), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), texts.front()), 1);
  EXPECT_TRUE(w.isEnabled());
}

TEST_F(MainWindowTest, AResultTooLargeForTheBlockIsRefusedAndNothingSent)
{
  QWTmain w;
  Next(w, 72, 33, 25);
  std::vector<std::string> const texts = Texts();
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                          [](std::string const &t)
                          { return t.find("33 x 25") != std::string::npos; }));
  EXPECT_NE(texts.back(), "Correction was completed.");
  for (int n = 0; n < 2; ++n)
  {
    EXPECT_FALSE(Projector(n).LastBlock.Received) << n;
  }
}
} // namespace
} // namespace frontend
} // namespace kvx
