#include "kvxPaths.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
class TemporaryRootTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_Base = fs::temp_directory_path() / ("kvxpaths-" + std::to_string(getpid()));
    fs::remove_all(m_Base);
    fs::create_directories(m_Base);
  }
  void TearDown() override
  {
    unsetenv("KVX_TEMP_DIR");
    fs::remove_all(m_Base);
  }
  fs::path m_Base;
};
} // namespace

TEST_F(TemporaryRootTest, CreatedPrivateWithTrailingSlash)
{
  fs::path const root = m_Base / "tmp";
  setenv("KVX_TEMP_DIR", root.c_str(), 1);
  std::string problem;
  std::string const name = kvx::platform::TemporaryRoot(&problem);
  EXPECT_EQ(name, root.string() + "/");
  EXPECT_TRUE(problem.empty()) << problem;
  struct stat st;
  ASSERT_EQ(stat(root.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(TemporaryRootTest, SymbolicLinkIsRefused)
{
  fs::create_directories(m_Base / "elsewhere");
  fs::create_directory_symlink(m_Base / "elsewhere", m_Base / "link");
  setenv("KVX_TEMP_DIR", (m_Base / "link").c_str(), 1);
  std::string problem;
  kvx::platform::TemporaryRoot(&problem);
  EXPECT_FALSE(problem.empty());
  EXPECT_FALSE(kvx::platform::EnsureTemporaryRoot());
}

TEST(ModuleFolder, UnknownModuleGivesExecutableFolder)
{
  EXPECT_EQ(kvx::platform::ModuleFolder("NoSuchModule.dll"), kvx::platform::ExecutableFolder());
  EXPECT_EQ(kvx::platform::ModuleFolder(nullptr), kvx::platform::ExecutableFolder());
  std::string const exe = kvx::platform::ExecutableFolder();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(exe.back(), '/');
}

TEST(MakeDirectory, OneLevelOnly)
{
  fs::path const base = fs::temp_directory_path() / ("kvxmk-" + std::to_string(getpid()));
  fs::remove_all(base);
  EXPECT_FALSE(kvx::platform::MakeDirectory((base / "a" / "b").string()));
  EXPECT_TRUE(kvx::platform::MakeDirectory(base.string() + "/"));
  EXPECT_TRUE(kvx::platform::MakeDirectory(base.string()));
  EXPECT_TRUE(kvx::platform::DirectoryExists(base.string()));
  fs::remove_all(base);
}

TEST_F(TemporaryRootTest, OwnLooseRootIsMadePrivate)
{
  fs::path const root = m_Base / "loose";
  fs::create_directories(root);
  chmod(root.c_str(), 0755);
  setenv("KVX_TEMP_DIR", root.c_str(), 1);
  EXPECT_TRUE(kvx::platform::EnsureTemporaryRoot());
  struct stat st;
  ASSERT_EQ(stat(root.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(TemporaryRootTest, FallsBackToRuntimeDirThenUidFolder)
{
  unsetenv("KVX_TEMP_DIR");
  char const *old = std::getenv("XDG_RUNTIME_DIR");
  std::string const saved = old ? old : "";
  setenv("XDG_RUNTIME_DIR", m_Base.c_str(), 1);
  EXPECT_EQ(kvx::platform::TemporaryRoot(), m_Base.string() + "/kvx/");
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(kvx::platform::TemporaryRoot(), "/tmp/kvx-" + std::to_string(getuid()) + "/");
  if (old)
  {
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  }
}

TEST_F(TemporaryRootTest, RelativeRootIsTakenFromWorkingFolder)
{
  setenv("KVX_TEMP_DIR", "some/where", 1);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
  EXPECT_EQ(kvx::platform::TemporaryRoot(), std::string(cwd) + "/some/where/");
}

TEST_F(TemporaryRootTest, ProcessIdPlaceholderGivesEachProcessItsOwnRoot)
{
  setenv("KVX_TEMP_DIR", (m_Base.string() + "/run-%p").c_str(), 1);
  EXPECT_EQ(kvx::platform::TemporaryRoot(),
            m_Base.string() + "/run-" + std::to_string(getpid()) + "/");
}
