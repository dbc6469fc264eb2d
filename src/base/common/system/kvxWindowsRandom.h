// kvx::WindowsRandom is the pseudo-random sequence of the Windows C runtime's
// rand(): state = state * 214013 + 2531011 (modulo 2^32), each number bits
// 16..30 of the new state, 0 to RandMax (32767). Computations written for
// that generator (self-tests that draw their cases with rand() / 32767) draw
// from it so that they see the numbers they were written for.
//
// Like the runtime's generator, Shared() is one generator per thread that
// starts from the seed 1 and that no one seeds behind the caller's back:
//
//   kvx::WindowsRandom::Shared().Seed(1);        // as at program start
//   int r = kvx::WindowsRandom::Shared().Next(); // 41, then 18467, 6334, ...
#ifndef kvxWindowsRandom_h
#define kvxWindowsRandom_h

#include <cstdint>

namespace kvx
{
class WindowsRandom
{
public:
  static constexpr int RandMax = 32767;

  explicit WindowsRandom(uint32_t const &seed = 1u) : m_State(seed) {}

  // srand(seed).
  void Seed(uint32_t const &seed) { m_State = seed; }
  // rand(): 0 ... RandMax.
  int Next()
  {
    m_State = m_State * 214013u + 2531011u;
    return static_cast<int>((m_State >> 16) & 0x7FFFu);
  }

  // The calling thread's generator, seeded 1 when the thread first uses it.
  static WindowsRandom &Shared();

private:
  uint32_t m_State;
};
} // namespace kvx

#endif
