#include "kvxLanscoutClock.h"

#include <atomic>
#include <chrono>
#include <poll.h>
#include <thread>

namespace kvx
{
namespace lanscout
{
namespace
{
std::atomic<bool> Fake{false};
std::atomic<uint64_t> FakeTime{0};

uint64_t RealNow()
{
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}
} // namespace

uint32_t LanscoutClock::Now()
{
  return static_cast<uint32_t>(Fake ? FakeTime.load() : RealNow());
}

void LanscoutClock::Sleep(int milliseconds)
{
  if (milliseconds <= 0)
  {
    std::this_thread::yield();
    return;
  }
  if (Fake)
  {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    FakeTime += static_cast<uint64_t>(milliseconds);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int LanscoutClock::Poll(pollfd *fds, unsigned count, int milliseconds)
{
  if (milliseconds < 0 || !Fake)
    return ::poll(fds, count, milliseconds);
  int ready = ::poll(fds, count, milliseconds == 0 ? 0 : 1);
  if (ready == 0)
    FakeTime += static_cast<uint64_t>(milliseconds);
  return ready;
}

void LanscoutClock::SetFake(bool fake)
{
  if (fake && !Fake)
    FakeTime = RealNow();
  Fake = fake;
}

bool LanscoutClock::IsFake()
{
  return Fake;
}
} // namespace lanscout
} // namespace kvx
