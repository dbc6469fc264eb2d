#include "kvxProjectorColorBalanceReferenceHelper.h"

#include "kvxConnectivityGraphMxN.h"
#include "kvxImageTestSupport.h"
#include "kvxProjectorColorBalanceDisplaySelectionHelper.h"
#include "kvxScreenRegion.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace kvx
{
namespace
{
using Helper = ProjectorColorBalanceReferenceHelper;

std::array<float, 3> Scaled(std::array<float, 3> limit, std::array<float, 3> colour, int sign)
{
  std::array<float, 3> out{};
  Helper::ScaleColorToLimit(limit.data(), colour.data(), sign, out.data());
  return out;
}

TEST(ProjectorColorBalanceReferenceHelper, ScalesAColourToItsLimitKeepingTheHue)
{
  EXPECT_EQ(Scaled({100, 100, 100}, {50, 25, 10}, +1), (std::array<float, 3>{100, 50, 20}));
  EXPECT_EQ(Scaled({10, 10, 10}, {50, 25, 10}, -1), (std::array<float, 3>{50, 25, 10}));
  // Black has no hue to scale: kept rather than made inf or NaN.
  EXPECT_EQ(Scaled({10, 10, 10}, {0, 0, 0}, +1), (std::array<float, 3>{0, 0, 0}));
}

// A wall of columns x rows projectors, one layer, with measurement set 0.
struct Wall
{
  Wall(int columns, int rows)
      : Install("NumMonitorPerRow = " + std::to_string(columns) +
                "\nNumMonitorPerColumn = " + std::to_string(rows) + "\n"),
        N(columns * rows)
  {
    auto region = MakeNew<ScreenRegion>();
    region->SetScreenType(ScreenRegion::Flat);
    Graph->SetScreenRegion(region.Get());
    Selection->SetConnectivityGraph(Graph.Get());
    Selection->SetLayer(0);
    Selection->SetAllProjectors(N, nullptr, nullptr);
    Reference->SetDisplaySelectionHelper(Selection.Get());
    Reference->SetProjectorCount(N);
    Set->SetNumTuple(4 * N);
    Set->Allocate();
    Set->Fill(100.0f);
    Reference->SetMeasurements(0, Set.Get());
  }
  void Side(int p, int s, float v) { std::fill_n(Set->GetTuple(4 * p + s), 3, v); }
  double Multiplier(int p) const { return Reference->GetMultipliers()->GetTuple(p)[0]; }

  testing::ScratchInstallation Install;
  int N;
  SmartPointer<ConnectivityGraphMxN> Graph = MakeNew<ConnectivityGraphMxN>();
  SmartPointer<ProjectorColorBalanceDisplaySelectionHelper> Selection =
      MakeNew<ProjectorColorBalanceDisplaySelectionHelper>();
  SmartPointer<Helper> Reference = MakeNew<Helper>();
  SmartPointer<TupleArray<float, 3>> Set = MakeNew<TupleArray<float, 3>>();
};

TEST(ProjectorColorBalanceReferenceHelper, CornerOfATwoByTwoWallTakesTheMeanOfItsTwoPaths)
{
  Wall wall(2, 2);
  wall.Reference->SetReferenceDirectly(0);
  wall.Side(1, 0, 200.0f); // 1 twice as bright as 0 across their seam
  wall.Side(2, 2, 50.0f);  // 2 half as bright
  wall.Side(3, 2, 300.0f); // 3 against 1: 3 x 2
  wall.Side(3, 0, 100.0f); // 3 against 2: 1 x 0.5
  wall.Reference->ComputeTargets();
  EXPECT_DOUBLE_EQ(wall.Multiplier(1), 2.0);
  EXPECT_DOUBLE_EQ(wall.Multiplier(2), 0.5);
  EXPECT_DOUBLE_EQ(wall.Multiplier(3), (6.0 + 0.5) / 2);
  // 3 compares the sides facing the projectors reached before it.
  EXPECT_EQ(wall.Reference->GetCompareFlag(3, 0), 1);
  EXPECT_EQ(wall.Reference->GetCompareFlag(3, 2), 1);
  EXPECT_EQ(wall.Reference->GetCompareFlag(3, 1), 0);
  EXPECT_FLOAT_EQ(wall.Reference->GetTargets()->GetTuple(4 * 1 + 0)[0], 100.0f);
}

TEST(ProjectorColorBalanceReferenceHelper, SideWithoutPixelsOrGoldOfZeroLeavesMultipliersFinite)
{
  Wall wall(3, 1);
  wall.Reference->SetReferenceDirectly(1);
  wall.Side(0, 1, 0.0f); // 0's side facing the reference saw no pixel
  wall.Side(2, 0, 150.0f);
  testing::LogCapture log;
  wall.Reference->ComputeTargets();
  EXPECT_DOUBLE_EQ(wall.Multiplier(0), 1.0);
  EXPECT_DOUBLE_EQ(wall.Multiplier(2), 1.5);
  float const gold[3] = {0.0f, 0.0f, 0.0f};
  wall.Reference->SetGoldMeasurements(gold);
  wall.Reference->ComputeTargets();
  EXPECT_DOUBLE_EQ(wall.Multiplier(1), 1.0);
  for (int t = 0; t < 4 * wall.N; ++t)
  {
    EXPECT_TRUE(std::isfinite(wall.Reference->GetTargets()->GetTuple(t)[0]));
  }
  EXPECT_TRUE(log.Contains("WARNING:"));
}

TEST(ProjectorColorBalanceReferenceHelper, GoldMeasurementsNeedThreeValues)
{
  testing::ScratchInstallation install("GoldMeasurements = 1 2\n");
  auto helper = MakeNew<Helper>();
  testing::LogCapture log;
  helper->ReadGoldMeasurements();
  EXPECT_TRUE(log.Contains("Number of gold measurements should be 3."));
  EXPECT_FALSE(helper->AreGoldMeasurementsSet());
}

TEST(ProjectorColorBalanceReferenceHelper, NarrowRangeSetsTheGoldBetweenTheScaledColours)
{
  Wall wall(2, 1);
  wall.Reference->SetReferenceDirectly(0);
  float const upper[3] = {100, 100, 40};
  float const lower[3] = {10, 10, 60};
  float gold[3];
  testing::LogCapture log;
  wall.Reference->ApplyLimits(upper, lower, gold);
  // Reference mean (100, 100, 100): low (60, 60, 60), high (40, 40, 40).
  EXPECT_FLOAT_EQ(gold[0], 50.0f);
  EXPECT_FLOAT_EQ(gold[2], 50.0f);
  EXPECT_EQ(log.CountContaining("narrow a range of acceptable measurements."), 3);
  EXPECT_TRUE(wall.Reference->AreGoldMeasurementsSet());
}
} // namespace
} // namespace kvx
