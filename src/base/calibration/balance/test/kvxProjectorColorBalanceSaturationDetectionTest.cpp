#include "kvxProjectorColorBalanceSaturationDetection.h"

#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvx
{
namespace
{
// The checks at which a channel measuring `values` below target 20 is
// first found saturated (0 when never).
int FirstSaturatedCheck(std::vector<float> const &values)
{
  auto d = MakeNew<ProjectorColorBalanceSaturationDetection>();
  d->SetProjectorCount(1);
  int const gains[3] = {50, 50, 50};
  for (size_t i = 0; i < values.size(); ++i)
  {
    float const m[3] = {values[i], values[i], values[i]};
    d->AddHistoryEntry(0, gains, 50, m);
    if (d->IsChannelSaturated(0, 1, values[i], 20.0f))
    {
      return int(i) + 1;
    }
  }
  return 0;
}

TEST(ProjectorColorBalanceSaturationDetection, ChannelThatStopsRisingIsSaturatedFromTheFourthCheck)
{
  EXPECT_EQ(FirstSaturatedCheck({10, 12, 14, 16, 18}), 0);
  EXPECT_EQ(FirstSaturatedCheck({10, 12, 11, 16}), 4);
  EXPECT_EQ(FirstSaturatedCheck({10, 12, 11}), 0);
  // Having reached the target once turns the test off for good.
  EXPECT_EQ(FirstSaturatedCheck({10, 25, 11, 12, 11, 10}), 0);
}

TEST(ProjectorColorBalanceSaturationDetection, FirstEntryKeepsTheStartingGainsThroughALongRun)
{
  auto d = MakeNew<ProjectorColorBalanceSaturationDetection>();
  d->SetProjectorCount(2);
  for (int i = 0; i < 300; ++i)
  {
    int const gains[3] = {i, i + 1, i + 2};
    float const m[3] = {float(i), 0, 0};
    d->AddHistoryEntry(1, gains, 7 + i, m);
  }
  EXPECT_EQ(d->GetHistoryLength(1), ProjectorColorBalanceSaturationDetection::HistoryLength);
  float m[3];
  int gains[3];
  int overall = 0;
  ASSERT_TRUE(d->GetFirstHistoryEntry(1, m, gains, overall));
  EXPECT_EQ(gains[2], 2);
  EXPECT_EQ(overall, 7);
  EXPECT_FALSE(d->GetFirstHistoryEntry(0, m, gains, overall));
}
} // namespace
} // namespace kvx
