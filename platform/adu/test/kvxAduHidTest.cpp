#include "kvxFakeAdu.h"
#include "kvxFakeClock.h"
#include "kvxHidapiAdu.h"

#include <gtest/gtest.h>

TEST(FakeAdu, PlaysABoard)
{
  kvx::adu::FakeAdu fake;
  void *board = fake.OpenAduDevice(0);
  ASSERT_NE(board, nullptr);
  int written = -1;
  ASSERT_EQ(fake.WriteAduDevice(board, "rpk3", 4, &written, 0), 1);
  EXPECT_EQ(written, 4);
  fake.WriteLimit = 2;
  ASSERT_EQ(fake.WriteAduDevice(board, "sk1", 3, &written, 0), 1);
  EXPECT_EQ(written, 2);
  EXPECT_EQ(fake.Written, (std::vector<std::string>{"rpk3", "sk"}));

  fake.Answers.push_back("12345678");
  char buffer[8] = {};
  int read = -1;
  ASSERT_EQ(fake.ReadAduDevice(board, buffer, 7, &read, 0), 1);
  EXPECT_EQ(read, 7);
  EXPECT_STREQ(buffer, "1234567");
  EXPECT_EQ(fake.ReadAduDevice(board, buffer, 7, &read, 0), 0);
  EXPECT_EQ(read, 0);
  EXPECT_EQ(fake.CloseAduDevice(board), 1);
  EXPECT_EQ(fake.WriteAduDevice(board, "sk1", 3, nullptr, 0), 0);

  fake.Present = false;
  EXPECT_EQ(fake.OpenAduDevice(0), nullptr);
  EXPECT_EQ(fake.Opens, 2);
}

TEST(HidapiAdu, RefusesWhatCannotBeSent)
{
  auto clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope scope(clock);
  auto adu = kvx::adu::HidapiAdu::Create();
  // Without a handle nothing is written or read, and nothing waits.
  int written = 7;
  EXPECT_EQ(adu->WriteAduDevice(nullptr, "sk1", 3, &written, 0), 0);
  EXPECT_EQ(written, 0);
  char buffer[8] = {};
  EXPECT_EQ(adu->ReadAduDevice(nullptr, buffer, 7, nullptr, 0), 0);
  EXPECT_EQ(adu->CloseAduDevice(nullptr), 0);
  EXPECT_EQ(clock->GetSleepCount(), 0);
}
