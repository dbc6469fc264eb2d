#include "kvxHelmlinkClock.h"

#include <chrono>
#include <thread>

namespace kvx
{
namespace helmlink
{
std::int64_t HelmlinkSteadyClock::NowMs()
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void HelmlinkSteadyClock::Sleep(int ms)
{
  if (ms > 0)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

void HelmlinkSteadyClock::Slice()
{
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void HelmlinkFakeClock::Sleep(int ms)
{
  Sleeps.push_back(ms);
  std::this_thread::sleep_for(std::chrono::microseconds(RealSliceUs));
  if (ms > 0)
  {
    m_Now += ms;
  }
}

void HelmlinkFakeClock::Slice()
{
  std::this_thread::sleep_for(std::chrono::microseconds(RealSliceUs));
  m_Now += SliceMs;
}
} // namespace helmlink
} // namespace kvx
