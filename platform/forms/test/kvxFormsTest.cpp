#include "kvxQtBusyPointer.h"
#include "kvxQtFileDialogs.h"
#include "kvxQtMessageBoxes.h"
#include "kvxQtMonitorList.h"
#include "kvxScriptedFileDialogs.h"
#include "kvxScriptedMessageBoxes.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using kvx::forms::MessageBoxes;

namespace
{
// The widget tests run on the offscreen platform: no display is needed.
QApplication &Application()
{
  static int argc = 1;
  static char name[] = "kvxPlatformFormsTests";
  static char *argv[] = {name, nullptr};
  static QApplication *app = []
  {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Runs `act` on the modal box once it is shown.
void WhenBoxShows(std::function<void(QMessageBox &)> act)
{
  QTimer::singleShot(0,
                     [act]
                     {
                       auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                       ASSERT_NE(box, nullptr);
                       act(*box);
                     });
}
} // namespace

TEST(MessageBoxes, ButtonsDefaultAndCloseAnswersFollowTheStyle)
{
  struct Case
  {
    int Style;
    std::vector<int> Buttons;
    int Default;
    int Close;
  } const cases[] = {
      {0, {1}, 1, 1},
      {16, {1}, 1, 1},
      {1 | 32, {1, 2}, 1, 2},
      {51, {6, 7, 2}, 6, 2},
      {308, {6, 7}, 7, 7},
      {4 | 512, {6, 7}, 6, 7}, // a third default of two buttons is the first
      {2 | 512, {3, 4, 5}, 5, 5},
      {5 | 256, {4, 2}, 2, 2},
  };
  for (Case const &c : cases)
  {
    EXPECT_EQ(MessageBoxes::Buttons(c.Style), c.Buttons) << c.Style;
    EXPECT_EQ(MessageBoxes::DefaultAnswer(c.Style), c.Default) << c.Style;
    EXPECT_EQ(MessageBoxes::CloseAnswer(c.Style), c.Close) << c.Style;
  }
}

TEST(ScriptedMessageBoxes, RecordsEachBoxAndAnswersTheScriptThenTheDefault)
{
  kvx::forms::ScriptedMessageBoxes boxes;
  boxes.Answers = {MessageBoxes::AnswerCancel};
  EXPECT_EQ(boxes.Show("first", "Tandemtrim", 51), MessageBoxes::AnswerCancel);
  EXPECT_EQ(boxes.Show("second", "Tandemtrim", 308), MessageBoxes::AnswerNo);
  ASSERT_EQ(boxes.Shown.size(), 2u);
  EXPECT_EQ(boxes.Shown[0].Text, "first");
  EXPECT_EQ(boxes.Shown[1].Title, "Tandemtrim");
  EXPECT_EQ(boxes.Shown[1].Style, 308);
}

TEST(QtMessageBoxes, ShowsTheStylesButtonsIconAndDefault)
{
  Application();
  kvx::forms::QtMessageBoxes boxes;
  bool seen = false;
  WhenBoxShows(
      [&](QMessageBox &box)
      {
        seen = true;
        EXPECT_EQ(box.windowTitle(), "Title");
        EXPECT_EQ(box.text(), "Line one\nLine & two");
        EXPECT_EQ(box.icon(), QMessageBox::Warning);
        EXPECT_EQ(box.buttons().size(), 3);
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::No));
        QTest::mouseClick(box.button(QMessageBox::Cancel), Qt::LeftButton);
      });
  EXPECT_EQ(boxes.Show("Line one\nLine & two", "Title", 3 | 48 | 256), MessageBoxes::AnswerCancel);
  EXPECT_TRUE(seen);
}

TEST(QtMessageBoxes, EscapeOnAnOkBoxAnswersOk)
{
  Application();
  kvx::forms::QtMessageBoxes boxes;
  WhenBoxShows([](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); });
  EXPECT_EQ(boxes.Show("Failed writing file.", "Tandemtrim", 16), MessageBoxes::AnswerOk);
}

