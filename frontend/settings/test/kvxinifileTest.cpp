#include "kvxinifile.h"

#include "kvxProfile.h"
#include "kvxScriptedFormServices.h"
#include "kvxSettingsRecord.h"
#include "kvxTandemtrimTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
using namespace kvx::frontend;

class SettingsFileTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    test::Application();
    Settings() = SettingsRecord();
    UseBuiltInCameras();
    ResetSettings();
  }
  int32_t Read(std::string const &body)
  {
    m_Scratch.Write("t.ini", body);
    return ReadSettings(m_Scratch.File("t.ini"));
  }
  static std::string Written()
  {
    std::ostringstream out;
    EXPECT_TRUE(WriteSettings(out));
    return out.str();
  }

  test::ScratchFolder m_Scratch;
  test::CatalogInUse m_Catalog;
  ScriptedFormServices m_Services;
};

// The whole file as the writer lays it out.
std::string const Golden =
    "[Tandemtrim]\r\n;0:NormalMode\r\n;1:DemoMode\r\nDemoMode=0\r\nLANTimeOut=7000\r\n"
    "\r\n; Projector 1 Parameter\r\nIPAddress1=192.168.0.20\r\nLANPort1=80\r\n"
    "ProjectorName1=Left one\r\nPanelWidth1=1280\r\nPanelHeight1=800\r\nSaveDestination1=3\r\n"
    "\r\n; Projector 2 Parameter\r\nIPAddress2=\r\nLANPort2=7142\r\nProjectorName2=\r\n"
    "PanelWidth2=0\r\nPanelHeight2=0\r\nSaveDestination2=1\r\n"
    "\r\n; Projector 3 Parameter\r\nIPAddress3=\r\nLANPort3=7142\r\nProjectorName3=\r\n"
    "PanelWidth3=0\r\nPanelHeight3=0\r\nSaveDestination3=1\r\n"
    "\r\n; Projector 4 Parameter\r\nIPAddress4=10.1.2.3\r\nLANPort4=7143\r\nProjectorName4=\r\n"
    "PanelWidth4=0\r\nPanelHeight4=0\r\nSaveDestination4=2\r\n"
    "\r\n;Image Boundary\r\nImageBoundaryType=3\r\nMasterProjector=5\r\nRatioWidth=16\r\n"
    "RatioHeight=9\r\n"
    "\r\n;Camera Type\r\nCameraType=2\r\n"
    "\r\n;Camera Threshold\r\nCameraThreshold=0.75\r\n"
    "\r\n;DesiredSpotSpacing\r\nDesiredSpotSpacing=1.3\r\n"
    "\r\n;DesiredPixelX\r\nDesiredPixelX=20\r\n"
    "\r\n;DesiredPixelY\r\nDesiredPixelY=14\r\n"
    "\r\n;NormalizeByBrightRegion\r\nNormalizeByBrightRegion=1\r\n"
    "\r\n;Correction Dialog Position\r\nDialogPosX=-120\r\nDialogPosY=300\r\n"
    "\r\n;Save/Load File Path\r\nFilePath=/home/op/stacks\r\n"
    "\r\n;Last Error\r\nLastError=-12\r\nLastErrorMessage=camera lost\r\n"
    "\r\n[Draw Wait]\r\nDefault=250\r\n1920x1080=500\r\n1280x800=1000\r\n";

TEST_F(SettingsFileTest, RoundTripIsByteForByte)
{
  EXPECT_EQ(Read(Golden), 0);
  SettingsRecord const &s = Settings();
  EXPECT_EQ(s.LANTimeOut, 7000);
  EXPECT_EQ(s.Rows[0].LANPort, "80");
  EXPECT_EQ(s.CurrentAddress, "192.168.0.20");
  EXPECT_EQ(s.CurrentPort, "80");
  EXPECT_EQ(s.MasterProjector, 5);
  EXPECT_EQ(s.DialogPosX, -120);
  EXPECT_EQ(DrawWaitFor(1280, 800), 1000);
  EXPECT_EQ(DrawWaitFor(1024, 768), 250);
  EXPECT_EQ(Written(), Golden);
}

