#include "kvxTroubleShootingManager.h"

#include "kvxClassInitializer.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace kvx
{
namespace
{
namespace fs = std::filesystem;

// A scratch installation: <scratch>/bin/ is the binary directory (so the
// configuration lies in <scratch>/HKT/Config/) and <scratch>/temp/ the
// temporary root. The store returns to the executable's layout afterwards.
class TroubleShootingManagerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char const *old = std::getenv("KVX_TEMP_DIR");
    m_HadTemp = old != nullptr;
    m_OldTemp = old ? old : "";
    m_Temp = m_Dir.File("temp/");
    setenv("KVX_TEMP_DIR", m_Temp.c_str(), 1);
    fs::create_directories(m_Dir.File("bin"));
    fs::create_directories(m_Dir.File("HKT"));
    ClassInitializer::InitializeFromDirectory(m_Dir.File("bin/").c_str());
    m_Config = DirectoryInitializer::GetConfigDirectoryName();
  }
  void TearDown() override
  {
    if (m_HadTemp)
    {
      setenv("KVX_TEMP_DIR", m_OldTemp.c_str(), 1);
    }
    else
    {
      unsetenv("KVX_TEMP_DIR");
    }
    testing::LogCapture quiet;
    ClassInitializer::ReInitialize("");
    ClassInitializer::Initialize(nullptr);
  }

  static void Put(std::string const &path, std::string const &text = "x")
  {
    testing::WriteFile(path, text);
  }
  static bool Has(std::string const &path) { return fs::is_regular_file(path); }

  testing::ScratchDir m_Dir;
  std::string m_Temp;
  std::string m_Config;
  bool m_HadTemp = false;
  std::string m_OldTemp;
  SmartPointer<TroubleShootingManager> m_Manager = MakeNew<TroubleShootingManager>();
};

TEST_F(TroubleShootingManagerTest, FirstRunCollectsConfigurationAndPictures)
{
  Put(m_Config + "AdvancedOptions", "EnableEdgeBlend = 1\n");
  Put(m_Config + "Initialization");
  Put(m_Temp + "Camera0Projector0.JPG");
  Put(m_Temp + "shot.cr2");
  Put(m_Temp + "debug.output");
  EXPECT_EQ(m_Manager->ServicePreparations(), 0);
  std::string const service = m_Temp + "QuorvaneServiceInformation/";
  EXPECT_EQ(TroubleShootingManager::GetServiceInformationDirectory(), service);
  EXPECT_EQ(testing::ReadFile(service + "Config/AdvancedOptions"), "EnableEdgeBlend = 1\n");
  EXPECT_TRUE(Has(service + "Config/Initialization"));
  EXPECT_TRUE(Has(m_Config + "AdvancedOptions")); // copied, not moved
  EXPECT_TRUE(Has(service + "Camera0Projector0.JPG"));
  EXPECT_TRUE(Has(service + "shot.cr2"));
  EXPECT_FALSE(Has(m_Temp + "Camera0Projector0.JPG"));
  EXPECT_TRUE(Has(m_Temp + "debug.output"));
}

TEST_F(TroubleShootingManagerTest, SecondRunMovesTheFirstToThePreviousRunFolder)
{
  Put(m_Config + "AdvancedOptions", "first\n");
  Put(m_Temp + "a.jpg", "first run");
  m_Manager->ServicePreparations();
  Put(m_Config + "AdvancedOptions", "second\n");
  Put(m_Temp + "b.jpg", "second run");
  EXPECT_EQ(m_Manager->ServicePreparations(), 0);
  std::string const service = TroubleShootingManager::GetServiceInformationDirectory();
  std::string const old = TroubleShootingManager::GetPreviousRunDirectory();
  EXPECT_EQ(testing::ReadFile(old + "a.jpg"), "first run");
  EXPECT_EQ(testing::ReadFile(old + "Config/AdvancedOptions"), "first\n");
  EXPECT_FALSE(Has(service + "a.jpg"));
  EXPECT_EQ(testing::ReadFile(service + "b.jpg"), "second run");
  EXPECT_EQ(testing::ReadFile(service + "Config/AdvancedOptions"), "second\n");
}

TEST_F(TroubleShootingManagerTest, CollectMakesTheNextFreeBackup)
{
  fs::create_directories(TroubleShootingManager::GetBackupDirectory(0));
  fs::create_directories(TroubleShootingManager::GetBackupDirectory(1));
  Put(m_Config + "AdvancedOptions");
  Put(m_Temp + "a.jpg");
  m_Manager->ServicePreparations();
  EXPECT_EQ(m_Manager->CollectCalibrationRun(), 0);
  std::string const backup = m_Temp + "CalibrationDataBackup2/";
  EXPECT_EQ(TroubleShootingManager::GetBackupDirectory(2), backup);
  EXPECT_TRUE(Has(backup + "a.jpg"));
  EXPECT_TRUE(Has(backup + "Config/AdvancedOptions"));
  EXPECT_FALSE(Has(TroubleShootingManager::GetServiceInformationDirectory() + "a.jpg"));
}

TEST_F(TroubleShootingManagerTest, EmptyConfigCopyStillMovesThePicturesAndReportsFailure)
{
  Put(m_Temp + "a.jpg");
  m_Manager->ServicePreparations(); // the configuration folder is empty
  EXPECT_EQ(m_Manager->CollectCalibrationRun(), 1);
  EXPECT_TRUE(Has(TroubleShootingManager::GetBackupDirectory(0) + "a.jpg"));
}

TEST_F(TroubleShootingManagerTest, FolderThatCannotBeMadeIsLoggedAndNothingCollected)
{
  // A file where the service folder should be.
  Put(m_Temp + "QuorvaneServiceInformation");
  Put(m_Temp + "a.jpg");
  testing::LogCapture log;
  EXPECT_EQ(m_Manager->ServicePreparations(), 0);
  EXPECT_TRUE(log.Contains("Could not create directory" + m_Temp + "QuorvaneServiceInformation/ " +
                           m_Temp + "QuorvaneServiceInformation/Config/"))
      << log.Text();
  EXPECT_TRUE(Has(m_Temp + "a.jpg"));
}

TEST_F(TroubleShootingManagerTest, PatternsIgnoreCaseAndSkipFolders)
{
  std::string const from = m_Dir.File("from/");
  std::string const to = m_Dir.File("to/");
  fs::create_directories(from + "sub.jpg");
  fs::create_directories(to);
  Put(from + "README");
  Put(from + "a.JpG");
  Put(from + "b.png");
  EXPECT_EQ(TroubleShootingManager::TransferFiles("*.cr2", from, to, true), 1);
  EXPECT_EQ(TroubleShootingManager::TransferFiles("*.jpg", from, to, true), 0);
  EXPECT_TRUE(Has(to + "a.JpG"));
  EXPECT_FALSE(fs::exists(to + "sub.jpg"));
  EXPECT_EQ(TroubleShootingManager::TransferFiles("*.*", from, to, false), 0);
  EXPECT_TRUE(Has(to + "README"));
  EXPECT_TRUE(Has(from + "README"));
  EXPECT_EQ(TroubleShootingManager::TransferFiles("*.*", m_Dir.File("missing/"), to, true), 1);
}
} // namespace
} // namespace kvx
