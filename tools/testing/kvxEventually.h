// A bounded wait for what other threads of a test do: true once the condition
// holds, false when real time runs out first (only a broken test waits that
// long, so the bound is generous and a lost wake-up fails instead of hanging).
//
//   ASSERT_TRUE(kvx::testing::Eventually([&] { return observer.Count("Done") == 1; }));
#ifndef kvxEventually_h
#define kvxEventually_h

#include <chrono>
#include <functional>
#include <thread>

namespace kvx
{
namespace testing
{
// True once `done()` holds; gives up after `seconds` of real time.
inline bool Eventually(std::function<bool()> const &done, int seconds = 10)
{
  auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done())
  {
    if (std::chrono::steady_clock::now() > end)
    {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}
} // namespace testing
} // namespace kvx

#endif