TEST(ScriptedFileDialogs, AnswersPathsThenCancelAndKeepsTheNameOnCancel)
{
  kvx::forms::ScriptedFileDialogs dialogs;
  dialogs.Answers = {"/data/run.vrxs", kvx::forms::ScriptedFileDialogs::Cancel};
  kvx::forms::FileDialog dialog;
  dialog.FileName = "*.vrxs";
  dialog.InitDir = "/data";
  EXPECT_TRUE(dialogs.ShowSave(dialog));
  EXPECT_EQ(dialog.FileName, "/data/run.vrxs");
  EXPECT_FALSE(dialogs.ShowOpen(dialog));
  EXPECT_EQ(dialog.FileName, "/data/run.vrxs");
  EXPECT_FALSE(dialogs.ShowOpen(dialog)); // script used up
  ASSERT_EQ(dialogs.Shown.size(), 3u);
  EXPECT_TRUE(dialogs.Shown[0].Save);
  EXPECT_EQ(dialogs.Shown[0].FileName, "*.vrxs");
  EXPECT_EQ(dialogs.Shown[0].InitDir, "/data");
  EXPECT_FALSE(dialogs.Shown[1].Save);
}

TEST(QtFileDialogs, FiltersBecomeQtFilters)
{
  EXPECT_EQ(kvx::forms::QtFileDialogs::QtFilter("VRXS Files (*.vrxs)|*.vrxs|All Files (*.*)|*.*"),
            "VRXS Files (*.vrxs);;All Files (*.*)");
  EXPECT_EQ(kvx::forms::QtFileDialogs::QtFilter("Pictures|*.png;*.jpg"), "Pictures (*.png *.jpg)");
  EXPECT_EQ(kvx::forms::QtFileDialogs::QtFilter(""), "");
}

TEST(QtFileDialogs, TheSaveDialogStartsInItsFolderAndGivesTheChosenPath)
{
  Application();
  kvx::forms::QtFileDialogs dialogs;
  kvx::forms::FileDialog dialog;
  dialog.Filter = "VRXS Files (*.vrxs)|*.vrxs|All Files (*.*)|*.*";
  dialog.FileName = "*.vrxs";
  dialog.InitDir = "/tmp";
  QString folder;
  QStringList filters;
  QTimer::singleShot(0,
                     [&]
                     {
                       auto *box = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                       ASSERT_NE(box, nullptr);
                       folder = box->directory().absolutePath();
                       filters = box->nameFilters();
                       box->selectFile("/tmp/run.vrxs");
                       static_cast<QDialog *>(box)->accept();
                     });
  EXPECT_TRUE(dialogs.ShowSave(dialog));
  EXPECT_EQ(dialog.FileName, "/tmp/run.vrxs");
  EXPECT_EQ(folder, "/tmp");
  EXPECT_EQ(filters, (QStringList{"VRXS Files (*.vrxs)", "All Files (*.*)"}));

  QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
  EXPECT_FALSE(dialogs.ShowOpen(dialog));
  EXPECT_EQ(dialog.FileName, "/tmp/run.vrxs");
}

TEST(QtBusyPointer, TheHourglassIsTheWaitCursorUntilThePointerChanges)
{
  Application();
  {
    kvx::forms::QtBusyPointer pointer;
    pointer.SetPointer(kvx::forms::BusyPointer::Hourglass);
    pointer.SetPointer(kvx::forms::BusyPointer::Hourglass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(pointer.GetPointer(), 11);
    pointer.SetPointer(kvx::forms::BusyPointer::Default);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    pointer.SetPointer(kvx::forms::BusyPointer::Hourglass);
  }
  // Destroyed while busy: the cursor comes back.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(QtMonitorList, ListsTheOffscreenScreenAsPrimary)
{
  Application();
  kvx::forms::QtMonitorList monitors;
  std::vector<kvx::forms::Monitor> const list = monitors.Monitors();
  ASSERT_FALSE(list.empty());
  EXPECT_TRUE(list.front().Primary);
  EXPECT_GT(list.front().Area.Width(), 0);
  EXPECT_GT(monitors.TwipsPerPixelX(), 0);
}
