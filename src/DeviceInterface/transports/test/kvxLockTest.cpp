#include "kvxLock.h"
#include "kvxFakeClock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(kvxLock, SerialisesHoldersAndSleepsThroughTheClock)
{
  auto clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope scope(clock);
  long word = 0;

  kvx::kvxLock(&word, 20);
  EXPECT_EQ(word & 1, 1);
  EXPECT_EQ(clock->GetSleepCount(), 0);

  // A second taker waits, sleeping 20 ms at a time, until the holder stores 0.
  int slept = 0;
  clock->SetSleepHook(
      [&](int64_t ms)
      {
        EXPECT_EQ(ms, 20);
        if (++slept == 3)
        {
          kvx::kvxUnlock(&word);
        }
      });
  std::thread taker([&] { kvx::kvxLock(&word, 20); });
  taker.join();
  EXPECT_EQ(slept, 3);
  EXPECT_EQ(word & 1, 1);
  kvx::kvxUnlock(&word);
  EXPECT_EQ(word, 0);
  clock->SetSleepHook(nullptr);
}

TEST(kvxLock, CountsStayExactUnderContention)
{
  long word = 0;
  int counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
  {
    threads.emplace_back(
        [&]
        {
          for (int i = 0; i < 1000; ++i)
          {
            kvx::kvxLock(&word, 0);
            ++counter;
            kvx::kvxUnlock(&word);
          }
        });
  }
  for (std::thread &t : threads)
  {
    t.join();
  }
  EXPECT_EQ(counter, 4000);
}
