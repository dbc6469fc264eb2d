// kvx::helmlink::HelmlinkClock is the projector control library's own steady
// clock: the tick count of its timers and connect log times, its sleeps, and
// the short real slices in which its waits poll the connections. The library
// links none of the calibration libraries, so it keeps a clock of its own;
// tests replace it with HelmlinkFakeClock, under which a 30-second time-out
// takes a few hundred real milliseconds.
//
//   HelmlinkClock &clock = ...;
//   std::int64_t start = clock.NowMs();
//   while (clock.NowMs() - start < 1000) clock.Slice();
#ifndef kvxHelmlinkClock_h
#define kvxHelmlinkClock_h

#include <cstdint>
#include <vector>

namespace kvx
{
namespace helmlink
{
class HelmlinkClock
{
public:
  virtual ~HelmlinkClock() = default;
  virtual std::int64_t NowMs() = 0;
  // A wait the protocol asks for (the recovery wait, the poll intervals).
  virtual void Sleep(int ms) = 0;
  // One short wait between two polls of the connections.
  virtual void Slice() = 0;
};

// The system's steady clock; its slice is one real millisecond.
class HelmlinkSteadyClock : public HelmlinkClock
{
public:
  std::int64_t NowMs() override;
  void Sleep(int ms) override;
  void Slice() override;
};

// Time that moves only when the library waits. Every wait still takes a
// short real slice, so a peer in another thread or process can answer, and
// then moves the time on: a slice by `SliceMs`, a sleep by its length.
class HelmlinkFakeClock : public HelmlinkClock
{
public:
  std::int64_t NowMs() override { return m_Now; }
  void Sleep(int ms) override;
  void Slice() override;
  void Advance(std::int64_t ms) { m_Now += ms; }

  int SliceMs = 20;
  // Every sleep asked for, in order.
  std::vector<int> Sleeps;
  // Real microseconds each wait takes.
  int RealSliceUs = 1000;

private:
  std::int64_t m_Now = 1000;
};
} // namespace helmlink
} // namespace kvx

#endif
