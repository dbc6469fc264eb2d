// kvx-calibrate on the simulator's flat wall: three projectors in a row seen
// whole by one camera, where the single-camera camera-to-screen warp exists.
#include "kvxTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The program's exit code and standard output, run with `args`.
int RunFlat(kvx::testing::ScratchDir const &scratch, std::vector<std::string> const &args,
            std::string &out)
{
  std::string const outFile = scratch.File("flat-stdout.txt");
  std::string const errFile = scratch.File("flat-stderr.txt");
  pid_t const pid = fork();
  if (pid == 0)
  {
    if (!std::freopen(outFile.c_str(), "w", stdout) || !std::freopen(errFile.c_str(), "w", stderr))
    {
      _exit(127);
    }
    std::string program = KVX_CALIBRATE_PROGRAM;
    std::vector<std::string> copies(args);
    std::vector<char *> argv{program.data()};
    for (std::string &a : copies)
    {
      argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  int code = -1;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
  {
    code = WEXITSTATUS(status);
  }
  out = kvx::testing::ReadFile(outFile) + kvx::testing::ReadFile(errFile);
  return code;
}

std::string const FlatWall = "SimulatedScene = FlatWall\nNumCamera = 1\nScreenType = Flat\n"
                             "QuaywardAWTScreenOverride = 0\nSelectCamerasFromFile = 0\n"
                             "SimulatedProjectorFallOff = 0.3\n";
} // namespace

TEST(KvxCalibrateFlatWall, AGeometricRunWithTheIntensityMeasurementWritesEveryResult)
{
  kvx::testing::ScratchDir scratch;
  fs::path const folder = scratch.File("result");
  std::string const settings = scratch.File("flat.settings");
  kvx::testing::WriteFile(settings, FlatWall + "MeasureIntensityVariations = 1\n");
  std::string out;
  ASSERT_EQ(RunFlat(scratch, {"--settings", settings, folder.string()}, out), 0) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("\\] MeasureSpatialIntensityVariations "))) << out;
  std::set<std::string> written;
  for (auto const &entry : fs::directory_iterator(folder))
  {
    if (entry.is_regular_file())
    {
      written.insert(entry.path().filename().string());
    }
  }
  EXPECT_EQ(written, (std::set<std::string>{
                         "StackingData.vrx", "QuorvaneData.ol0", "QuorvaneData.ol1",
                         "QuorvaneData.ol2", "QuorvaneDataOrthographic.ol0",
                         "QuorvaneDataOrthographic.ol1", "QuorvaneDataOrthographic.ol2"}));
}
