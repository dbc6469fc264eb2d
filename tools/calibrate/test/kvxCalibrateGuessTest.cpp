// kvx-calibrate from an operator's guess far off the cameras' true poses:
// the pose fit either ends at the true poses (within 0.05 degrees and 0.1 %
// of each camera's distance) or the run stops naming the camera whose pose
// is wrong and what the operator can change.
#include "kvxCalibrateProgram.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace
{
using kvx::calibrate::testing::Outcome;
using kvx::calibrate::testing::RunProgram;

struct Guess
{
  double Angle;
  double Share;
  int Direction;
};

// The run from the guess; its outcome held to the rule above.
void ExpectConvergedOrNamed(Guess const &g)
{
  SCOPED_TRACE("guess " + std::to_string(g.Angle) + " deg, " + std::to_string(g.Share) +
               ", direction " + std::to_string(g.Direction));
  kvx::testing::ScratchDir scratch;
  std::string const settings = scratch.File("guess.settings");
  kvx::testing::WriteFile(settings,
                          "SimulatedGuessAngle = " + std::to_string(g.Angle) +
                              "\nSimulatedGuessDistanceShare = " + std::to_string(g.Share) +
                              "\nSimulatedGuessDirection = " + std::to_string(g.Direction) + "\n");
  Outcome const o = RunProgram(scratch, {"--settings", settings, scratch.File("result")});
  if (o.Code != 0)
  {
    EXPECT_EQ(o.Code, 1) << o.Err;
    EXPECT_TRUE(std::regex_search(o.Err, std::regex("kvx-calibrate: Camera [0-9]+'s pose from the "
                                                    "Quayward fit misses its control points")))
        << o.Err;
    return;
  }
  std::regex const line("Truth, camera ([0-9]+) pose: ([0-9.]+) deg and ([0-9.]+) % of its "
                        "distance off \\(from a guess ([0-9.]+) deg and ([0-9.]+) % off\\)");
  int cameras = 0;
  for (std::sregex_iterator m(o.Out.begin(), o.Out.end(), line), end; m != end; ++m)
  {
    ++cameras;
    SCOPED_TRACE("camera " + (*m)[1].str());
    EXPECT_LE(std::stod((*m)[2]), 0.05);
    EXPECT_LE(std::stod((*m)[3]), 0.1);
    EXPECT_NEAR(std::stod((*m)[4]), g.Angle, 0.05);
    EXPECT_NEAR(std::stod((*m)[5]), 100.0 * g.Share, 0.05);
  }
  EXPECT_EQ(cameras, 2) << o.Out;
}
} // namespace

// The shipped guess direction, where a guess 15 degrees and 15 % off once
// led the fit of camera 0 into a wrong pose.
TEST(KvxCalibrateGuess, FifteenDegreesInTheShippedDirection)
{
  ExpectConvergedOrNamed({15.0, 0.15, 0});
}

// More directions and sizes: long, as each is a whole calibration in every
// sanitizer run.
TEST(KvxCalibrateGuessLong, LargerGuessesInSeveralDirections)
{
  if (!std::getenv("KVX_CALIBRATE_LONG"))
  {
    GTEST_SKIP() << "runs in the tests labelled long (KVX_CALIBRATE_LONG=1)";
  }
  std::vector<Guess> const guesses = {{15.0, 0.15, 1}, {15.0, 0.15, 2}, {15.0, 0.15, 3},
                                      {15.0, 0.15, 4}, {15.0, 0.15, 5}, {20.0, 0.20, 0},
                                      {20.0, 0.20, 5}, {30.0, 0.30, 5}};
  for (Guess const &g : guesses)
  {
    ExpectConvergedOrNamed(g);
  }
}
