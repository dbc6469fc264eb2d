// kvx::ParallelFor calls work(k) for every k in [0, count), dealt out one
// index at a time over as many threads as the process may run on (its CPU
// affinity, at most 16), the calling thread among them. Each index runs
// exactly once; what the calls write must not overlap, so the result is the
// same whatever the order. Without threads to be had it runs them all here.
//
//   kvx::ParallelFor(bands, [&](size_t band) { DrawRows(band * 64, band * 64 + 64); });
//
// kvx::ParallelWorkers() is the number of threads it would use.
#ifndef kvxParallelFor_h
#define kvxParallelFor_h

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace kvx
{
// Threads this process may run on, at least 1.
unsigned ParallelWorkers();

template <class Work> void ParallelFor(size_t const count, Work const &work)
{
  std::atomic<size_t> next{0};
  auto const run = [&]()
  {
    for (size_t k = next++; k < count; k = next++)
    {
      work(k);
    }
  };
  size_t const wanted = std::min<size_t>(std::min(ParallelWorkers(), 16u), count);
  std::vector<std::thread> threads;
  for (size_t t = 1; t < wanted; ++t)
  {
    try
    {
      threads.emplace_back(run);
    }
    catch (std::system_error const &)
    {
      break; // fewer threads, same result
    }
  }
  run();
  for (std::thread &t : threads)
  {
    t.join();
  }
}
} // namespace kvx

#endif
