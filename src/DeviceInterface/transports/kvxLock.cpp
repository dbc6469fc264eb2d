#include "kvxLock.h"

#include "kvxClock.h"

#include <atomic>

namespace kvx
{
void kvxLock(long *word, int sleepMilliseconds)
{
  std::atomic_ref<long> lock(*word);
  while (lock.fetch_or(1L, std::memory_order_acquire) & 1L)
  {
    Clock::SleepFor(sleepMilliseconds);
  }
}

void kvxUnlock(long *word)
{
  std::atomic_ref<long>(*word).store(0L, std::memory_order_release);
}
} // namespace kvx
