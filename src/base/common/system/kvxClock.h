// kvx::Clock is the one clock through which every wait of the system goes:
// picture gaps, polls of worker threads, time-outs of devices and peers.
// Code reads the time with kvx::Clock::Now() and sleeps with
// kvx::Clock::SleepFor(ms); a timed wait on a condition variable goes through
// kvx::Clock::WaitFor. Tests install a kvx::FakeClock (kvxFakeClock.h), so a
// 15-second time-out takes no real time.
//
//   int64_t const start = kvx::Clock::Now();
//   while (!done() && kvx::Clock::Now() - start < 15000)
//   {
//     kvx::Clock::SleepFor(100);
//   }
//
//   kvx::Clock::Scope fake(std::make_shared<kvx::FakeClock>());  // in a test
#ifndef kvxClock_h
#define kvxClock_h

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace kvx
{
class Clock
{
public:
  virtual ~Clock() = default;

  // Milliseconds on the installed clock since an arbitrary start; steady.
  static int64_t Now();
  // Sleeps the calling thread for `ms` milliseconds of the installed clock
  // (no sleep for ms <= 0, though a fake clock still counts the call).
  static void SleepFor(int64_t ms);
  // Waits on `cv` (whose mutex `lock` holds) until `done()` is true or `ms`
  // milliseconds of the installed clock have passed; the answer is done().
  template <class Predicate>
  static bool WaitFor(std::condition_variable &cv, std::unique_lock<std::mutex> &lock, int64_t ms,
                      Predicate done)
  {
    return Current()->DoWaitFor(cv, lock, ms, std::function<bool()>(std::move(done)));
  }

  // The installed clock (the system's steady clock unless a test replaced it).
  // Callers that keep it keep it alive, so a clock replaced while a thread
  // still sleeps on it stays valid.
  static std::shared_ptr<Clock> Current();
  // Installs `clock` for the whole process (null restores the system clock)
  // and returns the clock it replaces.
  static std::shared_ptr<Clock> Install(std::shared_ptr<Clock> clock);

  // Installs a clock for the lifetime of the scope, then puts back the one
  // it replaced.
  class Scope
  {
  public:
    explicit Scope(std::shared_ptr<Clock> clock) : m_Previous(Install(std::move(clock))) {}
    ~Scope() { Install(std::move(m_Previous)); }
    Scope(Scope const &) = delete;
    Scope &operator=(Scope const &) = delete;

  private:
    std::shared_ptr<Clock> m_Previous;
  };

protected:
  // What a clock implements; every one of these is called from many threads.
  virtual int64_t DoNow() = 0;
  virtual void DoSleepFor(int64_t ms) = 0;
  virtual bool DoWaitFor(std::condition_variable &cv, std::unique_lock<std::mutex> &lock,
                         int64_t ms, std::function<bool()> const &done) = 0;
};
} // namespace kvx

#endif
