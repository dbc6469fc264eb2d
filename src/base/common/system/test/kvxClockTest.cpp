#include "kvxClock.h"
#include "kvxFakeClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(Clock, SystemClockIsSteadyAndRestoredAfterScope)
{
  auto const before = kvx::Clock::Current();
  {
    auto fake = std::make_shared<kvx::FakeClock>(kvx::FakeClock::AdvanceOnSleep, 5000);
    kvx::Clock::Scope scope(fake);
    EXPECT_EQ(kvx::Clock::Current(), fake);
    EXPECT_EQ(kvx::Clock::Now(), 5000);
  }
  EXPECT_EQ(kvx::Clock::Current(), before);
  int64_t const a = kvx::Clock::Now();
  kvx::Clock::SleepFor(0);
  EXPECT_GE(kvx::Clock::Now(), a);
}

TEST(Clock, InstallingNullRestoresARealClock)
{
  auto fake = std::make_shared<kvx::FakeClock>();
  auto previous = kvx::Clock::Install(fake);
  EXPECT_EQ(kvx::Clock::Install(nullptr), fake);
  EXPECT_NE(kvx::Clock::Current(), nullptr);
  EXPECT_NE(kvx::Clock::Current(), fake);
  kvx::Clock::Install(previous);
}

TEST(FakeClock, SleepAdvancesAtOnceAndIsCounted)
{
  auto fake = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope scope(fake);
  int64_t hooked = 0;
  fake->SetSleepHook([&](int64_t ms) { hooked += ms; });
  // A 15-second wait in 100 ms steps takes no real time.
  int64_t const start = kvx::Clock::Now();
  while (kvx::Clock::Now() - start < 15000)
  {
    kvx::Clock::SleepFor(100);
  }
  EXPECT_EQ(fake->GetSleepCount(), 150);
  EXPECT_EQ(fake->GetSleptMilliseconds(), 15000);
  EXPECT_EQ(hooked, 15000);
  kvx::Clock::SleepFor(-5);
  EXPECT_EQ(fake->GetSleeps().back(), 0);
  EXPECT_EQ(fake->GetTime(), 15000);
}

TEST(FakeClock, TimedWaitTimesOutAtOnceUnlessConditionHolds)
{
  auto fake = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope scope(fake);
  std::mutex m;
  std::condition_variable cv;
  std::unique_lock<std::mutex> lock(m);
  EXPECT_FALSE(kvx::Clock::WaitFor(cv, lock, 15000, [] { return false; }));
  EXPECT_EQ(fake->GetTime(), 15000);
  EXPECT_TRUE(lock.owns_lock());
  EXPECT_TRUE(kvx::Clock::WaitFor(cv, lock, 15000, [] { return true; }));
  EXPECT_EQ(fake->GetTime(), 15000);
}

TEST(FakeClock, ManualSleepersWaitForAdvance)
{
  auto fake = std::make_shared<kvx::FakeClock>(kvx::FakeClock::Manual);
  kvx::Clock::Scope scope(fake);
  std::atomic<bool> woke{false};
  std::thread sleeper(
      [&]
      {
        kvx::Clock::SleepFor(500);
        woke = true;
      });
  fake->WaitForSleepers(1);
  fake->Advance(499);
  EXPECT_FALSE(woke.load());
  EXPECT_EQ(fake->GetSleeperCount(), 1);
  fake->Advance(1);
  sleeper.join();
  EXPECT_TRUE(woke.load());
  EXPECT_EQ(fake->GetSleeperCount(), 0);
}

TEST(FakeClock, ManualTimedWaitEndsOnNotifyOrAdvance)
{
  auto fake = std::make_shared<kvx::FakeClock>(kvx::FakeClock::Manual);
  kvx::Clock::Scope scope(fake);
  std::mutex m;
  std::condition_variable cv;
  bool flag = false;
  bool signalled = false;
  bool timedOut = true;
  std::thread waiter(
      [&]
      {
        std::unique_lock<std::mutex> lock(m);
        signalled = kvx::Clock::WaitFor(cv, lock, 1000, [&] { return flag; });
        timedOut = kvx::Clock::WaitFor(cv, lock, 1000, [&] { return !flag; });
      });
  fake->WaitForSleepers(1);
  {
    std::lock_guard<std::mutex> lock(m);
    flag = true;
  }
  cv.notify_all();
  // The second wait's condition never holds: only the fake time ends it.
  while (fake->GetSleepCount() < 2)
  {
    std::this_thread::yield();
  }
  fake->Advance(1000);
  waiter.join();
  EXPECT_TRUE(signalled);
  EXPECT_FALSE(timedOut);
}
