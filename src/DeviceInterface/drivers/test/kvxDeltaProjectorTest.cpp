#include "kvxDeltaProjector.h"
#include "kvxDriverTestSupport.h"
#include "kvxFakeClock.h"
#include "kvxSerialPortCommunication.h"
#include "kvxSimulatedSerialDevice.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

using kvx::DeltaProjector;
using kvx::testing::SimulatedSerialDevice;
using kvx::testing::TakeLine;

namespace
{
// The keys as a list: "~rM\r~rD\r" gives "M D".
std::string Keys(std::string sent)
{
  std::string out;
  for (std::string line = TakeLine(sent); !line.empty(); line = TakeLine(sent))
  {
    if (!out.empty())
    {
      out += ' ';
    }
    out += line.size() == 4 && line[0] == '~' && line[1] == 'r' ? line.substr(2, 1)
                                                                : line.substr(0, line.size() - 1);
  }
  return out;
}

std::string Repeat(char const *key, int times)
{
  std::string out;
  for (int i = 0; i < times; ++i)
  {
    out += (out.empty() ? "" : " ") + std::string(key);
  }
  return out;
}

class DeltaProjectorTest : public ::testing::Test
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
            if (line == "~qP\r")
            {
              answer += m_LampReply;
            }
          }
          return answer;
        });
    m_Device.Attach(*m_Clock);
  }
  void Initialize()
  {
    ASSERT_EQ(m_Delta->InitializeProjector(m_Device.PortName(), kvx::testing::LocalPortFactory), 0);
    m_Device.ClearReceived();
  }

  std::shared_ptr<kvx::FakeClock> m_Clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope m_Scope{m_Clock};
  kvx::testing::LogCapture m_Log;
  SimulatedSerialDevice m_Device;
  std::string m_LampReply = "ON\r";
  kvx::SmartPointer<DeltaProjector> m_Delta = kvx::MakeNew<DeltaProjector>();
};
} // namespace

TEST_F(DeltaProjectorTest, InitializeOpensAndSwitchesAnOffLampOn)
{
  m_LampReply = "OFF\r";
  ASSERT_EQ(m_Delta->InitializeProjector(m_Device.PortName(), kvx::testing::LocalPortFactory), 0);
  EXPECT_EQ(kvx::testing::LastPortType(), "SerialPort");
  EXPECT_EQ(m_Delta->GetAddress(), m_Device.SlavePath());
  EXPECT_EQ(m_Device.Received(), "~qP\r~PN\r");
  EXPECT_EQ(m_Delta->GetSerialPort()->GetCommunication()->GetBaud(), 9600);

  auto lit = kvx::MakeNew<DeltaProjector>();
  m_LampReply = "ON\r";
  m_Device.ClearReceived();
  ASSERT_EQ(lit->InitializeProjector(m_Device.PortName(), kvx::testing::LocalPortFactory), 0);
  EXPECT_EQ(m_Device.Received(), "~qP\r");

  auto none = kvx::MakeNew<DeltaProjector>();
  EXPECT_EQ(none->InitializeProjector(m_Device.PortName(), kvx::testing::NoPortFactory), 1);
  char missing[] = "/dev/kvx-no-such-serial-port";
  EXPECT_EQ(none->InitializeProjector(missing, kvx::testing::LocalPortFactory), 1);
}

TEST_F(DeltaProjectorTest, LampReplies)
{
  Initialize();
  struct Case
  {
    std::string Reply;
    int Result;
    int On; // -1: left as it was
  } const cases[] = {
      {"ON\r", 0, 1},    {"xON\r", 0, 1},  {"OFF\r", 0, 0}, {"ON", 0, 1},
      {"xOFF\r", 1, -1}, {"ONX\r", 1, -1}, {"", 1, -1},     {std::string(101, 'A'), 1, -1},
  };
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.Reply.substr(0, 8));
    m_LampReply = c.Reply;
    int on = 7;
    EXPECT_EQ(m_Delta->IsLightBulbOn(on), c.Result);
    EXPECT_EQ(on, c.On < 0 ? 7 : c.On);
  }
}

