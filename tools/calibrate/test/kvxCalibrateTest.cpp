// kvx-calibrate as a user runs it: a whole calibration on the simulated
// hardware, a run that fails at a known task, and bad input refused before
// anything is written.
#include "kvxTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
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

std::vector<std::string> Lines(std::string const &text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
  {
    lines.push_back(line);
  }
  return lines;
}

// The files of `folder` other than the working folder.
std::vector<std::string> Results(fs::path const &folder)
{
  std::vector<std::string> names;
  std::error_code error;
  for (auto const &e : fs::directory_iterator(folder, error))
  {
    if (e.path().filename() != "kvx-calibrate.work")
    {
      names.push_back(e.path().filename().string());
    }
  }
  return names;
}

TEST(KvxCalibrate, CalibratesTheSimulatedProjectorsAndPlacesTheResults)
{
  kvx::testing::ScratchDir scratch;
  fs::path const folder = scratch.File("result");
  Outcome const o = RunProgram(scratch, {folder.string()});
  ASSERT_EQ(o.Code, 0) << o.Err << o.Out;

  std::string const vrx = kvx::testing::ReadFile((folder / "StackingData.vrx").string());
  EXPECT_EQ(vrx.rfind("[Tandemtrim Data File]", 0), 0u) << vrx.substr(0, 200);
  EXPECT_NE(vrx.find("[MasterProjector]"), std::string::npos);
  for (int p = 1; p <= 3; ++p)
  {
    EXPECT_NE(vrx.find("[Projector" + std::to_string(p) + "]"), std::string::npos) << p;
  }
  EXPECT_EQ(vrx.find("[Projector4]"), std::string::npos);

  int meshes = 0;
  for (std::string const &name : Results(folder))
  {
    if (name.find(".ol") != std::string::npos)
    {
      ++meshes;
      std::string const mesh = kvx::testing::ReadFile((folder / name).string());
      EXPECT_EQ(mesh.rfind("OPENMESH Version 1.1", 0), 0u) << name;
    }
  }
  EXPECT_GE(meshes, 1);

  // One progress line per task, numbered 1..N in order.
  std::regex const progress(R"(^\[(\d+)/(\d+)\] (\w+).*)");
  int expected = 1;
  int total = 0;
  for (std::string const &line : Lines(o.Out))
  {
    std::smatch m;
    if (std::regex_match(line, m, progress))
    {
      EXPECT_EQ(std::stoi(m[1]), expected) << line;
      total = std::stoi(m[2]);
      ++expected;
    }
  }
  EXPECT_GT(total, 0);
  EXPECT_EQ(expected - 1, total);

  // Every projector's spots lie where the simulator puts them.
  std::regex const report(
      R"(^Projector (\d+), camera (\d+): (\d+) spots, RMS ([0-9.]+) px, largest ([0-9.]+) px.*)");
  std::vector<int> seen(3, 0);
  for (std::string const &line : Lines(o.Out))
  {
    std::smatch m;
    if (std::regex_match(line, m, report))
    {
      int const p = std::stoi(m[1]);
      ASSERT_LT(p, 3);
      EXPECT_GT(std::stoi(m[3]), 0) << line;
      EXPECT_LT(std::stod(m[4]), 0.5) << line;
      seen[static_cast<size_t>(p)] += std::stoi(m[3]);
    }
  }
  for (int p = 0; p < 3; ++p)
  {
    EXPECT_GT(seen[static_cast<size_t>(p)], 0) << "projector " << p;
  }
}

TEST(KvxCalibrate, AFailedRunNamesItsTaskAndPlacesNothing)
{
  kvx::testing::ScratchDir scratch;
  fs::path const folder = scratch.File("result");
  std::string const settings = scratch.File("picture.settings");
  kvx::testing::WriteFile(settings, "ReadTheFile = 1\n");
  Outcome const o = RunProgram(scratch, {"--settings", settings, folder.string()});
  EXPECT_EQ(o.Code, 1) << o.Err << o.Out;
  EXPECT_TRUE(std::regex_search(
      o.Err, std::regex(R"(kvx-calibrate: task \d+ of \d+ \(DisplayDefaultImage\) failed: )")))
      << o.Err;
  EXPECT_TRUE(Results(folder).empty());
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
