#include "kvxEikiEIP3000NProjector.h"
#include "kvxDriverTestSupport.h"
#include "kvxFakeClock.h"
#include "kvxSimulatedSerialDevice.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using kvx::EikiEIP3000NProjector;
using kvx::testing::SimulatedSerialDevice;
using kvx::testing::TakeLine;

namespace
{
class EikiEIP3000NTest : public ::testing::Test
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
            answer += found != m_Replies.end() ? found->second : "OK\r";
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
  std::map<std::string, std::string> m_Replies{{"POWR????\r", " 001\r"}};
  kvx::SmartPointer<EikiEIP3000NProjector> m_Eiki = kvx::MakeNew<EikiEIP3000NProjector>();
};
} // namespace

TEST_F(EikiEIP3000NTest, InitializeSwitchesAnOffLampOnAndSelectsInputOne)
{
  m_Replies["POWR????\r"] = " 000\r";
  ASSERT_EQ(m_Eiki->InitializeProjector(m_Device.PortName(), kvx::testing::LocalPortFactory), 0);
  EXPECT_EQ(m_Device.Received(), "POWR????\rPOWR1\rIRGB1\r");
  // The lamp takes its 30 s.
  std::vector<int64_t> const sleeps = m_Clock->GetSleeps();
  EXPECT_NE(std::find(sleeps.begin(), sleeps.end(), 30000), sleeps.end());

  auto none = kvx::MakeNew<EikiEIP3000NProjector>();
  EXPECT_EQ(none->InitializeProjector(m_Device.PortName(), kvx::testing::NoPortFactory), 1);
}

TEST_F(EikiEIP3000NTest, LevelsAreSentOnTheProjectorScaleAndRemembered)
{
  Initialize();
  ASSERT_EQ(m_Eiki->SetOverallContrast(30), 0);
  EXPECT_EQ(m_Device.Received(), "RAPI+00\r");
  int level = 0;
  ASSERT_EQ(m_Eiki->GetOverallContrast(level), 0);
  EXPECT_EQ(level, 30);

  m_Device.ClearReceived();
  ASSERT_EQ(m_Eiki->SetOverallBrightness(5), 0);
  ASSERT_EQ(m_Eiki->SetPerColorContrast(0, 60), 0);
  ASSERT_EQ(m_Eiki->SetPerColorContrast(2, 18), 0);
  EXPECT_EQ(m_Device.Received(), "RABR-25\rRARD+30\rRABE-12\r");

  // Green has no control of its own.
  m_Device.ClearReceived();
  EXPECT_EQ(m_Eiki->SetPerColorContrast(1, 45), 0);
  ASSERT_EQ(m_Eiki->GetPerColorContrast(1, level), 0);
  EXPECT_EQ(level, 30);
  EXPECT_EQ(m_Eiki->SetPerColorContrast(3, 45), 1);
  EXPECT_EQ(m_Eiki->GetPerColorContrast(-1, level), 1);
  for (int input : {0, 5})
  {
    EXPECT_EQ(m_Eiki->SelectVideoInput(input), 1);
  }
  EXPECT_EQ(m_Device.Received(), "");
  ASSERT_EQ(m_Eiki->SelectVideoInput(4), 0);
  EXPECT_EQ(m_Device.Received(), "IVED2\r");

  // A refused level is still remembered.
  m_Replies["RABR+10\r"] = "ERR\r";
  EXPECT_EQ(m_Eiki->SetOverallBrightness(40), 1);
  ASSERT_EQ(m_Eiki->GetOverallBrightness(level), 0);
  EXPECT_EQ(level, 40);
}

TEST_F(EikiEIP3000NTest, RepliesAreChecked)
{
  Initialize();
  struct Case
  {
    char const *Reply;
    int Result;
    int On; // -1: left as it was
  } const cases[] = {
      {"OK\r", 0, 0}, // no fourth character
      {" xx1\r", 0, 1}, {" xx0\r", 0, 0}, {"ERR\r", 1, -1}, {"ERR", 1, -1},
      {"OK1\r", 1, -1}, {"X\r", 1, -1},   {"", 1, -1},
  };
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.Reply);
    m_Replies["POWR????\r"] = c.Reply;
    int on = 7;
    EXPECT_EQ(m_Eiki->IsLightBulbOn(on), c.Result);
    EXPECT_EQ(on, c.On < 0 ? 7 : c.On);
  }
}

