#include "kvxWindowsRandom.h"
#include "kvxWindowsRandSequence.h"

#include <gtest/gtest.h>

#include <thread>

TEST(WindowsRandom, StartsWithTheRuntimeSequence)
{
  // The first numbers of the Windows C runtime's rand() without srand.
  kvx::WindowsRandom r;
  for (int const e : kvx::testing::WindowsRandFirstNumbers)
  {
    EXPECT_EQ(r.Next(), e);
  }
}

TEST(WindowsRandom, SeedRestartsTheSequence)
{
  kvx::WindowsRandom r(7);
  int const first = r.Next();
  int const second = r.Next();
  r.Seed(7);
  EXPECT_EQ(r.Next(), first);
  EXPECT_EQ(r.Next(), second);
  // srand(0) and srand(1) give different sequences.
  r.Seed(0);
  EXPECT_EQ(r.Next(), 38);
}

TEST(WindowsRandom, StaysWithinRange)
{
  kvx::WindowsRandom r(12345);
  int lowest = kvx::WindowsRandom::RandMax;
  int highest = 0;
  for (int i = 0; i < 200000; ++i)
  {
    int const v = r.Next();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, kvx::WindowsRandom::RandMax);
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(highest, kvx::WindowsRandom::RandMax);
}

TEST(WindowsRandom, SharedGeneratorIsPerThread)
{
  kvx::WindowsRandom::Shared().Seed(1);
  kvx::WindowsRandom::Shared().Next();
  int other = -1;
  std::thread t([&other] { other = kvx::WindowsRandom::Shared().Next(); });
  t.join();
  // A new thread starts from seed 1 whatever this thread drew.
  EXPECT_EQ(other, 41);
  EXPECT_EQ(kvx::WindowsRandom::Shared().Next(), 18467);
}
