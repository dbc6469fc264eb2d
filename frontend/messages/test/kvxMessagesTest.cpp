#include "kvxFormServices.h"
#include "kvxQtMessageBoxes.h"
#include "kvxScriptedFormServices.h"
#include "kvxTandemtrimTestSupport.h"
#include "kvxVMKcheck.h"
#include "kvxVMKmsg.h"

#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kvx::frontend;
using kvx::forms::MessageBoxes;

TEST(VMKcheck, EveryKindAndCodeHasItsMessage)
{
  struct Case
  {
    int16_t Kind;
    int32_t Code;
    int32_t Message;
  } const cases[] = {
      {1, -2, 120}, {1, -3, 121}, {1, -4, 122},  {1, -5, 123},   {1, -6, 124}, {1, -7, 125},
      {1, -8, 126}, {1, -9, 127}, {1, -99, 133}, {1, -10, 128},  {1, 0, 128},  {2, -1, 134},
      {2, -2, 135}, {2, -3, 136}, {3, -1, 140},  {3, 7, 140},    {4, -1, 137}, {4, -2, 138},
      {4, -3, 139}, {4, -4, 140}, {4, -5, 141},  {4, -100, 142}, {5, -1, 147}, {5, -2, 148},
      {5, -3, 203}, {5, -4, 204}, {5, -5, 201},  {5, -6, 202},   {5, -7, 206}, {5, -8, 197},
      {5, -9, 229}, {5, -10, 0},  {5, 0, 0},     {0, 1, 74},     {0, 3, 75},   {0, 2, 142},
      {9, 3, 75},   {-1, 1, 74},
  };
  for (Case const &c : cases)
  {
    EXPECT_EQ(ProjectorErrorMessageId(c.Kind, c.Code), c.Message) << c.Kind << " " << c.Code;
  }
}

TEST(VMKcheck, TheBoxShowsTheMessageCriticalUnderTheProductName)
{
  test::CatalogInUse english;
  ScriptedFormServices services;
  ShowProjectorError(ErrorKindOpen, -7);
  ShowProjectorError(ErrorKindFile, -10); // outside the table: an empty box
  ASSERT_EQ(services.Boxes.Shown.size(), 2u);
  EXPECT_EQ(services.Boxes.Shown[0].Text,
            "Failure in detection of the host. Or, the network environment is incorrect.");
  EXPECT_EQ(services.Boxes.Shown[0].Title, "Tandemtrim");
  EXPECT_EQ(services.Boxes.Shown[0].Style, 16);
  EXPECT_EQ(services.Boxes.Shown[1].Text, "");
  EXPECT_EQ(services.Boxes.Shown[1].Style, 16);
}

TEST(VMKmsg, TheQuestionsOfTheMainWindow)
{
  test::CatalogInUse english;
  ScriptedFormServices services;
  services.Boxes.Answers = {MessageBoxes::AnswerCancel};
  EXPECT_EQ(AskSaveChanges(), MessageBoxes::AnswerCancel);
  // Enter takes the default button, which is No.
  EXPECT_EQ(AskInitializeEditing(), MessageBoxes::AnswerNo);
  ASSERT_EQ(services.Boxes.Shown.size(), 2u);
  EXPECT_EQ(services.Boxes.Shown[0].Text, "Do you want to save the change?");
  EXPECT_EQ(services.Boxes.Shown[0].Style, 51);
  EXPECT_EQ(services.Boxes.Shown[1].Text, "Do you want to initialize the editing data?");
  EXPECT_EQ(services.Boxes.Shown[1].Style, 308);
  EXPECT_EQ(services.Boxes.Shown[1].Title, "Tandemtrim");
}

TEST(VMKmsg, EnterOnTheQtBoxOfAskInitializeEditingAnswersNo)
{
  test::Application();
  test::CatalogInUse english;
  ASSERT_TRUE(english.Loaded);
  kvx::forms::QtMessageBoxes qt;
  FormServices::SetMessageBoxes(&qt);
  QString title;
  QString text;
  QTimer::singleShot(0,
                     [&]
                     {
                       QWidget *box = QApplication::activeModalWidget();
                       ASSERT_NE(box, nullptr);
                       title = box->windowTitle();
                       text = qobject_cast<QMessageBox *>(box)->text();
                       QTest::keyClick(box, Qt::Key_Enter);
                     });
  int const answer = AskInitializeEditing();
  FormServices::SetMessageBoxes(nullptr);
  EXPECT_EQ(answer, MessageBoxes::AnswerNo);
  EXPECT_EQ(title, "Tandemtrim");
  EXPECT_EQ(text, "Do you want to initialize the editing data?");
}
