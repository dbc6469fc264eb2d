#include "kvxClassInitializer.h"
#include "kvxPaths.h"
#include "kvxTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;
using kvx::ClassInitializer;
using kvx::DirectoryInitializer;

namespace
{
// A scratch installation: <scratch>/bin/ is the binary directory, the
// temporary root is <scratch>/temp/. The store returns to the executable's
// layout afterwards.
class Directories : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char const *old = std::getenv("KVX_TEMP_DIR");
    m_HadTemp = old != nullptr;
    m_OldTemp = old ? old : "";
    m_Temp = m_Dir.File("temp/");
    setenv("KVX_TEMP_DIR", m_Temp.c_str(), 1);
    m_Bin = m_Dir.File("bin/");
    fs::create_directories(m_Bin);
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
    kvx::testing::LogCapture quiet;
    ClassInitializer::ReInitialize("");
    ClassInitializer::Initialize(nullptr);
  }

  kvx::testing::ScratchDir m_Dir;
  std::string m_Bin;
  std::string m_Temp;
  bool m_HadTemp = false;
  std::string m_OldTemp;
};
} // namespace

TEST(DirectoryInitializerAtLoad, NamesExistForTheExecutable)
{
  ASSERT_NE(ClassInitializer::GetInstance(), nullptr);
  EXPECT_STREQ(DirectoryInitializer::GetTempDirectoryName(),
               kvx::platform::TemporaryRoot().c_str());
  std::string const binary = DirectoryInitializer::GetBinaryDirectoryName();
  ASSERT_FALSE(binary.empty());
  EXPECT_EQ(binary.back(), '/');
  EXPECT_EQ(std::string(DirectoryInitializer::GetConfigDirectoryName()), binary + "../HKT/Config/");
}

TEST_F(Directories, LayoutRelativeToBinaryDirectory)
{
  fs::create_directories(m_Dir.File("HKT"));
  kvx::testing::LogCapture log;
  ClassInitializer::InitializeFromDirectory(m_Bin.c_str());
  EXPECT_EQ(log.Text(), "");

  std::string const info = m_Bin + "../HKT/";
  EXPECT_EQ(DirectoryInitializer::GetBinaryDirectoryName(), m_Bin);
  // The ".." stays as written.
  EXPECT_EQ(DirectoryInitializer::GetInformationDirectoryName(), info);
  EXPECT_EQ(DirectoryInitializer::GetCalibrationDirectoryName(), info + "LastCalibration/");
  EXPECT_EQ(DirectoryInitializer::GetConfigDirectoryName(), info + "Config/");
  EXPECT_EQ(DirectoryInitializer::GetMeshFileName(), info + "LastCalibration/QuorvaneData");
  EXPECT_EQ(DirectoryInitializer::GetCalibrationDisplayImageFileName(),
            info + "chaco-sunset-74.4.jpg");
  EXPECT_EQ(DirectoryInitializer::GetTempDirectoryName(), m_Temp);
  EXPECT_EQ(DirectoryInitializer::GetOutputDirectoryName(), m_Temp);

  EXPECT_TRUE(fs::is_directory(m_Temp));
  EXPECT_EQ(fs::status(m_Temp).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(fs::is_directory(info + "LastCalibration"));
  EXPECT_TRUE(fs::is_directory(info + "Config"));
}

TEST_F(Directories, MissingProductFolderLogsTwoErrorsAndGoesOn)
{
  kvx::testing::LogCapture log;
  ClassInitializer::InitializeFromDirectory(m_Bin.c_str());
  std::vector<std::string> const lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u) << log.Text();
  EXPECT_EQ(lines[0].rfind("ERROR:.\\kvxDirectoryInitializer, ", 0), 0u);
  EXPECT_NE(lines[0].find(": Could not create directory" + m_Bin + "../HKT/LastCalibration/"),
            std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find(": Could not create directory" + m_Bin + "../HKT/Config/"),
            std::string::npos);
  // The names are kept; the information directory itself is never created.
  EXPECT_EQ(DirectoryInitializer::GetConfigDirectoryName(), m_Bin + "../HKT/Config/");
  EXPECT_FALSE(fs::exists(m_Dir.File("HKT")));
  EXPECT_TRUE(fs::is_directory(m_Temp));
}

