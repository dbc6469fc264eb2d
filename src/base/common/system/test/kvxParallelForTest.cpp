#include "kvxParallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

TEST(ParallelFor, EveryIndexRunsExactlyOnce)
{
  for (size_t count : {size_t{0}, size_t{1}, size_t{3}, size_t{10000}})
  {
    std::vector<std::atomic<int>> runs(count);
    kvx::ParallelFor(count, [&](size_t k) { ++runs[k]; });
    for (size_t k = 0; k < count; ++k)
    {
      ASSERT_EQ(runs[k].load(), 1) << "index " << k << " of " << count;
    }
  }
  EXPECT_GE(kvx::ParallelWorkers(), 1u);
}
