#include "kvxSpawnThread.h"
#include "kvxFakeClock.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using kvx::SpawnThread;

namespace
{
// Waits, without a clock, until every worker thread of the process has ended.
void WaitForWorkersToEnd(int baseline = 0)
{
  while (SpawnThread::GetNumberOfRunningThreads() > baseline)
  {
    std::this_thread::yield();
  }
}

int ReturnData(void *data)
{
  return *static_cast<int *>(data);
}

int ReturnNumber(void *, int const &n)
{
  return n;
}

// A thread that runs until the test opens the gate.
struct Gate
{
  std::promise<void> Open;
  std::shared_future<void> Opened = Open.get_future().share();
  std::atomic<int> Arrived{0};
  void WaitForArrivals(int n) const
  {
    while (Arrived.load() < n)
    {
      std::this_thread::yield();
    }
  }
};

int WaitAtGate(void *data)
{
  auto *gate = static_cast<Gate *>(data);
  ++gate->Arrived;
  gate->Opened.wait();
  return 0;
}

// The order in which numbered threads ran, with a mark for every wait.
struct Journal
{
  std::mutex Mutex;
  std::vector<std::string> Entries;
  void Add(std::string const &e)
  {
    std::lock_guard<std::mutex> lock(Mutex);
    Entries.push_back(e);
  }
};

int Record(void *data, int const &n)
{
  static_cast<Journal *>(data)->Add(std::to_string(n));
  return 0;
}
} // namespace

TEST(SpawnThread, WaitPollsInStepsOf100Milliseconds)
{
  auto clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope scope(clock);
  auto threads = kvx::MakeNew<SpawnThread>();

  // No thread: one sleep, then 0.
  EXPECT_EQ(threads->WaitUntilCompletion(0), 0);
  EXPECT_EQ(clock->GetSleeps(), std::vector<int64_t>{100});

  int zero = 0;
  ASSERT_EQ(threads->StartThread(ReturnData, &zero), 0);
  EXPECT_EQ(threads->WaitUntilCompletion(SpawnThread::InfiniteWait), 0);
  int const before = clock->GetSleepCount();
  EXPECT_EQ(threads->WaitUntilCompletion(0), 0); // finished: still one sleep
  EXPECT_EQ(clock->GetSleepCount(), before + 1);

  Gate gate;
  ASSERT_EQ(threads->StartThread(WaitAtGate, &gate), 0);
  // Started but not yet running counts as unfinished too; wait until it runs
  // so that its slot reads 80.
  gate.WaitForArrivals(1);
  struct Case
  {
    unsigned long timeout;
    int sleeps;
  };
  for (Case const c : {Case{0, 1}, Case{99, 1}, Case{250, 2}, Case{1000, 10}})
  {
    int const start = clock->GetSleepCount();
    EXPECT_EQ(threads->WaitUntilCompletion(c.timeout), 79) << c.timeout;
    EXPECT_EQ(clock->GetSleepCount() - start, c.sleeps) << c.timeout;
  }
  EXPECT_EQ(threads->GetThreadResults(1), 80); // still running
  gate.Open.set_value();
  EXPECT_EQ(threads->WaitUntilCompletion(SpawnThread::InfiniteWait), 0);
  // The result is in before the thread has ended; the fake clock's timed wait
  // looks once, so the untimed wait comes first.
  EXPECT_EQ(threads->WaitUntilCompletionB(SpawnThread::InfiniteWait), 0);
  EXPECT_EQ(threads->WaitUntilCompletionB(15000), 0);
}

TEST(SpawnThread, TimedOutThreadOutlivesItsSpawner)
{
  auto clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope scope(clock);
  int const baseline = SpawnThread::GetNumberOfRunningThreads();
  // The gate lives as long as the thread can reach it.
  auto gate = std::make_shared<Gate>();
  {
    auto threads = kvx::MakeNew<SpawnThread>();
    ASSERT_EQ(threads->StartThread(WaitAtGate, gate.get()), 0);
    ASSERT_EQ(threads->StartNumberedThread([](void *data, int const &) { return WaitAtGate(data); },
                                           gate.get(), 3),
              0);
    EXPECT_EQ(threads->WaitUntilCompletion(250), 79);
    EXPECT_EQ(clock->GetSleepCount(), 2);
    EXPECT_EQ(threads->WaitUntilCompletionB(250), 79);
  }
  // The spawner is gone; the threads end now and write their results into
  // records they still share.
  gate->Open.set_value();
  WaitForWorkersToEnd(baseline);
}

TEST(SpawnThread, ResultsInStartOrder)
{
  auto clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope scope(clock);
  auto threads = kvx::MakeNew<SpawnThread>();
  EXPECT_EQ(threads->DidAllThreadsSucceed(), 0);
  int values[] = {0, 5, 7};
  for (int &v : values)
  {
    ASSERT_EQ(threads->StartThread(ReturnData, &v), 0);
  }
  EXPECT_EQ(threads->WaitUntilCompletion(SpawnThread::InfiniteWait), 0);
  EXPECT_EQ(threads->GetNumberOfThreads(), 3);
  EXPECT_EQ(threads->GetThreadResults(1), 5);
  EXPECT_EQ(threads->GetThreadResults(3), 78);
  EXPECT_EQ(threads->GetThreadResults(-1), 78);
  EXPECT_EQ(threads->DidAllThreadsSucceed(), 5);
}

