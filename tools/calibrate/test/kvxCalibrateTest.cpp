// kvx-calibrate as a user runs it: a whole calibration on the simulator with
// the shipped settings, a failed run that places nothing, and bad input
// refused before anything is written.
#include "kvxCalibrateProgram.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using kvx::calibrate::testing::Outcome;
using kvx::calibrate::testing::RunProgram;
using kvx::calibrate::testing::SplitLines;

// A number the settings shipped beside the program give; -1 without one.
double ShippedValue(std::string const &key)
{
  fs::path const shipped = fs::path(KVX_CALIBRATE_PROGRAM).parent_path() / "kvx-calibrate.settings";
  std::regex const line("^\\s*" + key + "\\s*=\\s*(-?[0-9.eE+-]+)\\s*$");
  double value = -1;
  for (std::string const &l : SplitLines(kvx::testing::ReadFile(shipped.string())))
  {
    std::smatch m;
    if (std::regex_match(l, m, line))
    {
      value = std::stod(m[1]);
    }
  }
  return value;
}

int ShippedNumber(std::string const &key)
{
  return int(ShippedValue(key));
}

// The files of the folder (not the working folder).
std::set<std::string> Results(fs::path const &folder)
{
  std::set<std::string> names;
  std::error_code error;
  for (auto const &entry : fs::directory_iterator(folder, error))
  {
    if (entry.is_regular_file())
    {
      names.insert(entry.path().filename().string());
    }
  }
  return names;
}

