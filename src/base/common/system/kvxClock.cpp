#include "kvxClock.h"

#include <chrono>
#include <thread>

namespace kvx
{
namespace
{
// The real clock: std::chrono::steady_clock, so a change of the wall time
// never stretches or cuts a wait.
class SteadyClock : public Clock
{
protected:
  int64_t DoNow() override
  {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  void DoSleepFor(int64_t ms) override
  {
    if (ms > 0)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
  }

  bool DoWaitFor(std::condition_variable &cv, std::unique_lock<std::mutex> &lock, int64_t ms,
                 std::function<bool()> const &done) override
  {
    return cv.wait_for(lock, std::chrono::milliseconds(ms > 0 ? ms : 0), done);
  }
};

std::mutex InstalledMutex;

std::shared_ptr<Clock> &Installed()
{
  // Never destroyed: threads that outlive main's statics may still ask.
  static auto *installed = new std::shared_ptr<Clock>(std::make_shared<SteadyClock>());
  return *installed;
}
} // namespace

std::shared_ptr<Clock> Clock::Current()
{
  std::lock_guard<std::mutex> lock(InstalledMutex);
  return Installed();
}

std::shared_ptr<Clock> Clock::Install(std::shared_ptr<Clock> clock)
{
  if (!clock)
  {
    clock = std::make_shared<SteadyClock>();
  }
  std::lock_guard<std::mutex> lock(InstalledMutex);
  std::swap(Installed(), clock);
  return clock;
}

int64_t Clock::Now()
{
  return Current()->DoNow();
}

void Clock::SleepFor(int64_t ms)
{
  Current()->DoSleepFor(ms);
}
} // namespace kvx
