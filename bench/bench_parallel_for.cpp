// What one kvx::ParallelFor call costs beyond its work: one index per thread
// it uses, each a single store, in wall time. The former way (threads started
// and joined for the call) is timed beside it for comparison. Run it pinned
// to the cores to be measured (taskset -c 0-7).
#include "kvxParallelFor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace
{
size_t Threads()
{
  return std::min(kvx::ParallelWorkers(), 16u);
}

void BM_ParallelForCall(benchmark::State &state)
{
  size_t const count = Threads();
  std::vector<size_t> out(count * 16); // a cache line per index
  for (auto _ : state)
  {
    kvx::ParallelFor(count, [&](size_t k) { out[k * 16] = k; });
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["threads"] = static_cast<double>(count);
}
BENCHMARK(BM_ParallelForCall)->UseRealTime();

void BM_ThreadsStartedPerCall(benchmark::State &state)
{
  size_t const count = Threads();
  std::vector<size_t> out(count * 16);
  for (auto _ : state)
  {
    std::atomic<size_t> next{0};
    auto const run = [&]()
    {
      for (size_t k = next++; k < count; k = next++)
      {
        out[k * 16] = k;
      }
    };
    std::vector<std::thread> threads;
    for (size_t t = 1; t < count; ++t)
    {
      threads.emplace_back(run);
    }
    run();
    for (std::thread &t : threads)
    {
      t.join();
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["threads"] = static_cast<double>(count);
}
BENCHMARK(BM_ThreadsStartedPerCall)->UseRealTime();
} // namespace
