#include "kvxClassInitializer.h"
#include "kvxPaths.h"
#include "kvxTestSupport.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

namespace
{
// Runs this test program again with KVX_TEMP_DIR set to `temp` and no test
// selected, so that only the library's start-up runs. Returns the exit status
// and fills `err` with what it wrote to stderr.
int RunStartUp(std::string const &temp, std::string const &errFile, std::string &err)
{
  std::vector<std::string> env;
  for (char **e = environ; *e; ++e)
  {
    if (std::string(*e).rfind("KVX_TEMP_DIR=", 0) != 0)
    {
      env.emplace_back(*e);
    }
  }
  env.push_back("KVX_TEMP_DIR=" + temp);
  std::vector<char *> envp;
  for (std::string &e : env)
  {
    envp.push_back(e.data());
  }
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe", filter = "--gtest_filter=-*";
  char *argv[] = {self.data(), filter.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = 0;
  int const spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
  {
    return -1;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  err = kvx::testing::ReadFile(errFile);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
} // namespace

TEST(DirectoryInitializerAtLoad, UnusableTemporaryRootDoesNotFailTheProgram)
{
  kvx::testing::ScratchDir dir;
  kvx::testing::WriteFile(dir.File("plainfile"), "x");
  std::string err;
  // Below a plain file: the root cannot be made, the log cannot be written.
  EXPECT_EQ(RunStartUp(dir.File("plainfile/temp"), dir.File("err"), err), 0) << err;
  EXPECT_NE(err.find("ERROR: log not written"), std::string::npos) << err;
  // A link planted in its place is refused the same way.
  fs::create_directory_symlink(dir.Path(), dir.File("link"));
  EXPECT_EQ(RunStartUp(dir.File("link"), dir.File("err"), err), 0) << err;
  EXPECT_NE(err.find("not a plain directory"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir.File("debug.output")));
}
