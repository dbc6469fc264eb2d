#include "kvxRegistry.h"
#include "kvxScopedEnvironment.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace
{
using kvx::platform::Hive;
using kvx::platform::Registry;

constexpr char const *InstallKey = "Software\\Quorvane Display\\Calibration";

// A scratch registry and installation folder, the program run against them
// with short search rounds.
class UnwinderTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_Env.Set("KVX_REGISTRY_DIR", m_Scratch.File("registry"));
    m_Env.Set("KVX_UNWINDER_ROUND_MS", "10");
    m_Folder = m_Scratch.File("Calibration Tools");
    mkdir(m_Folder.c_str(), 0700);
  }

  void Install(std::string const &folder)
  {
    ASSERT_TRUE(Registry::WriteString(Hive::LocalMachine, InstallKey, "TARGETDIR", folder));
  }

  void Script(std::string const &path, std::string const &body)
  {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0700);
  }

  // An uninstaller that leaves a mark and then runs `body`.
  void Uninstaller(std::string const &body)
  {
    Script(m_Folder + "/uninst", "touch \"$(dirname \"$0\")/started\"\n" + body);
  }

  // A copy that ends with `code` after a moment.
  void Copy(int code)
  {
    Script(m_Folder + "/Au_", "sleep 0.2\nexit " + std::to_string(code) + "\n");
  }

  bool Started() const { return access((m_Folder + "/started").c_str(), F_OK) == 0; }

  static int RunProgram()
  {
    char program[] = KVX_UNWINDER_PROGRAM;
    char *argv[] = {program, nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0)
    {
      return -1000;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
  }

  kvx::testing::ScratchDir m_Scratch;
  kvx::testing::ScopedEnvironment m_Env;
  std::string m_Folder;
};

TEST_F(UnwinderTest, WithoutFolderStartsNothing)
{
  Uninstaller("exit 0\n");
  EXPECT_EQ(RunProgram(), 253);
  EXPECT_FALSE(Started());

  // A folder longer than 255 characters counts as missing.
  Install(std::string(256, 'x'));
  EXPECT_EQ(RunProgram(), 253);
  Install(m_Folder);
  Registry::WriteString(Hive::LocalMachine, InstallKey, "TARGETDIR", "");
  EXPECT_EQ(RunProgram(), 253);
  EXPECT_FALSE(Started());
}

TEST_F(UnwinderTest, MissingUninstallerCannotStart)
{
  Install(m_Folder);
  EXPECT_EQ(RunProgram(), 255);
}

TEST_F(UnwinderTest, ReportsTheCopysExitCode)
{
  // The copy outlives the uninstaller, as the real one's does, and is
  // re-parented to the launcher; a space in the folder needs no quoting.
  Install(m_Folder);
  Uninstaller("\"$(dirname \"$0\")/Au_\" &\nexit 3\n");
  for (int code : {0, 7})
  {
    Copy(code);
    EXPECT_EQ(RunProgram(), code);
    EXPECT_TRUE(Started());
  }
}

TEST_F(UnwinderTest, CopyStartedThroughAnIntermediateIsFound)
{
  Install(m_Folder);
  Uninstaller("sh -c '\"$0\"/Au_ &' \"$(dirname \"$0\")\"\nsleep 0.05\nexit 0\n");
  Copy(5);
  EXPECT_EQ(RunProgram(), 5);
}

TEST_F(UnwinderTest, NoCopyGivesUpAfterFiftyRounds)
{
  Install(m_Folder);
  Uninstaller("exit 0\n");
  auto const start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunProgram(), 254);
  // 50 rounds of 10 ms at the least.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_TRUE(Started());
}

TEST_F(UnwinderTest, IgnoresAProcessOfTheSameNameThatIsNotItsOwn)
{
  // Another copy, started here and not by the launcher, is running the whole
  // time; the uninstaller hands over to nothing.
  kvx::testing::ScratchDir other;
  Script(other.File("Au_"), "sleep 5\n");
  std::string path = other.File("Au_");
  char *argv[] = {path.data(), nullptr};
  // In a group of its own, so that its sleep ends with it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t stranger = 0;
  int const spawned = posix_spawn(&stranger, path.c_str(), nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  ASSERT_EQ(spawned, 0);

  Install(m_Folder);
  Uninstaller("exit 0\n");
  EXPECT_EQ(RunProgram(), 254);

  kill(-stranger, SIGKILL);
  waitpid(stranger, nullptr, 0);
}

TEST_F(UnwinderTest, CopyEndingUnderTheUninstallerIsNotTaken)
{
  // The uninstaller waits for its copy itself and so takes its code: the
  // launcher never sees a copy of its own.
  Install(m_Folder);
  Uninstaller("\"$(dirname \"$0\")/Au_\"\nexit 0\n");
  Copy(7);
  EXPECT_EQ(RunProgram(), 254);
}
} // namespace
