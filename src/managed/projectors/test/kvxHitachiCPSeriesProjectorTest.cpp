#include "kvxHitachiCPSeriesProjector.h"
#include "kvxByteStrings.h"
#include "kvxFakeClock.h"
#include "kvxImageTestSupport.h"
#include "kvxScriptedDevicePeer.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <map>

using kvx::HitachiCPSeriesProjector;

namespace
{
// The drivers open their own connections: no port factory.
kvx::DeprecatedSerialPort *(*const NoPorts)(std::string) = nullptr;

using kvx::testing::Bytes;

// The projector: 13-byte packets; gets answered 1D, value + 96, 00; every
// other packet ACK. Increments and decrements move the item's value.
struct HitachiDevice
{
  std::vector<std::string> Packets;
  std::map<int, int> Values{{0x6000, 1 - 96}, {0x2003, 20}, {0x2004, 10},
                            {0x2005, 30},     {0x2012, 31}, {0x2006, 32}};
  int FailAt = -1; // the packet (counted from 0) left unanswered
  std::string GetReply;

  std::string operator()(std::string &pending)
  {
    std::string answer;
    while (pending.size() >= 13)
    {
      std::string const packet = pending.substr(0, 13);
      pending.erase(0, 13);
      Packets.push_back(packet);
      if (int(Packets.size()) - 1 == FailAt)
      {
        continue;
      }
      int const action = static_cast<unsigned char>(packet[7]);
      int const item =
          static_cast<unsigned char>(packet[9]) | static_cast<unsigned char>(packet[10]) << 8;
      if (action == 2)
      {
        answer += GetReply.empty() ? Bytes({0x1D, Values[item] + 96, 0x00}) : GetReply;
        continue;
      }
      if (action == 4 || action == 5)
      {
        Values[item] += action == 4 ? 1 : -1;
      }
      answer += Bytes({0x06});
    }
    return answer;
  }
  int Count(std::string const &bytes5to12) const
  {
    int n = 0;
    for (std::string const &p : Packets)
    {
      n += p.substr(5) == bytes5to12;
    }
    return n;
  }
};

std::string const ContrastUp = Bytes({0x9B, 0xD3, 0x04, 0x00, 0x04, 0x20, 0x00, 0x00});
std::string const ContrastGet = Bytes({0xFD, 0xD3, 0x02, 0x00, 0x04, 0x20, 0x00, 0x00});

class HitachiCPTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_Clock->SetSleepHook([this](int64_t) { m_Device.Pump(); });
  }
  void TearDown() override { m_Clock->SetSleepHook({}); }
  kvx::SmartPointer<HitachiCPSeriesProjector> Ready()
  {
    auto hitachi = kvx::MakeNew<HitachiCPSeriesProjector>();
    EXPECT_EQ(hitachi->InitializeProjector(m_Address, NoPorts), 0);
    m_State.Packets.clear();
    return hitachi;
  }

  kvx::testing::LogCapture m_Log;
  std::shared_ptr<kvx::FakeClock> m_Clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope m_Scope{m_Clock};
  HitachiDevice m_State;
  kvx::testing::LoopbackDevicePeer m_Device{std::ref(m_State)};
  kvx::testing::ScratchInstallation m_Install{
      "HitachiCPPortNumber = " + std::to_string(m_Device.GetPort()) + "\n"};
  char m_Address[16] = "127.0.0.1";
};
} // namespace

TEST_F(HitachiCPTest, InitializationSwitchesTheLampOnAndReadsEveryValue)
{
  m_State.Values[0x6000] = 0 - 96;
  auto hitachi = kvx::MakeNew<HitachiCPSeriesProjector>();
  int64_t const before = m_Clock->GetTime();
  ASSERT_EQ(hitachi->InitializeProjector(m_Address, NoPorts), 0);
  EXPECT_GE(m_Clock->GetTime() - before, 30000);
  ASSERT_EQ(m_State.Packets.size(), 7u);
  EXPECT_EQ(m_State.Packets[1],
            Bytes({0xBE, 0xEF, 0x03, 0x06, 0x00, 0xBA, 0xD2, 0x01, 0x00, 0x00, 0x60, 0x01, 0x00}));
  int value = 0;
  ASSERT_EQ(hitachi->GetPerColorContrast(1, value), 0);
  EXPECT_EQ(value, 31);
  EXPECT_EQ(m_State.Packets.size(), 7u);
  EXPECT_EQ(m_Device.GetConnectionCount(), 1);
}