TEST(KvxCalibrate, WholeCalibrationOnTheSimulator)
{
  kvx::testing::ScratchDir scratch;
  fs::path const folder = scratch.File("result");
  Outcome const o = RunProgram(scratch, {folder.string()});
  ASSERT_EQ(o.Code, 0) << o.Err << o.Out;
  int const projectors = ShippedNumber("FakeDisplayNumComponentDisplay");
  ASSERT_GE(projectors, 2);

  // One progress line per task, in order.
  std::regex const progress("^\\[([0-9]+)/([0-9]+)\\] [A-Za-z]+.* [0-9]+\\.[0-9] s$");
  std::vector<int> tasks;
  int total = 0;
  // Per projector the best RMS of a camera that measured spots.
  std::regex const spots("^Projector ([0-9]+), camera ([0-9]+): ([0-9]+) spots, RMS "
                         "([0-9.]+) px, largest ([0-9.]+) px \\(([0-9]+) compared\\)$");
  std::vector<int> measured(static_cast<size_t>(projectors), 0);
  std::vector<std::string> written;
  for (std::string const &line : SplitLines(o.Out))
  {
    std::smatch m;
    if (std::regex_match(line, m, progress))
    {
      tasks.push_back(std::stoi(m[1]));
      total = std::stoi(m[2]);
    }
    else if (std::regex_match(line, m, spots))
    {
      int const p = std::stoi(m[1]);
      ASSERT_LT(p, projectors) << line;
      EXPECT_GT(std::stoi(m[3]), 0) << line;
      EXPECT_EQ(std::stoi(m[3]), std::stoi(m[6])) << line;
      // Against where the simulator itself carries each spot.
      EXPECT_LE(std::stod(m[4]), 0.5) << line;
      ++measured[static_cast<size_t>(p)];
    }
    else if (line.rfind("Written: ", 0) == 0)
    {
      written.push_back(line.substr(9));
    }
  }
  ASSERT_GT(total, 0) << o.Out;
  ASSERT_EQ(tasks.size(), static_cast<size_t>(total)) << o.Out;
  for (int k = 0; k < total; ++k)
  {
    EXPECT_EQ(tasks[static_cast<size_t>(k)], k + 1);
  }
  for (int p = 0; p < projectors; ++p)
  {
    EXPECT_GT(measured[static_cast<size_t>(p)], 0) << "projector " << p << "\n" << o.Out;
  }

  // The result file, one section per projector.
  std::vector<std::string> const result =
      SplitLines(kvx::testing::ReadFile((folder / "StackingData.vrx").string()));
  ASSERT_GE(result.size(), 3u);
  EXPECT_EQ(result[0], "[Tandemtrim Data File]");
  EXPECT_EQ(result[1], "[MasterProjector]");
  std::vector<std::string> sections;
  for (std::string const &line : result)
  {
    if (line.rfind("[Projector", 0) == 0)
    {
      sections.push_back(line);
    }
  }
  std::vector<std::string> expected;
  for (int p = 1; p <= projectors; ++p)
  {
    expected.push_back("[Projector" + std::to_string(p) + "]");
  }
  EXPECT_EQ(sections, expected);
  // The shipped grid fits the projectors' transfer frame and its columns
  // divide the panel: 33 columns, 14 rows after the direction flag, over
  // the panel's 1024 x 768.
  auto const first = std::find(result.begin(), result.end(), "[Projector1]");
  ASSERT_GE(std::distance(first, result.end()), std::ptrdiff_t(6));
  EXPECT_EQ(first[2], "33");
  EXPECT_EQ(first[3], "14");
  EXPECT_EQ(first[4], "1024");
  EXPECT_EQ(first[5], "768");

  // The OPENMESH files, and nothing else but the result file placed.
  int meshes = 0;
  for (std::string const &name : Results(folder))
  {
    if (name == "StackingData.vrx")
    {
      continue;
    }
    // Through the frustum and in texture space.
    ASSERT_TRUE(name.rfind("QuorvaneData.ol", 0) == 0 ||
                name.rfind("QuorvaneDataOrthographic.ol", 0) == 0)
        << name;
    ++meshes;
    std::string const text = kvx::testing::ReadFile((folder / name).string());
    EXPECT_EQ(text.rfind("OPENMESH Version 1.1", 0), 0u) << name;
  }
  EXPECT_GE(meshes, 2);
  EXPECT_EQ(written.size(), static_cast<size_t>(meshes + 1));

  // The truth of every output kind, under the spots.
  for (char const *kind : {"result file", "texture-space meshes", "perspective meshes"})
  {
    std::regex const summary(
        std::string("\\nTruth, ") + kind +
        ": fidelity inside the inner 90 %: (median [0-9.]+ p95 [0-9.]+ max [0-9.]+ px|no points); "
        "folded faces [0-9]+; coverage [0-9.]+ % of the screen\\n");
    EXPECT_TRUE(std::regex_search(o.Out, summary)) << kind << "\n" << o.Out;
  }
  EXPECT_LT(o.Out.rfind("\nProjector "), o.Out.find("\nTruth, ")) << o.Out;

  // The pose fit starts off the true poses and ends on them.
  std::regex const pose("^Truth, camera ([0-9]+) pose: ([0-9.]+) deg and ([0-9.]+) % of its "
                        "distance off \\(from a guess 5.0 deg and 5.0 % off\\)$");
  int poses = 0;
  for (std::string const &line : SplitLines(o.Out))
  {
    std::smatch m;
    if (std::regex_match(line, m, pose))
    {
      ++poses;
      EXPECT_LE(std::stod(m[2]), 0.05) << line;
      EXPECT_LE(std::stod(m[3]), 0.1) << line;
    }
  }
  EXPECT_EQ(poses, ShippedNumber("NumCamera")) << o.Out;

  // The terminal shows the program's own lines, short, and no warning: the
  // libraries' lines and the report's detail are in the run's log.
  EXPECT_LE(SplitLines(o.Out).size(), 60u) << o.Out;
  EXPECT_EQ(o.Err, "");
  EXPECT_EQ(o.Out.find("iter="), std::string::npos) << o.Out;
  EXPECT_EQ(o.Out.find("ImageBoundary"), std::string::npos) << o.Out;
  std::string const log =
      kvx::testing::ReadFile((folder / "kvx-calibrate.work" / "kvx-calibrate.log").string());
  EXPECT_NE(log.find("iter="), std::string::npos) << log;
  EXPECT_NE(log.find("Truth, result file, overlap 0-1: misregistration"), std::string::npos) << log;
  EXPECT_NE(log.find("Cameras used for projector 0"), std::string::npos) << log;

  // The shipped wait after each shown picture is shorter than the 0.1 s of
  // an installation that names none, and nothing relies on the longer one
  // for its order: with it, the same files, byte for byte.
  double const wait = ShippedValue("TimerDuration");
  EXPECT_GT(wait, 0.0);
  EXPECT_LT(wait, 0.1);
  std::string const settings = scratch.File("waits.settings");
  kvx::testing::WriteFile(settings, "TimerDuration = 0.1\n");
  fs::path const waited = scratch.File("waited");
  Outcome const slow = RunProgram(scratch, {"--settings", settings, waited.string()});
  ASSERT_EQ(slow.Code, 0) << slow.Err << slow.Out;
  ASSERT_EQ(Results(waited), Results(folder));
  for (std::string const &name : Results(folder))
  {
    EXPECT_TRUE(kvx::testing::ReadFile((waited / name).string()) ==
                kvx::testing::ReadFile((folder / name).string()))
        << name;
  }
}

