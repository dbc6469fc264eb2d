// kvx::ParallelFor calls work(k) for every k in [0, count), dealt out one
// index at a time over as many threads as the process may run on (its CPU
// affinity, at most 16), the calling thread among them. Each index runs
// exactly once; what the calls write must not overlap, so the result is the
// same whatever the order. Without threads to be had it runs them all here.
//
//   kvx::ParallelFor(bands, [&](size_t band) { DrawRows(band * 64, band * 64 + 64); });
//
// kvx::ParallelWorkers() is the number of threads it would use.
//
// The helper threads are kept from call to call (started on first use), so a
// call costs a wake-up, not a thread start. A call made while the helpers are
// busy with another call, or from inside a call, starts threads of its own
// instead, and one in a forked child runs every index on the caller; the
// result is the same.
#ifndef kvxParallelFor_h
#define kvxParallelFor_h

#include <algorithm>
#include <cstddef>

namespace kvx
{
// Threads this process may run on, at least 1.
unsigned ParallelWorkers();

// ParallelFor without its template: call(work, k) for every k in [0, count)
// on at most `wanted` threads, the calling thread among them.
void ParallelForErased(size_t count, unsigned wanted, void (*call)(void const *, size_t),
                       void const *work);

template <class Work> void ParallelFor(size_t const count, Work const &work)
{
  if (count == 0)
  {
    return;
  }
  unsigned const wanted =
      static_cast<unsigned>(std::min<size_t>(std::min(ParallelWorkers(), 16u), count));
  ParallelForErased(
      count, wanted, [](void const *w, size_t k) { (*static_cast<Work const *>(w))(k); }, &work);
}
} // namespace kvx

#endif
