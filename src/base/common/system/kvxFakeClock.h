// kvx::FakeClock is the clock tests install in place of the real one
// (kvx::Clock::Scope), so that waits and time-outs cost no real time and do
// not depend on how fast the machine is.
//
// Two modes:
// - AdvanceOnSleep (default): every sleep or timed wait moves the time forward
//   by its length at once and returns; a timed wait whose condition is not met
//   when it starts therefore times out at once. Two threads sleeping together
//   each move the time.
// - Manual: sleepers block until the test moves the time past their end with
//   Advance(); WaitForSleepers(n) lets the test wait until n threads sleep.
//
//   auto clock = std::make_shared<kvx::FakeClock>();
//   kvx::Clock::Scope scope(clock);
//   EXPECT_EQ(threads->WaitUntilCompletion(250), 79);
//   EXPECT_EQ(clock->GetSleepCount(), 2);
#ifndef kvxFakeClock_h
#define kvxFakeClock_h

#include "kvxClock.h"

#include <vector>

namespace kvx
{
class FakeClock : public Clock
{
public:
  enum Mode
  {
    AdvanceOnSleep,
    Manual
  };

  explicit FakeClock(Mode mode = AdvanceOnSleep, int64_t start = 0);

  Mode GetMode() const { return m_Mode; }
  // Moves the time forward by `ms` and wakes the sleepers whose end it passed.
  void Advance(int64_t ms);
  int64_t GetTime() const;

  // Sleeps and timed waits begun on this clock, and their lengths in order.
  int GetSleepCount() const;
  std::vector<int64_t> GetSleeps() const;
  int64_t GetSleptMilliseconds() const;

  // AdvanceOnSleep: called on the sleeping thread after each sleep moved the
  // time (without any lock held), with the sleep's length; lets a test act at
  // a chosen poll of a waiting loop.
  void SetSleepHook(std::function<void(int64_t)> hook);

  // Manual: threads sleeping on the clock now, and a blocking wait (in real
  // time) until at least `n` do.
  int GetSleeperCount() const;
  void WaitForSleepers(int n) const;

protected:
  int64_t DoNow() override;
  void DoSleepFor(int64_t ms) override;
  bool DoWaitFor(std::condition_variable &cv, std::unique_lock<std::mutex> &lock, int64_t ms,
                 std::function<bool()> const &done) override;

private:
  // Counts a sleep; in AdvanceOnSleep mode moves the time. Returns the end.
  int64_t BeginSleep(int64_t ms);
  void RunHook(int64_t ms);

  Mode const m_Mode;
  mutable std::mutex m_Mutex;
  mutable std::condition_variable m_Changed;
  int64_t m_Now;
  std::vector<int64_t> m_Sleeps;
  int m_Sleepers = 0;
  std::function<void(int64_t)> m_Hook;
};
} // namespace kvx

#endif