TEST(KvxCalibrate, FailedRunPlacesNothingAndKeepsEarlierResults)
{
  kvx::testing::ScratchDir scratch;
  fs::path const folder = scratch.File("result");
  fs::create_directories(folder);
  kvx::testing::WriteFile((folder / "StackingData.vrx").string(), "an earlier result");
  // Two cameras on the curved crown give the blend correction no
  // camera-to-screen warp, so its task fails; two projectors keep the run
  // short.
  std::string const settings = scratch.File("blend.settings");
  kvx::testing::WriteFile(settings, "CorrectIntensities = 1\nFakeDisplayNumComponentDisplay = 2\n"
                                    "NumMonitorPerRow = 2\n");
  // With --verbose the libraries' lines reach the terminal as well as the log.
  Outcome const o = RunProgram(scratch, {"--verbose", "--settings", settings, folder.string()});
  EXPECT_EQ(o.Code, 1) << o.Err;
  EXPECT_NE(o.Out.find("\nImageBoundary 0 2"), std::string::npos) << o.Out;
  EXPECT_NE(kvx::testing::ReadFile((folder / "kvx-calibrate.work" / "kvx-calibrate.log").string())
                .find("\nImageBoundary 0 2"),
            std::string::npos);
  std::regex const failed("kvx-calibrate: task [0-9]+ of [0-9]+ "
                          "\\(ProcessMonochromeSpatialCalibration\\) failed: 149 .*\n");
  EXPECT_TRUE(std::regex_search(o.Err, failed)) << o.Err;
  // The shipped keys the failed run did not reach are not misspellings.
  EXPECT_EQ(o.Err.find("warning"), std::string::npos) << o.Err;
  EXPECT_EQ(Results(folder), std::set<std::string>{"StackingData.vrx"});
  EXPECT_EQ(kvx::testing::ReadFile((folder / "StackingData.vrx").string()), "an earlier result");
}

// The share of an OPENMESH file's vertices whose alpha (the third number
// of a vertex line) is below full: those that blend or that the projector
// does not reach.
double BlendingShare(std::string const &mesh)
{
  std::istringstream in(mesh);
  int vertices = 0;
  int blending = 0;
  int count = -1;
  for (std::string line; std::getline(in, line) && vertices != count;)
  {
    std::istringstream fields(line);
    std::string first;
    fields >> first;
    if (first == "VERTICES")
    {
      fields >> count;
      continue;
    }
    double x = 0, y = 0, alpha = 0;
    std::istringstream numbers(line);
    if (count < 0 || !(numbers >> x >> y >> alpha))
    {
      continue;
    }
    ++vertices;
    blending += alpha < 255 ? 1 : 0;
  }
  return vertices > 0 && vertices == count ? double(blending) / vertices : -1.0;
}

// A whole run with the intensity variations measured. Long: it adds two
// whole calibrations (the test, and the program as one process) to every
// sanitizer run, so it runs only in the tests labelled long.
TEST(KvxCalibrateLong, IntensityVariationsKeepTheBlend)
{
  if (!std::getenv("KVX_CALIBRATE_LONG"))
  {
    GTEST_SKIP() << "runs in the tests labelled long (KVX_CALIBRATE_LONG=1)";
  }
  kvx::testing::ScratchDir scratch;
  fs::path const folder = scratch.File("result");
  std::string const settings = scratch.File("intensity.settings");
  kvx::testing::WriteFile(settings, "MeasureIntensityVariations = 1\n"
                                    "FakeDisplayNumComponentDisplay = 2\nNumMonitorPerRow = 2\n");
  Outcome const o = RunProgram(scratch, {"--settings", settings, folder.string()});
  ASSERT_EQ(o.Code, 0) << o.Err << o.Out;
  EXPECT_TRUE(std::regex_search(o.Out, std::regex("\\] MeasureSpatialIntensityVariations ")))
      << o.Out;
  // The simulated scene has no warp into the first camera, so the factors
  // stay at 1 and the blend comes out as without them (three quarters of
  // the vertices below full), not divided away to full everywhere.
  int meshes = 0;
  for (std::string const &name : Results(folder))
  {
    if (name.rfind("QuorvaneData.ol", 0) != 0)
    {
      continue;
    }
    ++meshes;
    double const share = BlendingShare(kvx::testing::ReadFile((folder / name).string()));
    EXPECT_GT(share, 0.25) << name;
  }
  EXPECT_EQ(meshes, 2);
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
      {"no image boundary", "ImageBoundary = 0\n", false, ": ImageBoundary = 0: out of range 1..3"},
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
