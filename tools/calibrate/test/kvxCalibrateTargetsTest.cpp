// The result of a whole calibration on the simulated scene held to its
// targets through the truth report, for every output kind, the result file
// read as the front end sends it and at the panel size it declares: three
// and four projectors on the crown (the pose fit started off the true poses),
// three on the flat wall, panels of 1280 x 800 on the crown and of
// 1920 x 1080 on the flat wall. The aim is overlap misregistration median
// <= 0.3 px, p95 <= 1.0, max <= 2.0; on the crown fidelity inside the inner
// 90 % p95 <= 1.0 px and the poses found within 0.05 degrees and 0.1 % of the
// distance; the light sum within 0.97-1.03 over at least 99.9 % of the drawn
// area; no folded face. The run with four projectors also asks for content
// at 16:9 (image boundary 3), which the eye must see within 1 %. Where the
// run does not reach the aim yet, the bound is the figure it reaches, with a
// small margin, so that nothing gets worse unnoticed; the report's verdict
// line then says it misses.
#include "kvxCalibrateProgram.h"
#include "kvxCalibrateReportFigures.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace
{
using kvx::calibrate::testing::Figures;
using kvx::calibrate::testing::Outcome;
using kvx::calibrate::testing::ReadFigures;
using kvx::calibrate::testing::RunProgram;
using kvx::calibrate::testing::SplitLines;

char const *const Kinds[] = {"result file", "texture-space meshes", "perspective meshes"};

// The bounds of one output kind.
struct Bounds
{
  double Median, P95, Max;
};

// One row of the targets: the settings over the shipped ones, the bounds
// per output kind, the panel the result file must declare.
struct Row
{
  std::string Settings;
  Bounds Kinds[3];
  int PanelWidth = 1024;
  int PanelHeight = 768;
  // The width-to-height ratio asked for, or 0 for none.
  double Aspect = 0.0;
  // The crown: its content box is the report's, its cameras' poses fitted.
  bool Crown = true;
};

std::string const FlatWall = "SimulatedScene = FlatWall\nNumCamera = 1\nScreenType = Flat\n"
                             "QuaywardAWTScreenOverride = 0\nSelectCamerasFromFile = 0\n";

void ExpectTargets(Row const &row)
{
  kvx::testing::ScratchDir scratch;
  std::vector<std::string> args;
  if (!row.Settings.empty())
  {
    std::string const file = scratch.File("targets.settings");
    kvx::testing::WriteFile(file, row.Settings);
    args = {"--settings", file};
  }
  args.push_back(scratch.File("result"));
  Outcome const o = RunProgram(scratch, args);
  ASSERT_EQ(o.Code, 0) << o.Err << o.Out;
  std::vector<std::string> const lines = SplitLines(o.Out);
  std::string const declared =
      "Truth, result file: input size declared " + std::to_string(row.PanelWidth) + " x " +
      std::to_string(row.PanelHeight) + ", the first projector's panel " +
      std::to_string(row.PanelWidth) + " x " + std::to_string(row.PanelHeight);
  EXPECT_NE(std::find(lines.begin(), lines.end(), declared), lines.end()) << o.Out;
  for (int k = 0; k < 3; ++k)
  {
    char const *kind = Kinds[k];
    SCOPED_TRACE(kind);
    Figures const f = ReadFigures(o.Out, kind);
    ASSERT_GE(f.Median, 0.0) << "no overlap measured\n" << o.Out;
    EXPECT_LE(f.Median, row.Kinds[k].Median);
    EXPECT_LE(f.P95, row.Kinds[k].P95);
    EXPECT_LE(f.Max, row.Kinds[k].Max);
    ASSERT_GE(f.Folded, 0) << "no fidelity measured\n" << o.Out;
    if (row.Crown)
    {
      EXPECT_LE(f.InnerP95, 1.0);
    }
    EXPECT_EQ(f.Folded, 0);
    if (std::string(kind) != "result file")
    {
      EXPECT_GE(f.LightWithin, 99.9);
    }
    if (row.Aspect > 0 && std::string(kind) != "perspective meshes")
    {
      EXPECT_NEAR(f.EyeAspect, row.Aspect, 0.01 * row.Aspect);
    }
  }
  std::regex const pose("^Truth, camera [0-9]+ pose: ([0-9.]+) deg and ([0-9.]+) % of its "
                        "distance off.*$");
  int poses = 0;
  for (std::string const &line : lines)
  {
    std::smatch m;
    if (std::regex_match(line, m, pose))
    {
      ++poses;
      EXPECT_LE(std::stod(m[1]), 0.05) << line;
      EXPECT_LE(std::stod(m[2]), 0.1) << line;
    }
  }
  EXPECT_EQ(poses > 0, row.Crown) << o.Out;
  // The report ends with its verdict: met where every bound is a target.
  bool const aimed = row.Kinds[0].Max <= 2.0 && row.Kinds[1].Max <= 2.0 &&
                     row.Kinds[2].Max <= 2.0 && row.Kinds[0].Median <= 0.3;
  std::string verdict;
  for (std::string const &line : lines)
  {
    verdict = line.rfind("Truth, verdict: ", 0) == 0 ? line : verdict;
  }
  EXPECT_EQ(verdict.rfind(aimed ? "Truth, verdict: meets the targets ("
                                : "Truth, verdict: misses the targets: ",
                          0),
            0u)
      << verdict;
  if (::testing::Test::HasFailure())
  {
    std::string report;
    for (std::string const &line : lines)
    {
      report += line.rfind("Truth", 0) == 0 ? line + "\n" : "";
    }
    ADD_FAILURE() << "The truth report:\n" << report;
  }
}

// Each a whole calibration: they run as the test kvxCalibrateTests.Targets,
// which gives them the time the sanitizer build needs.
bool Skipped()
{
  return !std::getenv("KVX_CALIBRATE_TARGETS");
}

// The projectors interpolate the result file's grid (at most 484 points to
// fit their transfer frame, so 33 x 14 with cells of 32 x 59 pixels)
// bilinearly; its node values are fitted to the map at every pixel, as the
// cells' chords miss the curved screen. The bounds of what is not reached
// are the figures reached with a small margin.
TEST(KvxCalibrateTargets, ShippedSceneWithThreeProjectors)
{
  if (Skipped())
  {
    GTEST_SKIP() << "runs in the test kvxCalibrateTests.Targets (KVX_CALIBRATE_TARGETS=1)";
  }
  // Reached, the correspondences taken from the projectors' pin-holes on the
  // modelled crown and continued 32 pixels beyond the frames: result file
  // 0.211 / 0.501 / 1.494, texture-space meshes 0.178 / 0.296 / 0.466,
  // perspective meshes 0.173 / 0.287 / 0.469 (8 pixels beyond: 1.554 and
  // 1.391; continued in the camera picture, with the nodes sampled, the
  // result file reached 2.506 and the meshes 1.983).
  Row row;
  row.Kinds[0] = {0.3, 1.0, 2.0};
  row.Kinds[1] = {0.3, 1.0, 2.0};
  row.Kinds[2] = {0.3, 1.0, 2.0};
  ExpectTargets(row);
}

TEST(KvxCalibrateTargets, ShippedSceneWithFourProjectorsAt16To9)
{
  if (Skipped())
  {
    GTEST_SKIP() << "runs in the test kvxCalibrateTests.Targets (KVX_CALIBRATE_TARGETS=1)";
  }
  // Reached: result file 0.232 / 0.524 / 1.495, texture-space meshes
  // 0.146 / 0.272 / 0.466, perspective meshes 0.143 / 0.265 / 0.466; the eye sees 16:9.
  Row row;
  row.Settings = "FakeDisplayNumComponentDisplay = 4\nNumMonitorPerRow = 4\nImageBoundary = 3\n"
                 "RatioWidth = 16\nRatioHeight = 9\n";
  row.Kinds[0] = {0.3, 1.0, 2.0};
  row.Kinds[1] = {0.3, 1.0, 2.0};
  row.Kinds[2] = {0.3, 1.0, 2.0};
  row.Aspect = 16.0 / 9.0;
  ExpectTargets(row);
}

TEST(KvxCalibrateTargets, FlatWallWithThreeProjectors)
{
  if (Skipped())
  {
    GTEST_SKIP() << "runs in the test kvxCalibrateTests.Targets (KVX_CALIBRATE_TARGETS=1)";
  }
  // Reached: result file 0.000 / 0.000 / 0.000 (the flat wall's map is
  // affine, the projectors' cells exact), meshes 0.002 / 0.074 / 0.281.
  Row row;
  row.Settings = FlatWall;
  row.Kinds[0] = row.Kinds[1] = row.Kinds[2] = {0.3, 1.0, 2.0};
  row.Crown = false;
  ExpectTargets(row);
}

TEST(KvxCalibrateTargets, PanelsOf1280By800OnTheCrown)
{
  if (Skipped())
  {
    GTEST_SKIP() << "runs in the test kvxCalibrateTests.Targets (KVX_CALIBRATE_TARGETS=1)";
  }
  // Reached: result file 0.259 / 0.626 / 1.788, texture-space meshes
  // 0.224 / 0.400 / 0.884, perspective meshes 0.217 / 0.386 / 0.886. The
  // crown's fixed focal length widens the 1280-pixel frame to about 94
  // degrees, and at its edges a screen sample just outside the frame lies up
  // to about 27 pixels beyond it: with the correspondences continued only 8
  // pixels beyond the frame the triangles across the middle projector's
  // right edge took a neighbour's straight continuation, 2.550 px off near
  // its bottom corner (result file 2.819; continued in the camera picture
  // 4.294).
  Row row;
  row.Settings = "FakeDisplayComponentWidth = 1280\nFakeDisplayComponentHeight = 800\n";
  row.Kinds[0] = {0.3, 0.7, 1.9};
  row.Kinds[1] = {0.25, 0.45, 1.0};
  row.Kinds[2] = {0.25, 0.45, 1.0};
  row.PanelWidth = 1280;
  row.PanelHeight = 800;
  ExpectTargets(row);
}

TEST(KvxCalibrateTargets, PanelsOf1920By1080OnTheFlatWall)
{
  if (Skipped())
  {
    GTEST_SKIP() << "runs in the test kvxCalibrateTests.Targets (KVX_CALIBRATE_TARGETS=1)";
  }
  // Reached: result file 0.277 / 0.640 / 0.682, meshes 0.267 / 0.650 /
  // 0.704.
  Row row;
  row.Settings = FlatWall + "FakeDisplayComponentWidth = 1920\nFakeDisplayComponentHeight = 1080\n";
  row.Kinds[0] = row.Kinds[1] = row.Kinds[2] = {0.3, 1.0, 2.0};
  row.PanelWidth = 1920;
  row.PanelHeight = 1080;
  row.Crown = false;
  ExpectTargets(row);
}
} // namespace