TEST_F(Directories, LinkedTemporaryRootIsRefusedNotFatal)
{
  fs::create_directories(m_Dir.File("HKT"));
  fs::create_directories(m_Dir.File("elsewhere"));
  fs::create_directory_symlink(m_Dir.File("elsewhere"), m_Dir.File("link"));
  setenv("KVX_TEMP_DIR", m_Dir.File("link").c_str(), 1);
  kvx::testing::LogCapture log;
  ClassInitializer::InitializeFromDirectory(m_Bin.c_str());
  EXPECT_EQ(log.CountContaining(": Could not create directory" + m_Dir.File("link/")), 1)
      << log.Text();
  EXPECT_TRUE(log.Contains("not a plain directory"));
  EXPECT_TRUE(fs::is_directory(m_Bin + "../HKT/Config"));
}

TEST_F(Directories, NewTempDirectoryTakesFirstFreeNumber)
{
  fs::create_directories(m_Dir.File("HKT"));
  kvx::testing::LogCapture log;
  ClassInitializer::InitializeFromDirectory(m_Bin.c_str());
  fs::create_directories(m_Temp + "test0");
  fs::create_directories(m_Temp + "test1");
  DirectoryInitializer::GetNewTempDirectory();
  EXPECT_EQ(DirectoryInitializer::GetTempDirectoryName(), m_Temp + "test2/");
  EXPECT_EQ(DirectoryInitializer::GetOutputDirectoryName(), m_Temp + "test2/");
  EXPECT_TRUE(fs::is_directory(m_Temp + "test2"));
  DirectoryInitializer::GetNewTempDirectory();
  EXPECT_EQ(DirectoryInitializer::GetTempDirectoryName(), m_Temp + "test3/");
  EXPECT_EQ(log.Text(), "");
}

TEST_F(Directories, PrintSelfLines)
{
  fs::create_directories(m_Dir.File("HKT"));
  kvx::testing::LogCapture log;
  ClassInitializer::InitializeFromDirectory(m_Bin.c_str());
  std::ostringstream os;
  ClassInitializer::GetInstance()->DirectoryInitializer::PrintSelf(os, kvx::Indent(2));
  std::string const info = m_Bin + "../HKT/";
  EXPECT_EQ(os.str(), "  Reference Count: 1\n  BinaryDir:" + m_Bin + "\n  TempDir:" + m_Temp +
                          "\n  InformationDir:" + info + "\n  MeshFileName:" + info +
                          "LastCalibration/QuorvaneData\n  CalibrationImageToDisplay:" + info +
                          "chaco-sunset-74.4.jpg\n");

  kvx::DirectoryInitializer *alone = kvx::DirectoryInitializer::New();
  std::ostringstream empty;
  alone->PrintSelf(empty, kvx::Indent(0));
  EXPECT_EQ(empty.str(), "Reference Count: 1\nBinaryDir:\nTempDir:\nInformationDir:\n"
                         "MeshFileName:\nCalibrationImageToDisplay:\n");
  alone->Release();
}

TEST_F(Directories, ModuleNameGivesThatLibrarysFolder)
{
  // The foundation library is a loaded module of this test program.
  std::string const folder = kvx::platform::ModuleFolder("kvxCommon");
  EXPECT_TRUE(fs::exists(folder + "libkvxCommon.so")) << folder;
  EXPECT_EQ(kvx::platform::ModuleFolder("kvxCommon.dll"), folder);
  EXPECT_EQ(kvx::platform::ModuleFolder("libkvxCommon.so"), folder);
}
