// Every window of the front end at its default size, in English and in
// Japanese: each visible widget lies inside its parent and shows its text
// whole (no label, button or column cut, the dialog as wide as its title).
#include "kvxLayoutCheck.h"
#include "kvxProfile.h"
#include "kvxQWTmain.h"
#include "kvxScriptedFormServices.h"
#include "kvxSettingsRecord.h"
#include "kvxTandemtrimTestSupport.h"
#include "kvxVMKapmode.h"
#include "kvxfrmCamera.h"
#include "kvxfrmSplash.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kvx
{
namespace frontend
{
namespace
{
class WindowLayoutTest : public ::testing::TestWithParam<int>
{
protected:
  void SetUp() override
  {
    test::Application();
    forms::Monitor monitor;
    monitor.Area = {0, 0, 1920, 1080};
    monitor.WorkArea = {0, 0, 1920, 1040};
    monitor.Primary = true;
    m_Services.Monitors.List = {monitor};
    Settings() = SettingsRecord();
    Settings().Language = int16_t(GetParam());
    Profile().CameraName = {"Canon", "PTZ"};
    Profile().CameraCount = 2;
    Profile().ProfileVersion = "2.10.5";
    Profile().ExtraVersion = "build 7";
  }
  void TearDown() override
  {
    Profile() = ProfileData();
    Settings() = SettingsRecord();
  }

  // Shows the window at its default size and reports what it cuts off.
  static void Check(QWidget &window)
  {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    for (std::string const &problem : forms::LayoutCheck::Problems(&window))
    {
      ADD_FAILURE() << window.objectName().toStdString() << ": " << problem;
    }
    window.close();
  }

  test::ScratchFolder m_Scratch;
  ScriptedFormServices m_Services;
};

TEST_P(WindowLayoutTest, TheMainWindowShowsEveryWidgetWhole)
{
  test::CatalogInUse catalog(GetParam());
  ASSERT_TRUE(catalog.Loaded);
  Settings().Rows[0].IPAddress = "192.168.100.200";
  Settings().Rows[0].ProjectorName = "PROJECTOR WITH A LONG NAME 1";
  Settings().Rows[0].PanelWidth = 1920;
  Settings().Rows[0].PanelHeight = 1200;
  QWTmain window;
  Check(window);
}

TEST_P(WindowLayoutTest, TheVersionWindowAndTheSplashShowEveryWidgetWhole)
{
  test::CatalogInUse catalog(GetParam());
  for (bool const about : {true, false})
  {
    frmSplash splash;
    splash.SetCloseTimerEnable(false);
    splash.SetCloseEscKeyEnable(true);
    splash.SetAboutMode(about);
    Check(splash);
  }
}

TEST_P(WindowLayoutTest, TheOptionDialogsShowEveryWidgetWhole)
{
  test::CatalogInUse catalog(GetParam());
  {
    frmCamera camera;
    Check(camera);
  }
  {
    VMKapmode mode(nullptr, [](int16_t) { return 0; });
    Check(mode);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowLayoutTest, ::testing::Values(0, 1),
                         [](::testing::TestParamInfo<int> const &info)
                         { return info.param == 1 ? "Japanese" : "English"; });
} // namespace
} // namespace frontend
} // namespace kvx
