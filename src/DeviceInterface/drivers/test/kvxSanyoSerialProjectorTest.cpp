#include "kvxDriverTestSupport.h"
#include "kvxFakeClock.h"
#include "kvxSanyoEF60Projector.h"
#include "kvxSanyoXP46Projector.h"
#include "kvxSimulatedSerialDevice.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <map>

using kvx::SanyoEF60Projector;
using kvx::SanyoSerialProjector;
using kvx::SanyoXP46Projector;
using kvx::testing::SimulatedSerialDevice;

namespace
{
// Both Sanyo models on one pseudo-terminal projector; a line without a
// scripted reply is accepted with "000\r".
class SanyoSerialTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_Device.IsValid());
    m_Device.SetHandler(
        kvx::testing::ScriptedLines(m_Replies, [](std::string const &) { return "000\r"; }));
    m_Device.Attach(*m_Clock);
  }
  template <class T> kvx::SmartPointer<T> Ready()
  {
    auto driver = kvx::MakeNew<T>();
    EXPECT_EQ(driver->InitializeProjector(m_Device.PortName(), kvx::testing::LocalPortFactory), 0);
    m_Device.ClearReceived();
    return driver;
  }

  std::shared_ptr<kvx::FakeClock> m_Clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope m_Scope{m_Clock};
  kvx::testing::LogCapture m_Log;
  SimulatedSerialDevice m_Device;
  std::map<std::string, std::string> m_Replies{{"CR LAMPSTS\r", "000 1I\r"}, {"CR0\r", "00\r"}};
};

// The level commands both models share.
void CheckLevels(SanyoSerialProjector &sanyo, SimulatedSerialDevice &device,
                 std::map<std::string, std::string> &replies)
{
  ASSERT_EQ(sanyo.SetOverallContrast(5), 0);
  ASSERT_EQ(sanyo.SetPerColorContrast(1, 63), 0);
  ASSERT_EQ(sanyo.SetOverallBrightness(20), 0);
  EXPECT_EQ(device.Received(), "CF CONT 005\rCF WBAL-G 063\rCF BRIGHT 020\r");

  struct Case
  {
    char const *Reply;
    int Result;
    int Value; // -1: left as it was
  } const cases[] = {{"000 045\r", 0, 45}, {"001 045\r", 1, -1}, {"000 045 ", 1, -1}, {"", 1, -1}};
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.Reply);
    replies["CR WBAL-B\r"] = c.Reply;
    int value = -1;
    EXPECT_EQ(sanyo.GetPerColorContrast(2, value), c.Result);
    EXPECT_EQ(value, c.Value);
  }
  replies["CF CONT 010\r"] = "101\r";
  EXPECT_EQ(sanyo.SetOverallContrast(10), 0);
  replies["CF CONT 011\r"] = "201\r";
  EXPECT_EQ(sanyo.SetOverallContrast(11), 1);

  device.ClearReceived();
  int value = 0;
  EXPECT_EQ(sanyo.GetPerColorContrast(3, value), 1);
  EXPECT_EQ(sanyo.SetPerColorContrast(-1, 5), 1);
  EXPECT_EQ(sanyo.SetOverallBrightness(1000), 1);
  EXPECT_EQ(device.Received(), "");
}
} // namespace

TEST_F(SanyoSerialTest, EF60LevelsLampAndShutter)
{
  auto ef60 = Ready<SanyoEF60Projector>();
  CheckLevels(*ef60, m_Device, m_Replies);

  struct Case
  {
    char const *Reply;
    int Result;
    int On; // -1: left as it was
  } const cases[] = {{"000 1I\r", 0, 1}, {"000  I\r", 0, 1},  {"000 0OO\r", 0, 0},
                     {"001 1I\r", 1, 1}, {"000 1O\r", 1, -1}, {"", 1, -1}};
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.Reply);
    m_Replies["CR LAMPSTS\r"] = c.Reply;
    int on = 7;
    EXPECT_EQ(ef60->IsLightBulbOn(on), c.Result);
    EXPECT_EQ(on, c.On < 0 ? 7 : c.On);
  }

  m_Device.ClearReceived();
  int64_t const before = m_Clock->GetTime();
  ASSERT_EQ(ef60->ShutterProjector(), 0);
  EXPECT_GE(m_Clock->GetTime() - before, 5000);
  ASSERT_EQ(ef60->UnShutterProjector(), 0);
  EXPECT_GE(m_Clock->GetTime() - before, 20000);
  ASSERT_EQ(ef60->SetDefaults(), 0);
  EXPECT_EQ(m_Device.Received(), "CF SHUTLVL ON\rCF SHUTLVL NORMAL\r");
}

