#include "kvxProjectionDesignF20Projector.h"
#include "kvxFakeClock.h"
#include "kvxImageTestSupport.h"
#include "kvxScriptedDevicePeer.h"
#include "kvxSmartPointer.h"
#include "kvxTCPSocket2.h"
#include "kvxTestSupport.h"
#include "kvxTransportTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using kvx::ProjectionDesignF20Projector;

namespace
{
kvx::CommunicationBase *TCPFactory(std::string)
{
  return kvx::TCPSocket2::New();
}
kvx::CommunicationBase *SerialFactory(std::string)
{
  return kvx::testing::ScriptedTransport::New();
}

// The projector: every command up to CR is answered "%001 XXXX 000055\r\n"
// unless the table says otherwise.
struct F20Device
{
  std::vector<std::string> Commands;
  std::map<std::string, std::string> Answers{{":POST ?\r", "%001 POST 000003\r\n"}};

  std::string operator()(std::string &pending)
  {
    std::string answer;
    for (std::string::size_type end; (end = pending.find('\r')) != std::string::npos;)
    {
      std::string const command = pending.substr(0, end + 1);
      pending.erase(0, end + 1);
      Commands.push_back(command);
      auto const found = Answers.find(command);
      answer +=
          found != Answers.end() ? found->second : "%001 " + command.substr(1, 4) + " 000055\r\n";
    }
    return answer;
  }
};

class F20Test : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_Clock->SetSleepHook([this](int64_t) { m_Device.Pump(); });
  }
  void TearDown() override { m_Clock->SetSleepHook({}); }
  kvx::SmartPointer<ProjectionDesignF20Projector> Ready()
  {
    auto f20 = kvx::MakeNew<ProjectionDesignF20Projector>();
    EXPECT_EQ(f20->InitializeProjector(m_Address, TCPFactory), 0);
    m_State.Commands.clear();
    return f20;
  }
  int Sleeps(int64_t ms) const
  {
    auto const sleeps = m_Clock->GetSleeps();
    return int(std::count(sleeps.begin(), sleeps.end(), ms));
  }

  kvx::testing::LogCapture m_Log;
  std::shared_ptr<kvx::FakeClock> m_Clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope m_Scope{m_Clock};
  F20Device m_State;
  kvx::testing::LoopbackDevicePeer m_Device{std::ref(m_State)};
  kvx::testing::ScratchInstallation m_Install{
      "ProjectionDesignF20PortNumber = " + std::to_string(m_Device.GetPort()) + "\n"};
  char m_Address[16] = "127.0.0.1";
};

using Commands = std::vector<std::string>;
} // namespace

TEST_F(F20Test, CommandsAndAnswers)
{
  auto f20 = Ready();
  ASSERT_EQ(f20->SetOverallContrast(55), 0);
  ASSERT_EQ(f20->SetPerColorContrast(2, 120), 0);
  ASSERT_EQ(f20->SetOverallBrightness(40), 0);
  int value = 0;
  ASSERT_EQ(f20->GetPerColorContrast(1, value), 0);
  EXPECT_EQ(value, 55);
  EXPECT_EQ(m_State.Commands,
            (Commands{":CNTR A55\r", ":CBLU A120\r", ":BRIG A40\r", ":CGRE ?\r"}));
  // Every success closes the connection: one connection a command.
  EXPECT_EQ(m_Device.GetConnectionCount(), 5);

  m_State.Answers[":CNTR ?\r"] = "%001 CNT\r\n";
  value = 9;
  EXPECT_EQ(f20->GetOverallContrast(value), 137);
  EXPECT_EQ(value, 9);
  m_State.Answers[":POST ?\r"] = "%001 POST 00\r\n";
  int on = 5;
  EXPECT_EQ(f20->IsLightBulbOn(on), 137);
  m_State.Answers[":POST ?\r"] = "%001 POST 000001\r\n";
  ASSERT_EQ(f20->IsLightBulbOn(on), 0);
  EXPECT_EQ(on, 0);
  EXPECT_EQ(f20->GetPerColorContrast(3, value), 1);
  EXPECT_EQ(f20->SetPerColorContrast(-1, 100), 1);
}

TEST_F(F20Test, RefusedAndIncompleteAnswersGive137)
{
  auto f20 = Ready();
  m_State.Answers[":CNTR A55\r"] = "%001 CNTR !00000\r\n";
  EXPECT_EQ(f20->SetOverallContrast(55), 137);
  EXPECT_EQ(m_State.Commands.size(), 5u);
  EXPECT_EQ(Sleeps(500), 5);

  m_State.Answers[":CNTR A55\r"] = "%001 CNTR 000055\r";
  EXPECT_EQ(f20->SetOverallContrast(55), 137);
  EXPECT_EQ(Sleeps(50), 5);
}

TEST_F(F20Test, ASecondInitializationKeepsTheTransport)
{
  m_State.Answers[":POST ?\r"] = "%001 POST 000000\r\n";
  auto f20 = kvx::MakeNew<ProjectionDesignF20Projector>();
  ASSERT_EQ(f20->InitializeProjector(m_Address, TCPFactory), 0);
  EXPECT_EQ(m_State.Commands, (Commands{":POST ?\r", ":POWR A1\r"}));
  kvx::CommunicationBase *const first = f20->GetCommunication();
  ASSERT_EQ(f20->InitializeProjector(m_Address, TCPFactory), 0);
  EXPECT_EQ(f20->GetCommunication(), first);

  m_State.Commands.clear();
  ASSERT_EQ(f20->SetDefaults(), 0);
  EXPECT_EQ(m_State.Commands, (Commands{":PRST A1\r", ":GAFI A1\r", ":CMNA A1\r", ":BCPR A0\r"}));
  m_State.Answers[":CMNA A1\r"] = "%001 CMNA !\r\n";
  EXPECT_EQ(f20->SetDefaults(), 137);
  EXPECT_TRUE(m_Log.Contains("Failed to disable color management."));
}

TEST_F(F20Test, OnlyTCPTransportsAreTaken)
{
  auto f20 = kvx::MakeNew<ProjectionDesignF20Projector>();
  EXPECT_EQ(f20->InitializeProjector(m_Address, SerialFactory), 143);
  auto fresh = kvx::MakeNew<ProjectionDesignF20Projector>();
  EXPECT_EQ(fresh->LightBulbOn(), 139);
  EXPECT_EQ(fresh->ShutterProjector(), 50);
  int minimum = 0;
  int maximum = 0;
  ASSERT_EQ(fresh->GetPerColorContrastRange(0, minimum, maximum), 0);
  EXPECT_EQ(minimum, 50);
  EXPECT_EQ(maximum, 150);
  wchar_t name[64];
  fresh->GetName(name);
  EXPECT_STREQ(name, L"Projection Design F20 Projector");
}
