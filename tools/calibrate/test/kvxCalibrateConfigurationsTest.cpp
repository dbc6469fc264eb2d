// Whole calibrations on the simulated scene with one ordinary setting
// changed from the shipped ones, held to the targets of the shipped runs
// through the truth report: misregistration over all overlaps median <= 0.3
// px, p95 <= 1.0, max <= 2.0 for the meshes and the result file;
// fidelity inside the inner 90 % p95 <= 1.0 px; the light sum within
// 0.97-1.03 over at least 99.9 % of the drawn area; no folded face; every
// camera that measures a projector within 0.05 degrees and 0.1 % of its
// distance.
#include "kvxCalibrateProgram.h"
#include "kvxCalibrateReportFigures.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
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

struct Case
{
  char const *Name;
  char const *Settings;
  bool Overlaps; // false: a single projector, no overlap to measure
  double ResultFileMax;
  double MeshMax;
  int MeasuringCameras; // pose lines held to the bounds
  // A flat screen: the content's shape (its residual against the best
  // upright rectangle or homography, <= 1 px) in place of the fidelity,
  // which there measures against the whole wall.
  bool Flat = false;
  double Aspect = 0.0;       // the ratio the eye must see within 1 %, or 0
  double LightWithin = 99.9; // per cent of the drawn area within 0.97-1.03
};

// Named in gtest's listing by its name alone.
void PrintTo(Case const &c, std::ostream *os)
{
  *os << c.Name;
}

std::string Report(std::string const &out)
{
  std::string report;
  for (std::string const &line : SplitLines(out))
  {
    report += line.rfind("Truth", 0) == 0 ? line + "\n" : "";
  }
  return report;
}

void ExpectTargets(Case const &c)
{
  kvx::testing::ScratchDir scratch;
  std::string const file = scratch.File("case.settings");
  kvx::testing::WriteFile(file, c.Settings);
  Outcome const o = RunProgram(scratch, {"--settings", file, scratch.File("result")});
  ASSERT_EQ(o.Code, 0) << o.Err << o.Out;
  for (char const *kind : Kinds)
  {
    SCOPED_TRACE(kind);
    Figures const f = ReadFigures(o.Out, kind);
    bool const resultFile = std::string(kind) == "result file";
    if (c.Overlaps)
    {
      ASSERT_GE(f.Median, 0.0) << "no overlap measured\n" << o.Out;
      EXPECT_LE(f.Median, 0.3);
      EXPECT_LE(f.P95, 1.0);
      EXPECT_LE(f.Max, resultFile ? c.ResultFileMax : c.MeshMax);
    }
    else
    {
      EXPECT_TRUE(f.NoOverlap) << o.Out;
    }
    ASSERT_GE(f.InnerP95, 0.0) << "no fidelity measured\n" << o.Out;
    bool const perspective = std::string(kind) == "perspective meshes";
    if (!c.Flat)
    {
      EXPECT_LE(f.InnerP95, 1.0);
    }
    else if (!perspective)
    {
      ASSERT_GE(f.ContentMax, 0.0) << "no content shape measured\n" << o.Out;
      EXPECT_LE(f.ContentMax, 1.0);
    }
    if (c.Aspect > 0.0 && !perspective)
    {
      EXPECT_NEAR(f.EyeAspect, c.Aspect, 0.01 * c.Aspect);
    }
    EXPECT_EQ(f.Folded, 0);
    if (!resultFile)
    {
      EXPECT_GE(f.LightWithin, c.LightWithin);
    }
  }
  std::regex const pose("^Truth, camera [0-9]+ pose: ([0-9.]+) deg and ([0-9.]+) % of its "
                        "distance off.*$");
  int poses = 0;
  for (std::string const &line : SplitLines(o.Out))
  {
    std::smatch m;
    if (std::regex_match(line, m, pose))
    {
      ++poses;
      EXPECT_LE(std::stod(m[1]), 0.05) << line;
      EXPECT_LE(std::stod(m[2]), 0.1) << line;
    }
  }
  if (!c.Flat)
  {
    EXPECT_EQ(poses, c.MeasuringCameras) << o.Out;
  }
  if (::testing::Test::HasFailure())
  {
    ADD_FAILURE() << "The truth report:\n" << Report(o.Out);
  }
}

// Each a whole calibration: they run as the test
// kvxCalibrateTests.Configurations, which gives them the time the sanitizer
// build needs.
bool Skipped()
{
  return !std::getenv("KVX_CALIBRATE_CONFIGURATIONS");
}

class KvxCalibrateConfigurations : public ::testing::TestWithParam<Case>
{
};

TEST_P(KvxCalibrateConfigurations, MeetTheTargets)
{
  if (Skipped())
  {
    GTEST_SKIP() << "runs in the test kvxCalibrateTests.Configurations "
                    "(KVX_CALIBRATE_CONFIGURATIONS=1)";
  }
  ExpectTargets(GetParam());
}

