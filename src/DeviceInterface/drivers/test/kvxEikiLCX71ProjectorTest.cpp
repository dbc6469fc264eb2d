#include "kvxEikiLCX71Projector.h"
#include "kvxDriverTestSupport.h"
#include "kvxFakeClock.h"
#include "kvxSanyoReplyRoutines.h"
#include "kvxSimulatedSerialDevice.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using kvx::EikiLCX71Projector;
using kvx::testing::SimulatedSerialDevice;
using kvx::testing::TakeLine;

TEST(SanyoReplyRoutines, ChecksAndQueries)
{
  EXPECT_EQ(kvx::sanyo::CheckError("000\r"), 0);
  EXPECT_EQ(kvx::sanyo::CheckError("101"), 0);
  EXPECT_EQ(kvx::sanyo::CheckError("001\r"), 1);
  EXPECT_EQ(kvx::sanyo::CheckError(""), 1);

  struct Case
  {
    char const *Reply;
    int Result;
    int Value; // -1: left as it was
  } const cases[] = {
      {"000 045\r", 0, 45}, {"001 045\r", 1, -1}, {"000 045", 1, -1}, {"000 045 \r", 1, -1},
      {"000  45\r", 0, 45}, {"000 xyz\r", 1, -1}, {"", 1, -1},
  };
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.Reply);
    char reply[16] = {};
    std::strcpy(reply, c.Reply);
    int value = -1;
    EXPECT_EQ(kvx::sanyo::InterpretQueryResponse(reply, value), c.Result);
    EXPECT_EQ(value, c.Value);
  }
  int value = 3;
  EXPECT_EQ(kvx::sanyo::InterpretQueryResponse(nullptr, value), 1);

  char command[32];
  ASSERT_EQ(kvx::sanyo::ExtendArguments("CF CONT ", command, 32), 0);
  EXPECT_STREQ(command, "CF CONT 032\r");
  ASSERT_EQ(kvx::sanyo::ExtendArguments("CF CONT ", command, 999), 0);
  EXPECT_STREQ(command, "CF CONT 999\r");
  EXPECT_EQ(kvx::sanyo::ExtendArguments("CF CONT ", command, 1000), 1);
  EXPECT_EQ(kvx::sanyo::ExtendArguments("CF CONT ", command, -1), 1);
  EXPECT_EQ(kvx::sanyo::ExtendArguments("CF CONT ", nullptr, 5), 1);
}

namespace
{
class EikiLCX71Test : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_Device.IsValid());
    m_Device.SetHandler(
        [this](std::string &pending)
        {
          std::string answer;
          for (std::string line = TakeLine(pending); !line.empty(); line = TakeLine(pending))
          {
            auto const found = m_Replies.find(line);
            answer += found != m_Replies.end() ? found->second : "000\r";
          }
          return answer;
        });
    m_Device.Attach(*m_Clock);
  }
  void Initialize()
  {
    ASSERT_EQ(m_Eiki->InitializeProjector(m_Device.PortName(), kvx::testing::LocalPortFactory), 0);
    m_Device.ClearReceived();
  }

  std::shared_ptr<kvx::FakeClock> m_Clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope m_Scope{m_Clock};
  kvx::testing::LogCapture m_Log;
  SimulatedSerialDevice m_Device;
  std::map<std::string, std::string> m_Replies{{"CR LAMPSTS\r", "000 1I\r"}};
  kvx::SmartPointer<EikiLCX71Projector> m_Eiki = kvx::MakeNew<EikiLCX71Projector>();
};
} // namespace

TEST_F(EikiLCX71Test, InitializeClearsPendingInputAndSwitchesTheLampOn)
{
  ASSERT_TRUE(m_Device.Send("stale"));
  m_Replies["CR LAMPSTS\r"] = "000 1O\r";
  ASSERT_EQ(m_Eiki->InitializeProjector(m_Device.PortName(), kvx::testing::LocalPortFactory), 0);
  EXPECT_EQ(m_Device.Received(), "CR LAMPSTS\rCF POWER ON\r");
  EXPECT_EQ(m_Eiki->GetSerialPort()->GetCommunication() != nullptr, true);
}

