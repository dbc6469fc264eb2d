// kvx::lanscout::LanscoutClock is the search library's own clock: the
// millisecond tick of the requests, the sleeps between batches and of the
// start loop, and the waits of the worker threads. Tests switch it to a fake
// time that moves on by each wait's length after a short real slice, so a
// search of silent targets takes milliseconds.
//
//   LanscoutClock::SetFake(true); ... LanscoutClock::Sleep(100);
#ifndef kvxLanscoutClock_h
#define kvxLanscoutClock_h

#include <cstdint>

struct pollfd;

namespace kvx
{
namespace lanscout
{
class LanscoutClock
{
public:
  // Milliseconds since an arbitrary start (32 bits wrap like a tick count).
  static uint32_t Now();
  static void Sleep(int milliseconds);
  // poll() on the clock: a negative timeout waits without limit; on the fake
  // clock a finite wait takes at most a millisecond of real time, and when
  // nothing arrived the fake time moves on by the whole timeout.
  static int Poll(pollfd *fds, unsigned count, int milliseconds);

  // Test hook: the fake clock and its reading.
  static void SetFake(bool fake);
  static bool IsFake();
};
} // namespace lanscout
} // namespace kvx

#endif
