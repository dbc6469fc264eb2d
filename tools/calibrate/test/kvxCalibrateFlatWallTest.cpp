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

// The photometric steps: the cameras with a gain, the installation's white
// picture read, and a connection to each projector, the middle one 10 %
// redder and 10 % less blue than the others.
std::string const Photometric = "SimulatedCameraGain = 1\nReadTheFile = 1\n";
std::string const Balance = "BalanceColor = 1\nTalkToProjectors = 1\n"
                            "ProjectorType = SimulatedProjector\nProjectorDNSAddresses = 0 1 2\n"
                            "SimulatedProjectorLight1 = 1.1 1 0.9\n";

std::set<std::string> Written(fs::path const &folder)
{
  std::set<std::string> written;
  for (auto const &entry : fs::directory_iterator(folder))
  {
    if (entry.is_regular_file())
    {
      written.insert(entry.path().filename().string());
    }
  }
  return written;
}

// The numbers of the first line that `pattern` matches, in its groups.
std::vector<double> Figures(std::string const &out, std::string const &pattern)
{
  std::smatch m;
  std::vector<double> figures;
  if (std::regex_search(out, m, std::regex(pattern)))
  {
    for (size_t k = 1; k < m.size(); ++k)
    {
      figures.push_back(std::stod(m[k].str()));
    }
  }
  return figures;
}

std::string const Number = "([0-9.]+)";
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
  EXPECT_EQ(Written(folder), (std::set<std::string>{
                                 "StackingData.vrx", "QuorvaneData.ol0", "QuorvaneData.ol1",
                                 "QuorvaneData.ol2", "QuorvaneDataOrthographic.ol0",
                                 "QuorvaneDataOrthographic.ol1", "QuorvaneDataOrthographic.ol2"}));
  // The perspective meshes, read through their frusta, land where the
  // texture-space meshes do.
  std::string const overlaps = " meshes, all overlaps: misregistration median " + Number + " p95 " +
                               Number + " max " + Number;
  std::vector<double> const texture = Figures(out, "Truth, texture-space" + overlaps);
  std::vector<double> const perspective = Figures(out, "Truth, perspective" + overlaps);
  ASSERT_EQ(texture.size(), 3u) << out;
  ASSERT_EQ(perspective.size(), 3u) << out;
  for (size_t k = 0; k < 3; ++k)
  {
    EXPECT_NEAR(perspective[k], texture[k], 0.05) << out;
  }
}

// The typical sequence with every photometric step: the intensity factors
// follow the projectors' fall-off, the edge-blend correction finishes, and
// the colour balance ends by its tolerance with the white points even.
TEST(KvxCalibrateFlatWall, TheTypicalSequenceRunsEveryPhotometricStepAndWritesEveryResult)
{
  kvx::testing::ScratchDir scratch;
  fs::path const folder = scratch.File("result");
  std::string const settings = scratch.File("flat.settings");
  kvx::testing::WriteFile(settings, FlatWall + Photometric + Balance +
                                        "MeasureIntensityVariations = 1\nCorrectIntensities = 1\n");
  std::string out;
  ASSERT_EQ(RunFlat(scratch, {"--settings", settings, folder.string()}, out), 0) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("\\] BalanceColors "))) << out;
  EXPECT_EQ(Written(folder), (std::set<std::string>{
                                 "StackingData.vrx", "QuorvaneData.ol0", "QuorvaneData.ol1",
                                 "QuorvaneData.ol2", "QuorvaneDataOrthographic.ol0",
                                 "QuorvaneDataOrthographic.ol1", "QuorvaneDataOrthographic.ol2"}));
  for (int p = 0; p < 3; ++p)
  {
    // Lowest, highest, median; the fall-off's range; the median difference.
    std::vector<double> const f = Figures(
        out, "Photometry, intensity factors, projector " + std::to_string(p) + ": " + Number +
                 " to " + Number + " \\(median " + Number + "\\); the fall-off gives " + Number +
                 " to " + Number + "; difference median " + Number);
    ASSERT_EQ(f.size(), 6u) << out;
    EXPECT_LT(f[2], 0.95) << "the factors stay at 1: " << out;
    EXPECT_LT(f[5], 0.01) << out;
  }
  std::vector<double> const white =
      Figures(out, "Photometry, white points: the projectors differ by " + Number +
                       " % of the brightest channel \\(their own light: " + Number +
                       " %; ColorBalanceTolerance " + Number + " %\\)");
  ASSERT_EQ(white.size(), 3u) << out;
  EXPECT_GT(white[1], 9.0);
  EXPECT_LE(white[0], 2.0 * white[2]) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("Photometry, overlaps: light over the cross-fade")))
      << out;
}

// The edge-blend correction brightens overlaps that the blend leaves too
// dark: projectors whose response is steeper than the blend assumes. The
// bicubic surface it may fit to the overlap alphas at the end is off here:
// a blend ramp is no bicubic, and the fit alone moves most of the overlap
// out of the 3 % band (29 % within it, against 96 % without the fit).
TEST(KvxCalibrateFlatWall, TheEdgeBlendCorrectionBrightensTooDarkOverlaps)
{
  kvx::testing::ScratchDir scratch;
  fs::path const folder = scratch.File("result");
  std::string const settings = scratch.File("flat.settings");
  // Uncorrected, these overlaps show 0.92 of the cross-fade (median).
  kvx::testing::WriteFile(settings, FlatWall + Photometric +
                                        "FakeDisplayNumComponentDisplay = 2\nNumMonitorPerRow = 2\n"
                                        "SimulatedProjectorGamma = 2.8\nCorrectIntensities = 1\n"
                                        "SmoothAlphas = 0\n");
  std::string out;
  ASSERT_EQ(RunFlat(scratch, {"--settings", settings, folder.string()}, out), 0) << out;
  std::vector<double> const o = Figures(
      out, "Photometry, overlaps: light over the cross-fade of the projectors' own full light "
           "there: median " +
               Number + " \\(" + Number + " to " + Number + "\\); within 3 % on " + Number + " %");
  ASSERT_EQ(o.size(), 4u) << out;
  EXPECT_GT(o[0], 0.97) << out;
  EXPECT_LT(o[0], 1.03) << out;
  EXPECT_GT(o[3], 90.0) << out;
}

// The colour capture with the colour balance: its colour tables, every
// projector's, are the run's result.
TEST(KvxCalibrateFlatWall, TheColourCaptureWritesTheColourTablesAsItsResult)
{
  kvx::testing::ScratchDir scratch;
  fs::path const folder = scratch.File("result");
  std::string const settings = scratch.File("flat.settings");
  kvx::testing::WriteFile(settings, FlatWall + Photometric + Balance +
                                        "CalibrationSequenceNumber = 11\nUseStripes = 1\n");
  std::string out;
  ASSERT_EQ(RunFlat(scratch, {"--settings", settings, folder.string()}, out), 0) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("\\] CaptureAllColors \\(projector 2\\)"))) << out;
  ASSERT_EQ(Written(folder), std::set<std::string>{"ColorTables.txt"});
  std::string const tables = kvx::testing::ReadFile((folder / "ColorTables.txt").string());
  for (char const *part :
       {"Projector 0\nChannel -1\nLevel\t\tBlue\t\tGreen\t\tRed\n", "Projector 2\n", "Channel 2\n"})
  {
    EXPECT_NE(tables.find(part), std::string::npos) << part;
  }
  // Full white (level 248 of 32 stripes) is seen brighter than black.
  EXPECT_TRUE(std::regex_search(tables, std::regex("\n248\t\t[1-9][0-9]*"))) << tables;
}
