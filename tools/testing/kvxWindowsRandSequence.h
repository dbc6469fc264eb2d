// The Windows C runtime's rand() sequence, as tests of code that draws from
// kvx::WindowsRandom see it: its first numbers in a fresh process (no srand),
// and the seed that makes the next number a chosen one.
//
//   kvx::WindowsRandom::Shared().Seed(kvx::testing::SeedGivingRand(32767));
//   kvx::WindowsRandom::Shared().Next(); // 32767
#ifndef kvxWindowsRandSequence_h
#define kvxWindowsRandSequence_h

#include <cstdint>

namespace kvx
{
namespace testing
{
// rand() without srand: 41, 18467, 6334, ...
inline constexpr int WindowsRandFirstNumbers[] = {41,    18467, 6334,  26500, 19169,
                                                  15724, 11478, 29358, 26962, 24464};

// The seed whose first number is `value` (bits 16..30 of the next state
// state * 214013 + 2531011).
inline constexpr uint32_t SeedGivingRand(uint32_t value)
{
  uint32_t const a = 214013u;
  uint32_t inverse = a; // Newton's iteration for a^-1 modulo 2^32
  for (int i = 0; i < 5; ++i)
  {
    inverse *= 2u - a * inverse;
  }
  return ((value << 16) - 2531011u) * inverse;
}
} // namespace testing
} // namespace kvx

#endif