TEST_F(SettingsFileTest, RefusedValuesTakeTheirFallbacks)
{
  EXPECT_EQ(Read("[tandemtrim]\r\nLANTimeOut=499\r\nLANPort1=71a2\r\nLANPort2=\r\n"
                 "IPAddress1=127.0.0.1\r\nPanelWidth2=1920\r\nPanelHeight2=0\r\n"
                 "CameraType=4\r\nMasterProjector=6\r\nDemoMode=2\r\nSaveDestination3=4\r\n"
                 "ProjectorName4=" +
                 std::string(300, 'n') +
                 "\r\n"
                 "[Draw Wait]\r\n1920x1080=500\r\n1280X800=700\r\n"),
            0);
  SettingsRecord const &s = Settings();
  EXPECT_EQ(s.LANTimeOut, 3000);
  EXPECT_EQ(s.Rows[0].LANPort, "7142");
  EXPECT_EQ(s.Rows[1].LANPort, "7142");
  EXPECT_EQ(s.Rows[0].IPAddress, "");
  EXPECT_EQ(s.Rows[1].PanelWidth, 0);
  EXPECT_EQ(s.Rows[1].PanelHeight, 0);
  EXPECT_EQ(s.CameraType, 1);
  EXPECT_EQ(s.MasterProjector, 1);
  EXPECT_EQ(s.DemoMode, 0);
  EXPECT_EQ(s.Rows[2].SaveDestination, 1);
  EXPECT_EQ(s.Rows[3].ProjectorName, std::string(255, 'n'));
  EXPECT_EQ(s.CameraThreshold, "0.6");
  EXPECT_EQ(s.DesiredSpotSpacing, "1.3");
  ASSERT_EQ(s.DrawWait.size(), 2u);
  EXPECT_EQ(s.DrawWait[0].Width, 1920);
  EXPECT_EQ(s.DrawWait[0].Wait, 500);
  EXPECT_EQ(s.DrawWait[1].Width, 1280);
  EXPECT_EQ(s.DrawWait[1].Wait, 1000);
}

TEST_F(SettingsFileTest, WideSixteenBitValuesTakeOnlyTheirOwnFallback)
{
  EXPECT_EQ(Read("[Tandemtrim]\r\nDesiredPixelX=32768\r\nDesiredPixelY=65535\r\n"
                 "NormalizeByBrightRegion=40000\r\nRatioWidth=16\r\nLastError=-5\r\n"
                 "DesiredSpotSpacing=2.0\r\n"),
            0);
  SettingsRecord const &s = Settings();
  EXPECT_EQ(s.DesiredPixelX, 14);
  EXPECT_EQ(s.DesiredPixelY, 14);
  EXPECT_EQ(s.NormalizeByBrightRegion, 0);
  EXPECT_EQ(s.RatioWidth, 16);
  EXPECT_EQ(s.LastError, -5);
  EXPECT_EQ(s.DesiredSpotSpacing, "2.0");
  EXPECT_EQ(Read("[Tandemtrim]\r\nDesiredPixelX=32767\r\nDesiredPixelY=0\r\n"), 0);
  EXPECT_EQ(s.DesiredPixelX, 32767);
  EXPECT_EQ(s.DesiredPixelY, 0);
}

TEST_F(SettingsFileTest, MissingFileAndEmptyDrawWaitGiveTheBuiltInTable)
{
  EXPECT_EQ(ReadSettings(m_Scratch.File("none.ini")), 0);
  ASSERT_EQ(Settings().DrawWait.size(), 1u);
  EXPECT_EQ(Settings().DrawWaitDefault, 0);
  EXPECT_EQ(DrawWaitFor(1280, 800), 1000);
  EXPECT_EQ(Settings().Rows[2].LANPort, "7142");
}

TEST_F(SettingsFileTest, SaveWritesTheSettingsFolderAndLoadReadsIt)
{
  Settings().Rows[1].IPAddress = "192.168.1.5";
  Settings().LastError = -9;
  ASSERT_TRUE(SaveSettings());
  EXPECT_NE(SettingsPath().find("/Vyr Projector Toolchest/Tandemtrim/Tandemtrim.ini"),
            std::string::npos);
  Settings() = SettingsRecord();
  LoadSettings();
  EXPECT_EQ(Settings().Rows[1].IPAddress, "192.168.1.5");
  EXPECT_EQ(Settings().LastError, -9);
  SetDemoSettings();
  EXPECT_EQ(Settings().Rows[3].IPAddress, "192.168.0.13");
  EXPECT_EQ(Settings().Rows[3].PanelWidth, 1024);
}

TEST_F(SettingsFileTest, DialogPositionDefaultsCentreTheMainWindow)
{
  // The scripted primary monitor at 15 twips a pixel: a half rounds to the
  // even neighbour.
  m_Services.Monitors.List[0].WorkArea = {0, 0, 1920, 1041};
  ResetSettings();
  EXPECT_EQ(Settings().DialogPosX, 11242); // (28800 - 6315) / 2 = 11242.5
  EXPECT_EQ(Settings().DialogPosY, 5475);  // (15615 - 4665) / 2
}
} // namespace
