// A clock for the Canon tests in which time runs `factor` times faster than
// real time, for every thread alike: a 15 s time-out takes 600 ms at the
// default factor, while threads that hand work to each other keep their
// real order. It also records the lengths of the sleeps it was asked for.
#ifndef kvxCanonTestClock_h
#define kvxCanonTestClock_h

#include "kvxClock.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace kvx
{
namespace testing
{
class ScaledClock : public Clock
{
public:
  explicit ScaledClock(int64_t factor = 25)
      : m_Factor(factor), m_Start(std::chrono::steady_clock::now())
  {
  }

  std::vector<int64_t> GetSleeps() const
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Sleeps;
  }
  int CountSleeps(int64_t ms) const
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    int n = 0;
    for (int64_t s : m_Sleeps)
    {
      n += s == ms ? 1 : 0;
    }
    return n;
  }

protected:
  int64_t DoNow() override
  {
    auto const us = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - m_Start)
                        .count();
    // Starts well after 0, as a tick count does.
    return 1000000 + us * m_Factor / 1000;
  }
  void DoSleepFor(int64_t ms) override
  {
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Sleeps.push_back(ms);
    }
    if (ms > 0)
    {
      std::this_thread::sleep_for(std::chrono::microseconds(ms * 1000 / m_Factor));
    }
  }
  bool DoWaitFor(std::condition_variable &cv, std::unique_lock<std::mutex> &lock, int64_t ms,
                 std::function<bool()> const &done) override
  {
    return cv.wait_for(lock, std::chrono::microseconds((ms > 0 ? ms : 0) * 1000 / m_Factor), done);
  }

private:
  int64_t const m_Factor;
  std::chrono::steady_clock::time_point const m_Start;
  mutable std::mutex m_Mutex;
  std::vector<int64_t> m_Sleeps;
};
} // namespace testing
} // namespace kvx

#endif
