#include "kvxHitachiCPA100Projector.h"

#include "kvxErrorHelper.h"
#include "kvxFakeClock.h"
#include "kvxImageTestSupport.h"
#include "kvxLocalSerialPort.h"
#include "kvxScriptedDevicePeer.h"
#include "kvxSmartPointer.h"
#include "kvxTCPSocket2.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
kvx::CommunicationBase *Factory(std::string type)
{
  if (type == "TCPPort")
  {
    return kvx::TCPSocket2::New();
  }
  return type == "SerialPort" ? kvx::LocalSerialPort::New() : nullptr;
}

// The projector: items hold raw values (a level plus 96, a gamma point plus
// 128); gets answer 1D, the value and 00, steps move the value and answer 06.
struct HitachiDevice
{
  struct Packet
  {
    int Action;
    int Item;
  };
  std::vector<Packet> Packets;
  std::map<int, int> Raw = {{0x6000, 1},       {0x2003, 96 + 20}, {0x2004, 96 + 20},
                            {0x30B1, 96 + 27}, {0x30B2, 96 + 27}, {0x30B3, 96 + 27}};
  // Replaces the reply of the packet with this index ("" for no reply).
  std::function<bool(int index, std::string &reply)> Replace;

  std::string operator()(std::string &pending)
  {
    std::string answer;
    while (pending.size() >= 13)
    {
      std::string const p = pending.substr(0, 13);
      pending.erase(0, 13);
      int const action = static_cast<unsigned char>(p[7]);
      int const item = static_cast<unsigned char>(p[9]) | static_cast<unsigned char>(p[10]) << 8;
      int const index = int(Packets.size());
      Packets.push_back({action, item});
      int &raw = Raw[item];
      std::string reply = "\x06";
      if (action == 2)
      {
        reply = std::string("\x1d") + char(raw) + '\0';
      }
      else if (action == 4)
      {
        ++raw;
      }
      else if (action == 5)
      {
        --raw;
      }
      else if (action == 1 && item == 0x6000)
      {
        raw = static_cast<unsigned char>(p[11]);
      }
      if (Replace)
      {
        Replace(index, reply);
      }
      answer += reply;
    }
    return answer;
  }
  int Count(int action, int item) const
  {
    int n = 0;
    for (Packet const &p : Packets)
    {
      n += p.Action == action && p.Item == item;
    }
    return n;
  }
};

class HitachiTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_Clock->SetSleepHook([this](int64_t) { m_Device.Pump(); });
  }
  void TearDown() override { m_Clock->SetSleepHook({}); }

  kvx::SmartPointer<kvx::HitachiCPA100Projector> Ready()
  {
    auto hitachi = kvx::MakeNew<kvx::HitachiCPA100Projector>();
    hitachi->SetSerialPortType("TCPPort");
    char address[] = "127.0.0.1";
    EXPECT_EQ(hitachi->InitializeProjector(address, Factory), 0);
    m_State.Packets.clear();
    return hitachi;
  }

  kvx::testing::LogCapture m_Log;
  std::shared_ptr<kvx::FakeClock> m_Clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope m_Scope{m_Clock};
  HitachiDevice m_State;
  kvx::testing::LoopbackDevicePeer m_Device{std::ref(m_State)};
  kvx::testing::ScratchInstallation m_Install{
      "HitachiCPA100PortNumber = " + std::to_string(m_Device.GetPort()) + "\n"};
};

TEST_F(HitachiTest, InitializationLearnsEveryValueAndGetsThenSendNothing)
{
  auto hitachi = Ready();
  EXPECT_EQ(hitachi->GetStoredOverallBrightness(), 20);
  EXPECT_EQ(hitachi->GetStoredPerColorContrast(2), 27);
  int v = -1;
  ASSERT_EQ(hitachi->GetOverallContrast(v), 0);
  EXPECT_EQ(v, 20);
  ASSERT_EQ(hitachi->SetOverallContrast(20), 0);
  EXPECT_EQ(hitachi->GetPerColorContrast(3, v), 1);
  EXPECT_EQ(hitachi->SetPerColorContrast(-1, 5), 1);
  EXPECT_TRUE(m_State.Packets.empty());
}

