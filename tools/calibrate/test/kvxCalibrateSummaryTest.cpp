#include "kvxCalibrateSummary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kvx
{
namespace calibrate
{
namespace
{
void ExpectSame(Summary const &a, Summary const &b)
{
  EXPECT_EQ(a.Count, b.Count);
  EXPECT_EQ(a.Median, b.Median);
  EXPECT_EQ(a.P95, b.P95);
  EXPECT_EQ(a.Max, b.Max);
}

// The truth report summarises each list as it comes and joins lists in any
// order: the figures depend on the values alone, never on their order.
TEST(CalibrateSummary, FiguresDoNotDependOnTheValuesOrder)
{
  struct Case
  {
    std::vector<double> first, second;
  };
  std::vector<double> ramp;
  for (int k = 0; k < 1000; ++k)
  {
    ramp.push_back(static_cast<double>((k * 7919) % 1000) / 10.0);
  }
  std::vector<Case> const cases = {
      {{}, {}},
      {{1.0}, {}},
      {{3.0, 1.0}, {2.0}},
      {{0.5, 0.5, 0.5}, {0.25, 4.0}},
      {ramp, {}},
      {std::vector<double>(ramp.begin(), ramp.begin() + 400),
       std::vector<double>(ramp.begin() + 400, ramp.end())},
  };
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.first.size() + c.second.size());
    std::vector<double> joined = c.first;
    joined.insert(joined.end(), c.second.begin(), c.second.end());
    Summary const s = Summarise(joined);
    std::vector<double> other = c.second;
    other.insert(other.end(), c.first.begin(), c.first.end());
    ExpectSame(Summarise(other), s);
    std::reverse(joined.begin(), joined.end());
    ExpectSame(Summarise(joined), s);
    std::sort(joined.begin(), joined.end());
    ExpectSame(Summarise(joined), s);
    if (!joined.empty())
    {
      // Sorted: the median by its rank, the largest last.
      EXPECT_EQ(s.Median, joined[(joined.size() - 1) / 2]);
      EXPECT_EQ(s.Max, joined.back());
    }
  }
}
} // namespace
} // namespace calibrate
} // namespace kvx