TEST_F(DeltaProjectorTest, OverallLevelsWalkTheMenu)
{
  Initialize();
  ASSERT_EQ(m_Delta->SetOverallContrast(3), 0);
  EXPECT_EQ(Keys(m_Device.Received()), "M D D D R R R U U M M");
  int value = 0;
  ASSERT_EQ(m_Delta->GetOverallContrast(value), 0);
  EXPECT_EQ(value, 3);

  // The recorded value again: the navigation keys only.
  m_Device.ClearReceived();
  ASSERT_EQ(m_Delta->SetOverallContrast(3), 0);
  EXPECT_EQ(Keys(m_Device.Received()), "M D D D U U M M");

  m_Device.ClearReceived();
  ASSERT_EQ(m_Delta->SetOverallContrast(1), 0);
  EXPECT_EQ(Keys(m_Device.Received()), "M D D D L L U U M M");

  m_Device.ClearReceived();
  ASSERT_EQ(m_Delta->SetOverallBrightness(2), 0);
  EXPECT_EQ(Keys(m_Device.Received()), "M D D D D R R U U U M M");
  ASSERT_EQ(m_Delta->GetOverallBrightness(value), 0);
  EXPECT_EQ(value, 2);
}

TEST_F(DeltaProjectorTest, ColourChannelsWalkTheUserColourMenu)
{
  Initialize();
  ASSERT_EQ(m_Delta->SetPerColorContrast(1, 2), 0);
  EXPECT_EQ(Keys(m_Device.Received()), "M R R D D D R R U U M L L M");
  int value = 0;
  ASSERT_EQ(m_Delta->GetPerColorContrast(1, value), 0);
  EXPECT_EQ(value, 2);

  m_Device.ClearReceived();
  for (int channel : {3, -1})
  {
    EXPECT_EQ(m_Delta->SetPerColorContrast(channel, 10), 1);
    EXPECT_EQ(m_Delta->GetPerColorContrast(channel, value), 1);
  }
  EXPECT_EQ(m_Device.Received(), "");
}

TEST_F(DeltaProjectorTest, DefaultsResetTheMenuAndTheRecord)
{
  Initialize();
  ASSERT_EQ(m_Delta->SetDefaults(), 0);
  std::string const expected =
      "~PN ~sT3 " // lamp, user colour
      "M R R D " +
      Repeat("D", 5) +
      " R U U M L L M ~sT3 " // reset colour
      "M " +
      Repeat("D", 7) + " R " + Repeat("U", 6) + " M M " + // reset contrast, brightness
      "M R R D D U M L L M M R R D D D U U M L L M M R R D D D D U U U M L L M " +
      "M D D D U U M M"; // every value already set
  EXPECT_EQ(Keys(m_Device.Received()), expected);
  int value = 0;
  for (int c = 0; c < 3; ++c)
  {
    ASSERT_EQ(m_Delta->GetPerColorContrast(c, value), 0);
    EXPECT_EQ(value, 50);
  }
  ASSERT_EQ(m_Delta->GetOverallBrightness(value), 0);
  EXPECT_EQ(value, 24);
  ASSERT_EQ(m_Delta->GetOverallContrast(value), 0);
  EXPECT_EQ(value, 50);
}

TEST(DeltaProjector, WithoutAPort)
{
  auto delta = kvx::MakeNew<DeltaProjector>();
  EXPECT_STREQ(delta->GetClassName(), "DeltaProjector");
  wchar_t name[64];
  delta->GetName(name);
  EXPECT_STREQ(name, L"Delta Projector");
  int minimum = -1;
  int maximum = -1;
  ASSERT_EQ(delta->GetOverallBrightnessRange(minimum, maximum), 0);
  EXPECT_EQ(maximum, 57);
  ASSERT_EQ(delta->GetOverallContrastRange(minimum, maximum), 0);
  EXPECT_EQ(maximum, 100);
  int value = 0;
  EXPECT_EQ(delta->GetOverallContrast(value), 1);
  EXPECT_EQ(delta->SetOverallBrightness(3), 1);
  EXPECT_EQ(delta->ShutterProjector(), 1);
  EXPECT_EQ(delta->LightBulbOn(), 1);
  EXPECT_EQ(delta->SetDefaults(), 1);
  EXPECT_EQ(delta->SelectVideoInput(1), 50);
  EXPECT_EQ(delta->GetPerColorBrightness(0, value), 50);
}
