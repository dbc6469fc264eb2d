// kvx-calibrate as a user runs it: bad input is refused before anything is
// written.
#include "kvxTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

struct Outcome
{
  int Code = -1;
  std::string Out;
  std::string Err;
};

// Runs the program with `args`, its output kept in files of `scratch`.
Outcome RunProgram(kvx::testing::ScratchDir const &scratch, std::vector<std::string> const &args)
{
  std::string const out = scratch.File("stdout.txt");
  std::string const err = scratch.File("stderr.txt");
  pid_t const pid = fork();
  if (pid == 0)
  {
    if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr))
    {
      _exit(127);
    }
    std::vector<char *> argv;
    std::string program = KVX_CALIBRATE_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copies(args);
    for (std::string &a : copies)
    {
      argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  Outcome o;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
  {
    o.Code = WEXITSTATUS(status);
  }
  o.Out = kvx::testing::ReadFile(out);
  o.Err = kvx::testing::ReadFile(err);
  return o;
}

TEST(KvxCalibrate, BadInputIsRefusedBeforeAnythingIsWritten)
{
  kvx::testing::ScratchDir scratch;
  struct Case
  {
    char const *Name;
    char const *Settings;
    bool FileInPlace;
    char const *Message;
  } const cases[] = {
      {"file in place of the folder", nullptr, true, "kvx-calibrate: cannot write to "},
      {"nine cameras", "NumCamera = 9\n", false, ": NumCamera = 9: out of range 1..4"},
      {"no number", "NumCamera = two\n", false, ": NumCamera = two: not a number"},
      {"no simulator", "UseSimulatorDisplay = 0\n", false, ": UseSimulatorDisplay = 0: "},
  };
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.Name);
    fs::path const folder = scratch.File(std::string("out-") + c.Name);
    std::vector<std::string> args;
    if (c.FileInPlace)
    {
      kvx::testing::WriteFile(folder.string(), "not a folder");
    }
    if (c.Settings)
    {
      std::string const file = scratch.File(std::string(c.Name) + ".settings");
      kvx::testing::WriteFile(file, c.Settings);
      args = {"--settings", file};
    }
    args.push_back(folder.string());
    Outcome const o = RunProgram(scratch, args);
    EXPECT_EQ(o.Code, 2) << o.Err;
    EXPECT_NE(o.Err.find(c.Message), std::string::npos) << o.Err;
    if (c.FileInPlace)
    {
      EXPECT_EQ(kvx::testing::ReadFile(folder.string()), "not a folder");
    }
    else
    {
      EXPECT_FALSE(fs::exists(folder));
    }
  }
  Outcome const usage = RunProgram(scratch, {});
  EXPECT_EQ(usage.Code, 2);
  EXPECT_NE(usage.Err.find("usage: kvx-calibrate"), std::string::npos);
}
} // namespace
