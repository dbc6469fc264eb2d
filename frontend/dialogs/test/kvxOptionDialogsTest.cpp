#include "kvxProfile.h"
#include "kvxScriptedFormServices.h"
#include "kvxSettingsRecord.h"
#include "kvxTandemtrimTestSupport.h"
#include "kvxVMKapmode.h"
#include "kvxfrmCamera.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace kvx
{
namespace frontend
{
namespace
{
class OptionDialogsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    test::Application();
    Profile().CameraName = {"First", "Second", "Third"};
    Profile().CameraCount = 3;
  }
  void TearDown() override
  {
    Profile() = ProfileData();
    Settings().CameraType = 1;
    Settings().GeometricCorrectionMode = 0;
  }

  test::ScratchFolder m_Scratch;
  test::CatalogInUse m_Catalog;
  ScriptedFormServices m_Services;
};

TEST_F(OptionDialogsTest, CameraOutsideTheListOpensOnTheFirst)
{
  for (int16_t camera : {0, 4, -1})
  {
    Settings().CameraType = camera;
    frmCamera dialog;
    dialog.show();
    EXPECT_EQ(dialog.cmbCamera()->count(), 3);
    EXPECT_EQ(dialog.cmbCamera()->currentIndex(), 0) << camera;
    QTest::mouseClick(dialog.cmdOK(), Qt::LeftButton);
    EXPECT_EQ(Settings().CameraType, 1);
    EXPECT_FALSE(dialog.isVisible());
  }
}

TEST_F(OptionDialogsTest, CameraChosenWithOkAndKeptOnCancel)
{
  Settings().CameraType = 2;
  frmCamera chosen;
  chosen.show();
  EXPECT_EQ(chosen.cmbCamera()->currentText().toStdString(), "Second");
  chosen.cmbCamera()->setCurrentIndex(2);
  chosen.cmdOK_Click();
  EXPECT_EQ(Settings().CameraType, 3);

  frmCamera cancelled;
  cancelled.show();
  cancelled.cmbCamera()->setCurrentIndex(0);
  QTest::mouseClick(cancelled.cmdCancel(), Qt::LeftButton);
  EXPECT_EQ(Settings().CameraType, 3);
  EXPECT_FALSE(cancelled.isVisible());
}

TEST_F(OptionDialogsTest, ModeIsSentOnceWithOkAndTwiceWithApplyThenOk)
{
  std::vector<int16_t> sent;
  auto apply = [&](int16_t mode)
  {
    sent.push_back(mode);
    return 0;
  };
  Settings().GeometricCorrectionMode = 3;
  {
    VMKapmode dialog(nullptr, apply);
    dialog.show();
    // It opens on OFF whatever the mode was.
    EXPECT_TRUE(dialog.Option1(0)->isChecked());
    EXPECT_TRUE(dialog.applybutton()->isEnabled());
    dialog.Option1(2)->click();
    QTest::mouseClick(dialog.okbutton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
  }
  EXPECT_EQ(sent, std::vector<int16_t>{2});
  EXPECT_EQ(Settings().GeometricCorrectionMode, 2);

  sent.clear();
  {
    VMKapmode dialog(nullptr, apply);
    dialog.show();
    dialog.Option1(2)->click();
    // Clicking the chosen option again changes nothing.
    dialog.Option1(2)->click();
    QTest::mouseClick(dialog.applybutton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.isEnabled());
    EXPECT_TRUE(dialog.isVisible());
    QTest::mouseClick(dialog.okbutton(), Qt::LeftButton);
  }
  EXPECT_EQ(sent, (std::vector<int16_t>{2, 2}));
  EXPECT_EQ(Settings().GeometricCorrectionMode, 2);
}

TEST_F(OptionDialogsTest, CancelledAtOnceSendsNothingAndStoresOff)
{
  int calls = 0;
  Settings().GeometricCorrectionMode = 2;
  VMKapmode dialog(nullptr,
                   [&](int16_t)
                   {
                     ++calls;
                     return 0;
                   });
  dialog.show();
  QTest::mouseClick(dialog.cancelbutton(), Qt::LeftButton);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Settings().GeometricCorrectionMode, 0);

  // Cancel after a choice keeps the choice as the mode without sending.
  VMKapmode chosen(nullptr,
                   [&](int16_t)
                   {
                     ++calls;
                     return 0;
                   });
  chosen.show();
  chosen.Option1(3)->click();
  chosen.cancelbutton_Click();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Settings().GeometricCorrectionMode, 3);
}
} // namespace
} // namespace frontend
} // namespace kvx