TEST_F(EikiLCX71Test, LevelsAreSetAndReadBack)
{
  Initialize();
  ASSERT_EQ(m_Eiki->SetPerColorContrast(2, 7), 0);
  ASSERT_EQ(m_Eiki->SetOverallBrightness(63), 0);
  ASSERT_EQ(m_Eiki->SetOverallContrast(32), 0);
  EXPECT_EQ(m_Device.Received(), "CF WBAL-B 007\rCF BRIGHT 063\rCF CONT 032\r");

  m_Device.ClearReceived();
  m_Replies["CR WBAL-G\r"] = "000 045\r";
  int level = 0;
  ASSERT_EQ(m_Eiki->GetPerColorContrast(1, level), 0);
  EXPECT_EQ(level, 45);
  m_Replies["CR CONT\r"] = "001 045\r";
  level = 9;
  EXPECT_EQ(m_Eiki->GetOverallContrast(level), 1);
  EXPECT_EQ(level, 9);
  EXPECT_EQ(m_Device.Received(), "CR WBAL-G\rCR CONT\r");

  // Bad channels and levels send nothing.
  m_Device.ClearReceived();
  EXPECT_EQ(m_Eiki->GetPerColorContrast(3, level), 1);
  EXPECT_EQ(m_Eiki->SetPerColorContrast(-1, 5), 1);
  EXPECT_EQ(m_Eiki->SetOverallContrast(-1), 1);
  EXPECT_EQ(m_Eiki->SetOverallContrast(1000), 1);
  EXPECT_EQ(m_Device.Received(), "");

  m_Replies["CF CONT 010\r"] = "101\r";
  EXPECT_EQ(m_Eiki->SetOverallContrast(10), 0);
  m_Replies["CF CONT 011\r"] = "201\r";
  EXPECT_EQ(m_Eiki->SetOverallContrast(11), 1);
}

TEST_F(EikiLCX71Test, LampStates)
{
  Initialize();
  struct Case
  {
    char const *Reply;
    int Result;
    int On;
  } const cases[] = {
      {"000 1I\r", 0, 1}, {"000 1O\r", 0, 0}, {"001 1I\r", 1, 1}, {"000 2I\r", 1, -1}, {"", 1, -1},
  };
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.Reply);
    m_Replies["CR LAMPSTS\r"] = c.Reply;
    int on = 7;
    EXPECT_EQ(m_Eiki->IsLightBulbOn(on), c.Result);
    EXPECT_EQ(on, c.On < 0 ? 7 : c.On);
  }
}

TEST_F(EikiLCX71Test, DefaultsSetBrightnessAndTurnPictureControlOff)
{
  Initialize();
  ASSERT_EQ(m_Eiki->SetDefaults(), 0);
  EXPECT_EQ(m_Device.Received(), "CF BRIGHT 020\rCF APCTRL OFF\r");
  m_Replies["CF APCTRL OFF\r"] = "999\r";
  EXPECT_EQ(m_Eiki->SetDefaults(), 1);
  EXPECT_TRUE(m_Log.Contains("ERROR:.\\kvxSanyoSerialProjector"));
  EXPECT_TRUE(m_Log.Contains("Failed to turn Automatic Picture Control off."));
}

TEST(EikiLCX71Projector, WithoutAPort)
{
  auto eiki = kvx::MakeNew<EikiLCX71Projector>();
  wchar_t name[64];
  eiki->GetName(name);
  EXPECT_STREQ(name, L"SanyoXF60 Projector");
  EXPECT_EQ(eiki->ShutterProjector(), 0);
  EXPECT_EQ(eiki->UnShutterProjector(), 0);
  EXPECT_EQ(eiki->SelectVideoInput(1), 50);
  int level = 0;
  EXPECT_EQ(eiki->GetOverallBrightness(level), 1);
  EXPECT_EQ(eiki->LightBulbOn(), 1);
  EXPECT_EQ(eiki->SetDefaults(), 1);
  int minimum = -1;
  int maximum = -1;
  ASSERT_EQ(eiki->GetPerColorContrastRange(2, minimum, maximum), 0);
  EXPECT_EQ(maximum, 63);
}
