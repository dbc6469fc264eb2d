// The spots on the simulator's flat wall against where the simulator carries
// them. With the shipped settings each spot's region holds only its
// saturated plateau (its edge pixels differ from the plateau by more than
// the bright peak's half width and join no region), so the centroid is the
// plateau's middle, a whole pixel: 0.46 px RMS. Joining every lit
// neighbour (the override threshold) takes the edge pixels in.
#include "kvxCalibrateProgram.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace
{
using kvx::calibrate::testing::Outcome;
using kvx::calibrate::testing::RunProgram;
} // namespace

TEST(KvxCalibrateFlatWallSpots, EdgePixelsJoinedBringEverySpotWithinAFifthOfAPixel)
{
  kvx::testing::ScratchDir scratch;
  std::string const settings = scratch.File("flat.settings");
  kvx::testing::WriteFile(settings, "SimulatedScene = FlatWall\nNumCamera = 1\nScreenType = Flat\n"
                                    "QuaywardAWTScreenOverride = 0\nSelectCamerasFromFile = 0\n"
                                    "OverrideLowIntensityThresholdMultiplier = 0.1\n");
  Outcome const o = RunProgram(scratch, {"--settings", settings, scratch.File("result")});
  ASSERT_EQ(o.Code, 0) << o.Err << o.Out;
  std::regex const line("Projector ([0-9]+), camera 0: ([0-9]+) spots, RMS ([0-9.]+) px, largest "
                        "([0-9.]+) px \\(([0-9]+) compared\\)");
  int projectors = 0;
  for (std::sregex_iterator m(o.Out.begin(), o.Out.end(), line), end; m != end; ++m)
  {
    ++projectors;
    SCOPED_TRACE("projector " + (*m)[1].str());
    EXPECT_EQ((*m)[2].str(), (*m)[5].str());
    EXPECT_LE(std::stod((*m)[3]), 0.2);
    EXPECT_LE(std::stod((*m)[4]), 0.2);
  }
  EXPECT_EQ(projectors, 3) << o.Out;
}