// Reached: two projectors, the second measured by both cameras, one of
// which sees only it (its weight had stayed 1 up to the first projector's
// side, 43.6 px there): result file 0.216 / 0.512 / 1.495 (read as the
// front end lays its grid, its bilinear cells fitted to the map at every
// pixel), meshes 0.187 / 0.310 / 0.454. One projector, measured by the second
// camera alone (the first sees no projector and measures nothing): inner fidelity p95 0.41 (result
// file), 0.31 and 0.29 px (meshes). Sparse spots, a 9 x 7 grid about 110 pixels apart, held to
// the dense grid's targets (the sparse grid's is max <= 3 px): the correspondences come from the
// projector's pin-hole on the modelled crown (they had been continued in the camera picture, 57.5
// px off at the frames' edges): result file 0.270 / 0.588 / 1.679, meshes 0.249 / 0.424 / 0.710,
// inner fidelity p95 0.47, 0.30 and 0.28 px, light sum within 0.97-1.03 on 99.995 %.
INSTANTIATE_TEST_SUITE_P(
    Crown, KvxCalibrateConfigurations,
    ::testing::Values(
        Case{"TwoProjectors", "FakeDisplayNumComponentDisplay = 2\nNumMonitorPerRow = 2\n", true,
             2.0, 2.0, 2},
        Case{"OneProjector", "FakeDisplayNumComponentDisplay = 1\nNumMonitorPerRow = 1\n", false,
             0.0, 0.0, 1},
        Case{"SparseSpots", "MaxNumSpotsInSpotPatternX = 9\nMaxNumSpotsInSpotPatternY = 7\n", true,
             2.0, 2.0, 2}),
    [](::testing::TestParamInfo<Case> const &info) { return std::string(info.param.Name); });

#define KVX_FLAT_WALL                                                                              \
  "SimulatedScene = FlatWall\nNumCamera = 1\nScreenType = Flat\nQuaywardAWTScreenOverride = 0\n"   \
  "SelectCamerasFromFile = 0\n"

// Reached (three projectors; misregistration result file, meshes; content
// residual max): boundary 2 0.000 / 0.000 / 0.000, 0.000 / 0.074 / 0.281,
// 0.61 px; boundary 3 at 16:9 with the mesh's corners and without, the ratio
// taken (it was ignored, and without the corners the run stopped with 73):
// 0.000 / 0.000 / 0.000, 0.000 / 0.006 / 0.191, the eye sees 1.783 : 1, 0.74
// px; boundary 1 (the master's rectangle, perspective meshes written; the
// projector that does not reach it stopped the run with 167): 0.000 / 0.034
// / 0.299, 0.000 / 0.000 / 0.001 (perspective 0.003 / 0.004 / 0.005), 1.333
// : 1, 0.23 px, light sum within 0.97-1.03 on 100 % (0.997 to 1.003; it was
// 99.63 %: the content's top and bottom edges run along both projectors'
// frames, and the blend took them for overlap sides, fading both projectors
// there down to 0.001).
INSTANTIATE_TEST_SUITE_P(
    Flat, KvxCalibrateConfigurations,
    ::testing::Values(
        Case{"Boundary2", KVX_FLAT_WALL, true, 2.0, 2.0, 0, true},
        Case{"Boundary3", KVX_FLAT_WALL "ImageBoundary = 3\n", true, 2.0, 2.0, 0, true, 16.0 / 9.0},
        Case{"Boundary3WithoutMeshCorners",
             KVX_FLAT_WALL "ImageBoundary = 3\nKeystoneMeshCorners = 0\n", true, 2.0, 2.0, 0, true,
             16.0 / 9.0},
        Case{"Boundary1", KVX_FLAT_WALL "ImageBoundary = 1\n", true, 2.0, 2.0, 0, true, 4.0 / 3.0}),
    [](::testing::TestParamInfo<Case> const &info) { return std::string(info.param.Name); });

// The shipped stacking configuration (its engine settings) on the simulated
// display. Reached: boundary 3 (the ratio's rectangle: the content was the
// quadrilateral of the measured mesh's corners, tilted 3.75 degrees)
// misregistration 0.067 / 0.171 / 0.479 (result file), 0.072 / 0.171 / 0.438
// (meshes), upright-rectangle residual max 0.59 px, the eye sees 1.779 : 1,
// light sum within 0.97-1.03 on 100 %; boundary 2 (the mesh's corners, a
// homography of the wall) 0.067 / 0.174 / 0.539, 0.071 / 0.173 / 0.517,
// 0.70 px, light sum within 0.97-1.03 on 99.96 % (it was 99.82 %: along
// the content's left and right edges, which the outermost frames give, the
// other frames end a little inside, and the blend fades them out within a
// few pixels, across a single mesh cell that the linearly interpolated
// alphas dimmed to 0.81; the cells beside such a frame end are halved once
// more). One sample still reads 0.04: there one projector's lighting pixel
// lies 0.5 px beyond its frame, and the blend gave that projector most of
// the light.
#define KVX_STACKED                                                                                \
  "SimulatedScene = FlatWall\nSimulatedFlatWallLayout = Stacked\n"                                 \
  "FakeDisplayNumComponentDisplay = 3\nNumMonitorPerRow = 3\nNumMonitorPerColumn = 1\n"            \
  "NumCamera = 1\nSelectCamerasFromFile = 0\nScreenType = Flat\nQuaywardAWTScreenOverride = 0\n"   \
  "KeystoneMeshCorners = 1\nPushScreenSpaceToInputSpace = 1\nSampleX = 17\nSampleY = 13\n"         \
  "UseManyGrids = 0\n"
INSTANTIATE_TEST_SUITE_P(Stacked, KvxCalibrateConfigurations,
                         ::testing::Values(Case{"Boundary2", KVX_STACKED, true, 2.0, 2.0, 0, true},
                                           Case{"Boundary3", KVX_STACKED "ImageBoundary = 3\n",
                                                true, 2.0, 2.0, 0, true, 16.0 / 9.0}),
                         [](::testing::TestParamInfo<Case> const &info)
                         { return std::string(info.param.Name); });
#undef KVX_STACKED
#undef KVX_FLAT_WALL
} // namespace