TEST_F(HitachiCPTest, ContrastIsSteppedFromTheCache)
{
  auto hitachi = Ready();
  ASSERT_EQ(hitachi->SetOverallContrast(13), 0);
  EXPECT_EQ(m_State.Packets.size(), 3u);
  EXPECT_EQ(m_State.Count(ContrastUp), 3);
  ASSERT_EQ(hitachi->SetOverallContrast(13), 0);
  EXPECT_EQ(m_State.Packets.size(), 3u);
  ASSERT_EQ(hitachi->SetPerColorContrast(0, 27), 0);
  EXPECT_EQ(m_State.Values[0x2005], 27);
  EXPECT_EQ(m_State.Packets.size(), 6u);
  EXPECT_EQ(hitachi->SetPerColorContrast(3, 5), 1);
  EXPECT_EQ(m_State.Packets.size(), 6u);
}

TEST_F(HitachiCPTest, AFailedStepMakesTheNextRunReadAgain)
{
  auto hitachi = Ready();
  m_State.FailAt = 1; // the second increment
  ASSERT_EQ(hitachi->SetOverallContrast(13), 0);
  EXPECT_TRUE(m_Log.Contains("failed setting overall contrast, retrying"));
  EXPECT_EQ(m_State.Count(ContrastGet), 1);
  EXPECT_EQ(m_State.Values[0x2004], 13);
  int value = 0;
  ASSERT_EQ(hitachi->GetOverallContrast(value), 0);
  EXPECT_EQ(value, 13);
}

TEST_F(HitachiCPTest, GetRepliesCarryTheValueInTheirSecondByte)
{
  for (auto [reply, expected] : {std::pair{0x60, 0}, {0xA0, 64}})
  {
    auto hitachi = kvx::MakeNew<HitachiCPSeriesProjector>();
    m_State.GetReply = Bytes({0x1D, reply, 0x00});
    ASSERT_EQ(hitachi->InitializeProjector(m_Address, NoPorts), 0);
    int value = -1;
    ASSERT_EQ(hitachi->GetOverallBrightness(value), 0);
    EXPECT_EQ(value, expected);
  }
  // A get reply without its value byte.
  m_State.GetReply = Bytes({0x1D});
  auto hitachi = kvx::MakeNew<HitachiCPSeriesProjector>();
  EXPECT_EQ(hitachi->InitializeProjector(m_Address, NoPorts), 137);
  int value = 7;
  EXPECT_EQ(hitachi->GetPerColorContrast(2, value), 137);
  EXPECT_EQ(value, 7);
}

TEST_F(HitachiCPTest, DefaultsSetBrightnessGammaAndColourTemperatureThenClose)
{
  auto hitachi = Ready();
  ASSERT_EQ(hitachi->SetDefaults(), 0);
  EXPECT_EQ(m_State.Values[0x2003], 25);
  ASSERT_EQ(m_State.Packets.size(), 10u);
  EXPECT_EQ(m_State.Packets[5].substr(5), Bytes({0x07, 0xFD, 0x01, 0x00, 0xA1, 0x30, 0x10, 0x00}));
  EXPECT_EQ(m_State.Packets[9].substr(5), Bytes({0x4F, 0xF5, 0x01, 0x00, 0xB3, 0x30, 0x03, 0x00}));
  // The socket was closed: the next command connects again.
  int on = 0;
  ASSERT_EQ(hitachi->IsLightBulbOn(on), 0);
  EXPECT_EQ(on, 1);
  EXPECT_EQ(m_Device.GetConnectionCount(), 2);

  m_State.FailAt = int(m_State.Packets.size()) + 1;
  EXPECT_NE(hitachi->SetCustomGammaAndColorTemp(), 0);
  EXPECT_TRUE(m_Log.Contains("Failed to set Custom Color Temp mode to User"));
}

TEST(HitachiCPSeriesProjector, WhatTheModelLacks)
{
  auto hitachi = kvx::MakeNew<HitachiCPSeriesProjector>();
  wchar_t name[64];
  hitachi->GetName(name);
  EXPECT_STREQ(name, L"Hitachi CP Series Projector");
  EXPECT_FALSE(hitachi->CanUseCommunicationClasses());
  EXPECT_EQ(hitachi->ShutterProjector(), 50);
  EXPECT_EQ(hitachi->SelectVideoInput(1), 50);
  int minimum = -1;
  int maximum = -1;
  ASSERT_EQ(hitachi->GetOverallBrightnessRange(minimum, maximum), 0);
  EXPECT_EQ(maximum, 64);
}
