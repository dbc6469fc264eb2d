// The order statistics the truth report prints for a set of distances:
// median, 95th percentile and maximum, each a value of the set.
//
//   Summary const s = Summarise(distances); // s.Median, s.P95, s.Max, s.Count
#ifndef kvxCalibrateSummary_h
#define kvxCalibrateSummary_h

#include <cstddef>
#include <vector>

namespace kvx
{
namespace calibrate
{
struct Summary
{
  double Median = 0.0;
  double P95 = 0.0;
  double Max = 0.0;
  std::size_t Count = 0;
};

// The median is the ((n - 1) / 2)-th smallest value, the 95th percentile the
// (ceil(0.95 n) - 1)-th; all zero for no values.
Summary Summarise(std::vector<double> values);
} // namespace calibrate
} // namespace kvx

#endif
