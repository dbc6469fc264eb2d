#include "kvxParallelFor.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace
{
// Runs ParallelFor over count indices; true when each ran exactly once.
bool EachOnce(size_t const count)
{
  std::vector<std::atomic<int>> runs(count);
  kvx::ParallelFor(count, [&](size_t k) { ++runs[k]; });
  return std::all_of(runs.begin(), runs.end(), [](std::atomic<int> const &r) { return r == 1; });
}
} // namespace

TEST(ParallelFor, EveryIndexRunsExactlyOnce)
{
  for (size_t count : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{10000}})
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

TEST(ParallelFor, NoMoreThreadsThanAllowedAndTheCallerAmongThem)
{
  unsigned const most = std::min(kvx::ParallelWorkers(), 16u);
  for (size_t count : {size_t{1}, size_t{2}, size_t{5}, size_t{4000}})
  {
    std::mutex mutex;
    std::set<std::thread::id> threads;
    kvx::ParallelFor(count,
                     [&](size_t)
                     {
                       std::lock_guard<std::mutex> const lock(mutex);
                       threads.insert(std::this_thread::get_id());
                     });
    EXPECT_LE(threads.size(), std::min<size_t>(most, count)) << count << " indices";
    if (count == 1)
    {
      EXPECT_EQ(threads.count(std::this_thread::get_id()), 1u) << "a single index runs here";
    }
  }
}

TEST(ParallelFor, NestedCallsRunEveryPairOnce)
{
  size_t const outer = 12;
  size_t const inner = 700;
  std::vector<std::atomic<int>> runs(outer * inner);
  kvx::ParallelFor(outer, [&](size_t i)
                   { kvx::ParallelFor(inner, [&](size_t j) { ++runs[i * inner + j]; }); });
  for (size_t k = 0; k < runs.size(); ++k)
  {
    ASSERT_EQ(runs[k].load(), 1) << "outer " << k / inner << " inner " << k % inner;
  }
}

TEST(ParallelFor, CallsFromSeveralThreadsAtOnceEachGetAllTheirIndices)
{
  unsigned const callers = 4;
  std::vector<int> failures(callers, 0);
  std::vector<std::thread> threads;
  for (unsigned c = 0; c < callers; ++c)
  {
    threads.emplace_back(
        [&failures, c]()
        {
          for (size_t round = 0; round < 40; ++round)
          {
            failures[c] += EachOnce(500 + 97 * c + round) ? 0 : 1;
          }
        });
  }
  for (std::thread &t : threads)
  {
    t.join();
  }
  for (unsigned c = 0; c < callers; ++c)
  {
    EXPECT_EQ(failures[c], 0) << "caller " << c;
  }
}

TEST(ParallelFor, ACallInAForkedChildCompletes)
{
  ASSERT_TRUE(EachOnce(1000)); // the helpers exist in this process before the fork
  pid_t const child = fork();
  ASSERT_NE(child, -1);
  if (child == 0)
  {
    _exit(EachOnce(1000) && EachOnce(3) ? 0 : 1);
  }
  int status = 0;
  pid_t done = 0;
  auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (done == 0)
  {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the child's ParallelFor did not finish";
  }
  ASSERT_EQ(done, child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
