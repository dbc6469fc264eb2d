#include "kvxRunExecutable.h"
#include "kvxErrorHelper.h"
#include "kvxFakeClock.h"
#include "kvxSpawnThread.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using kvx::ErrorHelper;
using kvx::RunExecutable;

namespace
{
unsigned long const Forever = kvx::SpawnThread::InfiniteWait;
}

TEST(RunExecutable, MissingProgram)
{
  kvx::testing::LogCapture log;
  int const err = RunExecutable::Run("/no/such/program", Forever, 1, "arg");
  EXPECT_EQ(err, 32771);
  EXPECT_STREQ(ErrorHelper::GetErrorMessage(err),
               "Could not find executable named /no/such/program");
  EXPECT_TRUE(log.Contains("ERROR:"));
  EXPECT_TRUE(log.Contains(": Could not find executable named /no/such/program"));
  EXPECT_FALSE(log.Contains("Got here"));
}

TEST(RunExecutable, ExitStatusMapping)
{
  auto clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope scope(clock);
  kvx::testing::LogCapture log;
  EXPECT_EQ(RunExecutable::Run("/bin/true", Forever, 0), 0);
  EXPECT_TRUE(log.Contains("Message:"));
  EXPECT_TRUE(log.Contains(": Got here 0"));
  EXPECT_TRUE(log.Contains(": Got here 1 {command='\"/bin/true\"'"));
  EXPECT_GE(clock->GetSleepCount(), 1);

  log.Clear();
  int const err = RunExecutable::Run("/bin/false", Forever, 2, "-a", "b");
  EXPECT_EQ(err, 134 | 0x8000);
  EXPECT_STREQ(ErrorHelper::GetErrorMessage(err), "Failed to run executable: \"/bin/false\" -a b");
  EXPECT_TRUE(log.Contains(": Executable failed: unknown error\"/bin/false\" -a b"));

  // A file that is there but cannot be run fails the same way.
  kvx::testing::ScratchDir dir;
  std::string const plain = dir.File("not-a-program");
  kvx::testing::WriteFile(plain, "text\n");
  EXPECT_EQ(RunExecutable::Run(plain.c_str(), Forever, 0), 134 | 0x8000);
}

TEST(RunExecutable, ArgumentsReachTheProgramUnchanged)
{
  auto clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope scope(clock);
  kvx::testing::ScratchDir dir;
  // Blanks, quotes and shell syntax are part of one argument, never a command.
  std::vector<std::string> const args = {dir.File("a b; touch \"$HOME\" `x` 'c'"),
                                         dir.File("&& touch injected"), dir.File("$(id)")};
  ASSERT_EQ(RunExecutable::Run("/usr/bin/touch", Forever, args), 0);
  for (std::string const &name : args)
  {
    EXPECT_TRUE(std::filesystem::exists(name)) << name;
  }
  // The program is its path, never searched for: a bare name is not found.
  EXPECT_EQ(RunExecutable::Run("touch", Forever, 1, dir.File("other").c_str()), 32771);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            3);
}

TEST(RunExecutable, TimeOut)
{
  auto clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope scope(clock);
  kvx::testing::ScratchDir dir;
  // cat blocks on the pipe until the test opens it for writing.
  std::string const pipe = dir.File("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  int const baseline = kvx::SpawnThread::GetNumberOfRunningThreads();
  kvx::testing::LogCapture log;
  int const err = RunExecutable::Run("/bin/cat", 250, 1, pipe.c_str());
  EXPECT_EQ(err, 79 | 0x8000);
  EXPECT_STREQ(ErrorHelper::GetErrorMessage(err), "Waited too long for executable named /bin/cat");
  EXPECT_EQ(clock->GetSleepCount(), 2);
  // The program goes on; let it end and its thread finish.
  int const fd = open(pipe.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  close(fd);
  while (kvx::SpawnThread::GetNumberOfRunningThreads() > baseline)
  {
    std::this_thread::yield();
  }
}