TEST_F(SanyoSerialTest, EF60SwitchesAnOffLampOnAtInitialization)
{
  m_Replies["CR LAMPSTS\r"] = "000 0OO\r";
  auto ef60 = kvx::MakeNew<SanyoEF60Projector>();
  ASSERT_EQ(ef60->InitializeProjector(m_Device.PortName(), kvx::testing::LocalPortFactory), 0);
  EXPECT_EQ(m_Device.Received(), "CR LAMPSTS\rCF POWER ON\r");
  EXPECT_EQ(kvx::testing::LastPortType(), "SerialPort");
}

TEST_F(SanyoSerialTest, XP46LevelsLampAndDefaults)
{
  ASSERT_TRUE(m_Device.Send("stale"));
  m_Replies["CR0\r"] = "80\r";
  m_Replies["C00\r"] = "\x06\r";
  auto xp46 = kvx::MakeNew<SanyoXP46Projector>();
  ASSERT_EQ(xp46->InitializeProjector(m_Device.PortName(), kvx::testing::LocalPortFactory), 0);
  EXPECT_EQ(m_Device.Received(), "CR0\rC00\r");
  m_Device.ClearReceived();
  CheckLevels(*xp46, m_Device, m_Replies);

  struct Case
  {
    char const *Reply;
    int Result;
    int On;
  } const cases[] = {
      {"00\r", 0, 1}, {"40\r", 0, 0}, {"20\r\n", 0, 0}, {"01\r", 1, -1}, {"", 1, -1}};
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.Reply);
    m_Replies["CR0\r"] = c.Reply;
    int on = 7;
    EXPECT_EQ(xp46->IsLightBulbOn(on), c.Result);
    EXPECT_EQ(on, c.On < 0 ? 7 : c.On);
  }
  m_Replies["C01\r"] = "000\r";
  EXPECT_EQ(xp46->LightBulbOff(), 1);

  m_Device.ClearReceived();
  EXPECT_EQ(xp46->ShutterProjector(), 0);
  EXPECT_EQ(xp46->UnShutterProjector(), 0);
  ASSERT_EQ(xp46->SetDefaults(), 0);
  EXPECT_EQ(m_Device.Received(), "CF BRIGHT 020\rCF APCTRL OFF\r");
  m_Replies["CF APCTRL OFF\r"] = "999\r";
  EXPECT_EQ(xp46->SetDefaults(), 1);
  EXPECT_TRUE(m_Log.Contains("Failed to turn Automatic Picture Control off."));
}

TEST(SanyoSerialProjector, WithoutAPort)
{
  kvx::testing::LogCapture log;
  auto ef60 = kvx::MakeNew<SanyoEF60Projector>();
  auto xp46 = kvx::MakeNew<SanyoXP46Projector>();
  for (SanyoSerialProjector *sanyo : {static_cast<SanyoSerialProjector *>(ef60.Get()),
                                      static_cast<SanyoSerialProjector *>(xp46.Get())})
  {
    wchar_t name[64];
    sanyo->GetName(name);
    EXPECT_STREQ(name, L"SanyoXF60 Projector");
    EXPECT_EQ(sanyo->SelectVideoInput(1), 50);
    int level = 0;
    EXPECT_EQ(sanyo->GetPerColorBrightness(0, level), 50);
    EXPECT_EQ(sanyo->GetOverallContrast(level), 1);
    EXPECT_EQ(sanyo->LightBulbOn(), 1);
    int minimum = -1;
    int maximum = -1;
    ASSERT_EQ(sanyo->GetOverallBrightnessRange(minimum, maximum), 0);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 63);
  }
  EXPECT_EQ(ef60->GetClassName(), std::string("SanyoEF60Projector"));
  EXPECT_EQ(xp46->GetClassName(), std::string("SanyoXP46Projector"));
  EXPECT_EQ(ef60->SetDefaults(), 0);
  EXPECT_EQ(xp46->SetDefaults(), 1);
  EXPECT_EQ(ef60->ShutterProjector(), 1);

  char missing[] = "/nonexistent/tty";
  EXPECT_EQ(xp46->InitializeProjector(missing, kvx::testing::LocalPortFactory), 1);
  EXPECT_TRUE(log.Contains("Unable to open port /nonexistent/tty"));
  EXPECT_EQ(ef60->InitializeProjector(missing, kvx::testing::NoPortFactory), 1);
}
