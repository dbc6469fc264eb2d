#include "kvxProfile.h"

#include "kvxScriptedFormServices.h"
#include "kvxStandLib.h"
#include "kvxTandemtrimTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace kvx::frontend;

class ProfileTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    test::Application();
    SetProgramFolder(m_Scratch.Path());
    ClearModelProfile();
  }
  void TearDown() override { SetProgramFolder(""); }
  void Write(std::string const &body, std::string const &magic = ProfileMagicCode)
  {
    m_Scratch.Write("Profile.ini", "[Header Info]\r\nMagicCode=" + magic +
                                       "\r\nProfileVersion=2.10.5\r\nExtraVersion=build 7\r\n" +
                                       body);
  }
  std::vector<std::string> Texts() const
  {
    std::vector<std::string> texts;
    for (auto const &box : m_Services.Boxes.Shown)
    {
      texts.push_back(box.Text);
    }
    return texts;
  }

  test::ScratchFolder m_Scratch;
  test::CatalogInUse m_Catalog;
  ScriptedFormServices m_Services;
};

TEST_F(ProfileTest, VersionsCamerasAndModelsAreRead)
{
  Write("[Camera]\r\nCameraCount=2\r\nCamera1=First\r\nRegString1=Reg1\r\nRegString2=Reg2\r\n"
        "[Models]\r\n0A1B2C3D=Model A\r\n0A1B2=Short\r\n0A1B2G=Bad\r\n112233=Model B\r\n"
        "0a1b2c=Model C\r\n"
        "[Model A Functions]\r\nSetSourceDisplay=TRUE\r\nSetScreenType=12\r\n"
        "[Model B Functions]\r\nSetSourceDisplay=1\r\nSetScreenType=300\r\n"
        "[Model C Functions]\r\nSetScreenType=2.5\r\n");
  EXPECT_EQ(LoadProfileVersion(true, true), 0);
  EXPECT_EQ(Profile().ProfileVersion, "2.10");
  EXPECT_EQ(Profile().ExtraVersion, "build 7");
  EXPECT_EQ(LoadCameraProfile(true, true), 0);
  ASSERT_EQ(Profile().CameraCount, 2);
  EXPECT_EQ(Profile().CameraName, (std::vector<std::string>{"First", ""}));
  EXPECT_EQ(Profile().CameraRegString, (std::vector<std::string>{"Reg1", "Reg2"}));
  EXPECT_EQ(LoadModelProfile(true, true), 0);
  EXPECT_EQ(IsModelProfileLoaded(), 0);
  ASSERT_EQ(Profile().Models.size(), 3u);
  // The skipped keys do not shift the models; the second 0A1B2C is never
  // found.
  EXPECT_EQ(FindModelIndex(0x0A1B2C), 0);
  EXPECT_EQ(FindModelIndex(0x112233), 1);
  EXPECT_TRUE(GetSetSourceDisplay(0x0A1B2C));
  EXPECT_EQ(GetSetScreenType(0x0A1B2C), 12);
  EXPECT_FALSE(GetSetSourceDisplay(0x112233));
  EXPECT_EQ(GetSetScreenType(0x112233), 0);
  EXPECT_EQ(Profile().Models[2].SetScreenType, 2);
  EXPECT_EQ(GetSetScreenType(0x999999), -1);
  EXPECT_FALSE(GetSetSourceDisplay(0x999999));
  EXPECT_TRUE(Texts().empty());
}

TEST_F(ProfileTest, MarkerIsCaseSensitive)
{
  for (std::string const magic : {"258-0017-686-1-5f", "258-0017-686-1-5F "})
  {
    Write("[Camera]\r\nCameraCount=1\r\nCamera1=X\r\n[Models]\r\n112233=M\r\n",
          magic == "258-0017-686-1-5F " ? "\"258-0017-686-1-5F \"" : magic);
    EXPECT_EQ(LoadProfileVersion(true, true), -2) << magic;
    EXPECT_EQ(Profile().ProfileVersion, "---");
    EXPECT_EQ(LoadCameraProfile(true, true), -2);
    EXPECT_EQ(Profile().CameraCount, 3);
    EXPECT_EQ(Profile().CameraRegString[1], "Qcam");
    EXPECT_EQ(LoadModelProfile(false, true), -2);
    EXPECT_EQ(IsModelProfileLoaded(), -1);
  }
  EXPECT_EQ(Texts(), std::vector<std::string>(4, "The file format is corrupted."));
}

TEST_F(ProfileTest, FailuresGiveTheirCodesAndMessages)
{
  EXPECT_EQ(LoadProfileVersion(true, true), -1);
  for (std::string const count : {"0", "100"})
  {
    Write("[Camera]\r\nCameraCount=" + count + "\r\n[Models]\r\nnothing=x\r\n");
    EXPECT_EQ(LoadCameraProfile(true, true), -200);
    EXPECT_EQ(Profile().CameraCount, 3);
    EXPECT_EQ(LoadModelProfile(true, true), -100);
  }
  Write("[Models]\r\n");
  EXPECT_EQ(LoadModelProfile(true, true), -100);
  Write("[Models]\r\n112233=M\r\nno equal sign\r\n");
  EXPECT_EQ(LoadModelProfile(true, true), -2);
  EXPECT_EQ(IsModelProfileLoaded(), -1);
  std::string many = "[Models]\r\n";
  for (int i = 0; i < 256; ++i)
  {
    char key[8];
    std::snprintf(key, sizeof key, "%06X", i);
    many += std::string(key) + "=M\r\n";
  }
  Write(many);
  EXPECT_EQ(LoadModelProfile(false, true), -2);
  EXPECT_EQ(IsModelProfileLoaded(), -1);
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         "Failed to load the Profile.ini file.",
                         "There are no valid cameras in the profile.",
                         "There are no valid projectors in the profile.",
                         "There are no valid cameras in the profile.",
                         "There are no valid projectors in the profile.",
                         "There are no valid projectors in the profile.",
                         "The file format is corrupted.",
                     }));
}

TEST(ProfileModelCode, KeysOfSixOrEightHexCharacters)
{
  EXPECT_EQ(ModelCodeOfKey("0A1B2C3D"), 0x0A1B2C);
  EXPECT_EQ(ModelCodeOfKey("0a1b2c"), 0x0A1B2C);
  EXPECT_EQ(ModelCodeOfKey("0A1B2CZZ"), 0x0A1B2C);
  EXPECT_EQ(ModelCodeOfKey("0A1B2"), -1);
  EXPECT_EQ(ModelCodeOfKey("0A1B2G"), -1);
  EXPECT_EQ(ModelCodeOfKey("0A1B2C3"), -1);
}
} // namespace