TEST_F(EikiEIP3000NTest, GreenStepsMoveRedAndBlueTheOtherWay)
{
  Initialize();
  ASSERT_EQ(m_Eiki->SetDefaults(), 0);
  ASSERT_EQ(m_Eiki->SetPerColorContrast(0, 20), 0);
  ASSERT_EQ(m_Eiki->SetPerColorContrast(2, 40), 0);
  m_Device.ClearReceived();
  ASSERT_EQ(m_Eiki->IncreaseGain(1, 5), 0);
  EXPECT_EQ(m_Device.Received(), "RARD-15\rRABE+05\rRAPI+05\r");

  // Red at 3 cannot go down by 5: the line names channel 1, and blue and the
  // overall contrast stay.
  ASSERT_EQ(m_Eiki->SetPerColorContrast(0, 3), 0);
  m_Device.ClearReceived();
  m_Log.Clear();
  EXPECT_EQ(m_Eiki->IncreaseGain(1, 5), 1);
  EXPECT_TRUE(m_Log.Contains("Tried to decrease projector contrast on channel 1 to a value -2 "
                             "smaller than the minimum, 0"));
  EXPECT_EQ(m_Device.Received(), "");
  int level = 0;
  ASSERT_EQ(m_Eiki->GetPerColorContrast(2, level), 0);
  EXPECT_EQ(level, 35);
  ASSERT_EQ(m_Eiki->GetOverallContrast(level), 0);
  EXPECT_EQ(level, 35);

  EXPECT_EQ(m_Eiki->IncreaseGain(0, -1), 1);
  EXPECT_EQ(m_Eiki->IncreaseGain(3, 5), 0);
  EXPECT_EQ(m_Eiki->DecreaseGain(-1, 36), 1);
  EXPECT_TRUE(m_Log.Contains("Tried to decrease overall projector contrast  to a value -1 "
                             "smaller than the minimum, 0"));
  EXPECT_EQ(m_Device.Received(), "");
}

TEST_F(EikiEIP3000NTest, DefaultsStopAtTheFirstRefusal)
{
  Initialize();
  m_Replies["RAPI+00\r"] = "ERR\r";
  EXPECT_EQ(m_Eiki->SetDefaults(), 1);
  EXPECT_EQ(m_Device.Received(), "RAPS12\rRABR+00\rRAPI+00\r");
  EXPECT_TRUE(m_Log.Contains("Message:.\\kvxEikiEIP3000NProjector"));
  EXPECT_TRUE(m_Log.Contains("Failed to set overall contrast."));
}

TEST_F(EikiEIP3000NTest, CrestronPassthroughRepliesAreReadWithoutThePause)
{
  Initialize();
  m_Clock->SetSleepHook({});
  m_Device.Attach(*m_Clock);
  int64_t before = m_Clock->GetSleptMilliseconds();
  ASSERT_EQ(m_Eiki->ShutterProjector(), 0);
  // The send's 100 ms, one poll of 100 ms and the 400 ms pause.
  EXPECT_EQ(m_Clock->GetSleptMilliseconds() - before, 600);

  m_Eiki->SetSerialPortType("CrestronPassthroughSerialPort");
  before = m_Clock->GetSleptMilliseconds();
  ASSERT_EQ(m_Eiki->UnShutterProjector(), 0);
  EXPECT_EQ(m_Clock->GetSleptMilliseconds() - before, 200);
  EXPECT_EQ(m_Device.Received(), "IMBK1\rIMBK0\r");
}

TEST(EikiEIP3000NProjector, WithoutAPort)
{
  auto eiki = kvx::MakeNew<EikiEIP3000NProjector>();
  wchar_t name[64];
  eiki->GetName(name);
  EXPECT_STREQ(name, L"Eiki EIP3000N Projector");
  int level = -1;
  ASSERT_EQ(eiki->GetOverallContrast(level), 0);
  EXPECT_EQ(level, 30);
  int minimum = -1;
  int maximum = -1;
  ASSERT_EQ(eiki->GetPerColorContrastRange(1, minimum, maximum), 0);
  EXPECT_EQ(maximum, 60);
  EXPECT_EQ(eiki->SetOverallContrast(30), 1);
  EXPECT_EQ(eiki->LightBulbOff(), 1);
  EXPECT_EQ(eiki->SetDefaults(), 1);
  EXPECT_EQ(eiki->GetColorTemp(0, level), 50);

  kvx::testing::ScopedSettings settings("EikiRS232AccessCode = 4321\n");
  EXPECT_EQ(EikiEIP3000NProjector::MessageInitRS232(), "PJS14321\r");
}