TEST(SpawnThread, ArraysRunInBatches)
{
  auto clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope scope(clock);
  Journal journal;

  // The numbers in the order the threads ran, cut into groups of the
  // expected sizes and sorted within each group: a batch runs in parallel,
  // and no thread of the next batch runs before the batch has ended.
  auto grouped =
      [](std::vector<std::string> const &entries, std::vector<std::vector<int>> const &shape)
  {
    std::vector<std::vector<int>> out;
    size_t at = 0;
    for (auto const &group : shape)
    {
      std::vector<int> got;
      for (size_t k = 0; k < group.size() && at < entries.size(); ++k)
      {
        got.push_back(std::stoi(entries[at++]));
      }
      std::sort(got.begin(), got.end());
      out.push_back(got);
    }
    EXPECT_EQ(at, entries.size());
    return out;
  };

  struct Case
  {
    int first, last, parallel, batches;
    std::vector<std::vector<int>> groups;
    int waits;
  };
  std::vector<Case> const cases = {
      {0, 9, 1, 2, {{0, 2, 4, 6, 8}, {1, 3, 5, 7, 9}}, 2},
      {1, 7, 1, 3, {{1, 4, 7}, {2, 5}, {3, 6}}, 3},
      {4, 6, 0, 2, {{4}, {5}, {6}}, 4}, // not parallel: one at a time, then once more
      {4, 6, 1, 0, {{4}, {5}, {6}}, 4}, // no batches: one at a time
      {4, 6, 1, -1, {{4}, {5}, {6}}, 4},
      {0, 2, 1, 5, {{0}, {1}, {2}}, 5}, // batches 3 and 4 are empty
      {3, 2, 1, 2, {}, 2},              // first above last: nothing starts
  };
  for (Case const &c : cases)
  {
    journal.Entries.clear();
    auto threads = kvx::MakeNew<SpawnThread>();
    int const sleepsBefore = clock->GetSleepCount();
    // One sleep a poll: with every wait the first poll sees its batch done
    // or a later one does, so a wait is at least one sleep.
    EXPECT_EQ(threads->SpawnAndWaitForArrayOfThreads(Record, &journal, c.first, c.last,
                                                     SpawnThread::InfiniteWait, c.parallel,
                                                     c.batches),
              0);
    EXPECT_EQ(grouped(journal.Entries, c.groups), c.groups) << c.first << ".." << c.last;
    EXPECT_GE(clock->GetSleepCount() - sleepsBefore, c.waits);
  }

  // The six-argument form with the parallel flag: all together, one wait.
  journal.Entries.clear();
  auto threads = kvx::MakeNew<SpawnThread>();
  EXPECT_EQ(
      threads->SpawnAndWaitForArrayOfThreads(Record, &journal, 0, 3, SpawnThread::InfiniteWait, 1),
      0);
  EXPECT_EQ(grouped(journal.Entries, {{0, 1, 2, 3}}),
            (std::vector<std::vector<int>>{{0, 1, 2, 3}}));
  EXPECT_EQ(threads->GetNumberOfThreads(), 4);
  auto empty = kvx::MakeNew<SpawnThread>();
  EXPECT_EQ(empty->SpawnAndWaitForArrayOfThreads(Record, &journal, 3, 2, 0, 1), 0);
  EXPECT_EQ(empty->GetNumberOfThreads(), 0);
}

TEST(SpawnThread, ArrayReportsFirstFailureOrTimeOut)
{
  auto clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope scope(clock);
  auto threads = kvx::MakeNew<SpawnThread>();
  // Results are the numbers: the first non-zero in start order is 2.
  EXPECT_EQ(threads->SpawnAndWaitForArrayOfThreads(ReturnNumber, nullptr, 0, 5,
                                                   SpawnThread::InfiniteWait, 1, 2),
            2);

  auto gate = std::make_shared<Gate>();
  int const baseline = SpawnThread::GetNumberOfRunningThreads();
  {
    auto blocked = kvx::MakeNew<SpawnThread>();
    EXPECT_EQ(blocked->SpawnAndWaitForArrayOfThreads([](void *data, int const &)
                                                     { return WaitAtGate(data); },
                                                     gate.get(), 0, 3, 300, 0),
              79);
    EXPECT_EQ(blocked->GetNumberOfThreads(), 1); // stopped after the first
  }
  gate->Open.set_value();
  WaitForWorkersToEnd(baseline);
}

TEST(SpawnThread, DoFunctionInThread)
{
  int seven = 7;
  EXPECT_EQ(SpawnThread::DoFunctionInThread(ReturnData, &seven), 7);
  std::thread::id worker;
  auto const here = std::this_thread::get_id();
  EXPECT_EQ(SpawnThread::DoFunctionInThread(
                [](void *data)
                {
                  *static_cast<std::thread::id *>(data) = std::this_thread::get_id();
                  return 0;
                },
                &worker),
            0);
  EXPECT_NE(worker, here);
}