TEST_F(HitachiTest, StepsReachTheTargetOneExchangeEach)
{
  auto hitachi = Ready();
  ASSERT_EQ(hitachi->SetOverallBrightness(17), 0);
  EXPECT_EQ(m_State.Count(5, 0x2003), 3);
  ASSERT_EQ(hitachi->SetPerColorContrast(kvx::ProjectorConnection::ColorGreen, 30), 0);
  EXPECT_EQ(m_State.Count(4, 0x30B2), 3);
  EXPECT_EQ(m_State.Raw[0x30B2], 96 + 30);
  EXPECT_EQ(m_State.Packets.size(), 6u);
}

TEST_F(HitachiTest, AFailedStepLeavesTheValueUnknownAndTheNextRunAsks)
{
  auto hitachi = Ready();
  // The second increase gets no answer (though the projector took it).
  m_State.Replace = [](int index, std::string &reply)
  {
    if (index == 1)
    {
      reply.clear();
    }
    return true;
  };
  ASSERT_EQ(hitachi->SetOverallContrast(23), 0);
  ASSERT_GE(m_State.Packets.size(), 4u);
  EXPECT_EQ(m_State.Count(4, 0x2004), 3);  // every step of the run was sent
  EXPECT_EQ(m_State.Packets[3].Action, 2); // the retry starts with a get
  EXPECT_EQ(m_State.Packets.size(), 4u);
  EXPECT_EQ(hitachi->GetStoredOverallContrast(), 23);
  EXPECT_TRUE(m_Log.Contains("failed setting overall contrast, retrying"));
}

TEST_F(HitachiTest, GammaPointsCountInEightBits)
{
  for (int raw : {0x80, 0x00})
  {
    m_State = HitachiDevice();
    for (int item = 0x3091; item <= 0x3097; ++item)
    {
      int const targets[] = {-9, -8, -7, -6, -5, 0, 2};
      m_State.Raw[item] = 128 + targets[item - 0x3091];
    }
    m_State.Raw[0x3090] = raw;
    auto hitachi = Ready();
    ASSERT_EQ(hitachi->SetDefaults(), 0);
    if (raw == 0x80)
    {
      EXPECT_EQ(m_State.Count(5, 0x3090), 11);
      EXPECT_EQ(m_State.Count(4, 0x3090), 0);
    }
    else
    {
      EXPECT_EQ(m_State.Count(4, 0x3090), 117);
    }
    EXPECT_EQ(m_State.Count(1, 0x30A1), 1); // custom gamma
    EXPECT_EQ(m_State.Count(1, 0x30B0), 1); // user colour temperature
    EXPECT_EQ(m_State.Raw[0x2003], 96 + 27);
    EXPECT_EQ(m_State.Raw[0x2004], 96 + 27);
  }
}

TEST_F(HitachiTest, AShortReplyWaitsOnceMoreAndFails)
{
  m_State.Replace = [](int, std::string &reply)
  {
    reply = reply.substr(0, 2);
    return true;
  };
  // Its first exchange asks for the lamp state (three reply bytes).
  auto fresh = kvx::MakeNew<kvx::HitachiCPA100Projector>();
  fresh->SetSerialPortType("TCPPort");
  char address[] = "127.0.0.1";
  m_Log.Clear();
  int const r = fresh->InitializeProjector(address, Factory);
  EXPECT_EQ(r, 137); // plain: something did arrive
  EXPECT_EQ(m_Log.CountContaining("Not enough Bytes Received. Will wait somemore"), 1);
  EXPECT_EQ(m_State.Packets.size(), 1u);
}

TEST_F(HitachiTest, OnlyTCPTransportsAreTaken)
{
  auto hitachi = kvx::MakeNew<kvx::HitachiCPA100Projector>();
  char address[] = "127.0.0.1";
  EXPECT_EQ(hitachi->InitializeProjector(address, Factory), 143); // "SerialPort"
  EXPECT_EQ(m_Device.GetConnectionCount(), 0);
  wchar_t name[32];
  hitachi->GetName(name);
  EXPECT_EQ(std::wstring(name), L"Hitachi CP-A100 Projector");
  int v = 0;
  EXPECT_EQ(hitachi->GetColorTemp(0, v), 50);
  EXPECT_EQ(hitachi->GetPerColorBrightness(0, v), 50);
}
} // namespace
