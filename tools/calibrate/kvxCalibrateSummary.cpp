#include "kvxCalibrateSummary.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kvx
{
namespace calibrate
{
Summary Summarise(std::vector<double> values)
{
  Summary s;
  s.Count = values.size();
  if (values.empty())
  {
    return s;
  }
  // The three order statistics alone, the same values a full sort gives.
  size_t const median = (values.size() - 1) / 2;
  size_t const p95 = static_cast<size_t>(std::ceil(0.95 * static_cast<double>(values.size()))) - 1;
  auto const at = [&values](size_t k) { return values.begin() + static_cast<std::ptrdiff_t>(k); };
  std::nth_element(values.begin(), at(p95), values.end());
  s.P95 = values[p95];
  s.Max = *std::max_element(at(p95), values.end());
  if (median < p95)
  {
    std::nth_element(values.begin(), at(median), at(p95));
  }
  s.Median = values[median];
  return s;
}
} // namespace calibrate
} // namespace kvx
