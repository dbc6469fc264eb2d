#include "kvxFakeClock.h"

#include <chrono>
#include <numeric>
#include <thread>

namespace kvx
{
FakeClock::FakeClock(Mode mode, int64_t start) : m_Mode(mode), m_Now(start) {}

void FakeClock::Advance(int64_t ms)
{
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Now += ms > 0 ? ms : 0;
  }
  m_Changed.notify_all();
}

int64_t FakeClock::GetTime() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Now;
}

int FakeClock::GetSleepCount() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return static_cast<int>(m_Sleeps.size());
}

std::vector<int64_t> FakeClock::GetSleeps() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Sleeps;
}

int64_t FakeClock::GetSleptMilliseconds() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return std::accumulate(m_Sleeps.begin(), m_Sleeps.end(), int64_t{0});
}

void FakeClock::SetSleepHook(std::function<void(int64_t)> hook)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Hook = std::move(hook);
}

int FakeClock::GetSleeperCount() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Sleepers;
}

void FakeClock::WaitForSleepers(int n) const
{
  std::unique_lock<std::mutex> lock(m_Mutex);
  m_Changed.wait(lock, [&] { return m_Sleepers >= n; });
}

int64_t FakeClock::DoNow()
{
  return GetTime();
}

int64_t FakeClock::BeginSleep(int64_t ms)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  int64_t const length = ms > 0 ? ms : 0;
  m_Sleeps.push_back(length);
  if (m_Mode == AdvanceOnSleep)
  {
    m_Now += length;
  }
  return m_Now + (m_Mode == Manual ? length : 0);
}

void FakeClock::RunHook(int64_t ms)
{
  std::function<void(int64_t)> hook;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    hook = m_Hook;
  }
  if (hook)
  {
    hook(ms);
  }
}

void FakeClock::DoSleepFor(int64_t ms)
{
  int64_t const end = BeginSleep(ms);
  if (m_Mode == AdvanceOnSleep)
  {
    RunHook(ms);
    // Let the threads being waited for run, so a polling loop does not spin.
    std::this_thread::yield();
    return;
  }
  std::unique_lock<std::mutex> lock(m_Mutex);
  ++m_Sleepers;
  m_Changed.notify_all();
  m_Changed.wait(lock, [&] { return m_Now >= end; });
  --m_Sleepers;
}

bool FakeClock::DoWaitFor(std::condition_variable &cv, std::unique_lock<std::mutex> &lock,
                          int64_t ms, std::function<bool()> const &done)
{
  if (done())
  {
    return true;
  }
  int64_t const end = BeginSleep(ms);
  if (m_Mode == AdvanceOnSleep)
  {
    lock.unlock();
    RunHook(ms);
    std::this_thread::yield();
    lock.lock();
    return done();
  }
  {
    std::lock_guard<std::mutex> own(m_Mutex);
    ++m_Sleepers;
  }
  m_Changed.notify_all();
  // The caller's notification arrives on its own condition variable, so wait
  // there in short real slices and look at the fake time between them; the
  // answer depends only on the condition and the fake time.
  bool met = done();
  while (!met && GetTime() < end)
  {
    cv.wait_for(lock, std::chrono::milliseconds(1));
    met = done();
  }
  {
    std::lock_guard<std::mutex> own(m_Mutex);
    --m_Sleepers;
  }
  return met;
}
} // namespace kvx
