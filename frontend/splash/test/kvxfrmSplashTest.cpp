#include "kvxfrmSplash.h"
#include "kvxProfile.h"
#include "kvxScriptedFormServices.h"
#include "kvxStandLib.h"
#include "kvxTandemtrimTestSupport.h"
#include "kvxfrmDropShadow.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace kvx
{
namespace frontend
{
namespace
{
class SplashTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    test::Application();
    Profile().ExtraVersion = "build 7";
    Profile().ProfileVersion = "2.10.5";
  }
  void TearDown() override { Profile() = ProfileData(); }

  void Install(std::string const &version)
  {
    std::filesystem::create_directories(GetSpecialFolderPath(CsidlCommonAppData));
    std::ofstream(GetSpecialFolderPath(CsidlCommonAppData) + "/" + ProductCode) << version << "\n";
  }

  test::ScratchFolder m_Scratch;
  test::CatalogInUse m_Catalog;
  ScriptedFormServices m_Services;
};

TEST_F(SplashTest, VersionTexts)
{
  EXPECT_EQ(GetSetupVersion(), "---");
  EXPECT_EQ(SetupVersionText(GetSetupVersion(), "build 7"), "--- build 7");
  Install("2.10.0005");
  EXPECT_EQ(SetupVersionText(GetSetupVersion(), "build 7"), "2.10 build 7");
  Install("3");
  EXPECT_EQ(SetupVersionText(GetSetupVersion(), ""), "3 ");
  EXPECT_EQ(ApplicationVersionText(1, 0), "1.00");
  EXPECT_EQ(ApplicationVersionText(1, 3), "1.03");
  EXPECT_EQ(ApplicationVersionText(2, 10), "2.10");
}

TEST_F(SplashTest, StartUpSplashIgnoresEscAndClosesOnTimerOrClick)
{
  frmSplash splash;
  splash.SetCloseTimerEnable(true);
  splash.SetCloseEscKeyEnable(false);
  splash.show();
  EXPECT_EQ(splash.lblSetupVersion()->text().toStdString(), "--- build 7");
  EXPECT_EQ(splash.lblApplicationVersion()->text().toStdString(), "1.00");
  EXPECT_EQ(splash.lblProfileVersion()->text().toStdString(), "2.10.5");
  EXPECT_FALSE(splash.cmdHelpRevision()->isVisibleTo(&splash));
  EXPECT_EQ(splash.height(), splash.picSplash()->height());
  EXPECT_TRUE(splash.tmrClose()->isActive());
  EXPECT_EQ(splash.tmrClose()->interval(), 3000);

  QTest::keyClick(&splash, Qt::Key_Escape);
  EXPECT_TRUE(splash.isVisible());
  splash.tmrClose_Timer();
  EXPECT_FALSE(splash.isVisible());
  EXPECT_FALSE(splash.tmrClose()->isActive());

  frmSplash clicked;
  clicked.SetCloseTimerEnable(true);
  clicked.show();
  QTest::mouseClick(clicked.findChild<QLabel *>("lblProfileVersionTitle"), Qt::LeftButton);
  EXPECT_FALSE(clicked.isVisible());
}

TEST_F(SplashTest, VersionWindowClosesOnEscAndOpensTheHelpPage)
{
  Install("2.10.0005");
  frmSplash about;
  about.SetCloseTimerEnable(false);
  about.SetCloseEscKeyEnable(true);
  about.SetAboutMode(true);
  about.show();
  EXPECT_EQ(about.lblSetupVersion()->text().toStdString(), "2.10 build 7");
  EXPECT_FALSE(about.tmrClose()->isActive());
  EXPECT_TRUE(about.cmdHelpRevision()->isVisible());
  EXPECT_GT(about.height(), about.picSplash()->height());

  QTest::mouseClick(about.cmdHelpRevision(), Qt::LeftButton);
  EXPECT_TRUE(about.isVisible());
  ASSERT_EQ(m_Services.Shell.Opened.size(), 1u);
  EXPECT_EQ(m_Services.Shell.Opened[0],
            ProgramFolderPath("TandemtrimHelpE/_RESOURCE/html/helpversion.htm"));
  EXPECT_TRUE(std::filesystem::exists(m_Services.Shell.Opened[0]));

  QTest::keyClick(about.cmdHelpRevision(), Qt::Key_Escape);
  EXPECT_FALSE(about.isVisible());
}

TEST_F(SplashTest, ShadowFollowsTheSplashWithinOneTick)
{
  frmDropShadow shadow;
  shadow.SetAlphaParameter(100);
  shadow.move(200, 100);
  shadow.Form_Load();
  EXPECT_TRUE(shadow.tmrCheckPosition()->isActive());
  EXPECT_EQ(shadow.tmrCheckPosition()->interval(), 1);
  EXPECT_EQ(shadow.Expected(), QPoint(205, 105));

  // Hidden, the splash is not followed.
  shadow.Splash()->move(400, 300);
  shadow.tmrCheckPosition_Timer();
  EXPECT_EQ(shadow.pos(), QPoint(200, 100));

  shadow.Splash()->show();
  shadow.Splash()->move(400, 300);
  shadow.tmrCheckPosition_Timer();
  EXPECT_EQ(shadow.Expected(), shadow.Splash()->pos());
  EXPECT_EQ(shadow.pos(), shadow.Splash()->pos() - QPoint(5, 5));
  shadow.CloseShadow();
  EXPECT_FALSE(shadow.Splash()->isVisible());
  EXPECT_FALSE(shadow.tmrCheckPosition()->isActive());
}

TEST_F(SplashTest, TheStartUpSplashIsInTheMiddleOfTheWorkArea)
{
  forms::Monitor monitor;
  monitor.Area = {0, 0, 1920, 1080};
  monitor.WorkArea = {0, 40, 1920, 1080};
  monitor.Primary = true;
  forms::Monitor left;
  left.Area = left.WorkArea = {-1280, 0, 0, 1024};
  m_Services.Monitors.List = {left, monitor};
  frmDropShadow shadow;
  QPoint centre;
  QTimer::singleShot(50,
                     [&]
                     {
                       centre = shadow.Splash()->frameGeometry().center();
                       shadow.Splash()->tmrClose_Timer();
                     });
  shadow.exec();
  EXPECT_NEAR(centre.x(), 960, 2);
  EXPECT_NEAR(centre.y(), 560, 2);
}

TEST_F(SplashTest, StartUpShadowShowsTheSplashAndClosesWithIt)
{
  frmDropShadow shadow;
  shadow.SetAlphaParameter(100);
  // The splash closes at its first chance; exec of the shadow returns.
  QTimer::singleShot(50, [&] { shadow.Splash()->tmrClose_Timer(); });
  shadow.exec();
  EXPECT_FALSE(shadow.isVisible());
  EXPECT_NEAR(shadow.windowOpacity(), 100 / 255.0, 0.01);
}
} // namespace
} // namespace frontend
} // namespace kvx
