#include "kvxDriverTestSupport.h"
#include "kvxErrorHelper.h"
#include "kvxFakeClock.h"
#include "kvxMitsubishiHD1000Projector.h"
#include "kvxMitsubishiXD460Projector.h"
#include "kvxSimulatedSerialDevice.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <map>

using kvx::MitsubishiHD1000Projector;
using kvx::MitsubishiXD460Projector;
using kvx::testing::SimulatedSerialDevice;

namespace
{
// A Mitsubishi projector: every line is echoed, followed by its scripted data.
class MitsubishiTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_Device.IsValid());
    // Without a scripted reply, the echo alone.
    m_Device.SetHandler(
        kvx::testing::ScriptedLines(m_Replies, [](std::string const &line) { return line; }));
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
  std::map<std::string, std::string> m_Replies{{"00vP\r", "00vP1\r"}};
};
} // namespace

TEST_F(MitsubishiTest, LevelsAreSentAsSignedOffsets)
{
  auto hd1000 = Ready<MitsubishiHD1000Projector>();
  ASSERT_EQ(hd1000->SetOverallContrast(30), 0);
  ASSERT_EQ(hd1000->SetOverallContrast(0), 0);
  ASSERT_EQ(hd1000->SetOverallBrightness(45), 0);
  ASSERT_EQ(hd1000->SetOverallContrast(35), 0);
  EXPECT_EQ(m_Device.Received(), "00PP+00\r00PP-30\r00QQ+15\r00PP+05\r");

  m_Replies["00PP\r"] = "00PP-05\r";
  int value = 0;
  ASSERT_EQ(hd1000->GetOverallContrast(value), 0);
  EXPECT_EQ(value, 25);
  m_Replies["00QQ\r"] = "00QQ\r";
  value = 7;
  EXPECT_EQ(hd1000->GetOverallBrightness(value), 1);
  EXPECT_EQ(value, 7);
  m_Replies["00PP\r"] = "00XX+01\r";
  EXPECT_EQ(hd1000->GetOverallContrast(value), 1);

  m_Replies["00P\r"] = "00P+01-02+03\r";
  ASSERT_EQ(hd1000->GetPerColorContrast(1, value), 0);
  EXPECT_EQ(value, 28);
  m_Device.ClearReceived();
  ASSERT_EQ(hd1000->SetPerColorContrast(2, 40), 0);
  EXPECT_EQ(m_Device.Received(), "00P\r00P+01-02+10\r");
  EXPECT_EQ(hd1000->SetPerColorContrast(3, 40), 1);

  int minimum = -1;
  int maximum = -1;
  ASSERT_EQ(hd1000->GetPerColorContrastRange(0, minimum, maximum), 0);
  EXPECT_EQ(minimum, 0);
  EXPECT_EQ(maximum, 60);
}

TEST_F(MitsubishiTest, AReplyWithoutCRIsDumped)
{
  auto xd460 = Ready<MitsubishiXD460Projector>();
  m_Replies["00PP\r"] = "00";
  int value = 0;
  int const result = xd460->GetOverallContrast(value);
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(result), 137);
  EXPECT_TRUE(m_Log.Contains("Projector on " + m_Device.SlavePath() +
                             " gave an unexpected response \\x30\\x30."));
  // Without the echo.
  m_Replies["00PP+00\r"] = "00QQ+00\r";
  EXPECT_EQ(xd460->SetOverallContrast(30), 1);
}

TEST_F(MitsubishiTest, InputsLampAndShutter)
{
  auto xd460 = Ready<MitsubishiXD460Projector>();
  EXPECT_EQ(xd460->SelectVideoInput(0), 1);
  EXPECT_EQ(xd460->SelectVideoInput(6), 1);
  EXPECT_EQ(m_Device.Received(), "");
  ASSERT_EQ(xd460->SelectVideoInput(3), 0);
  ASSERT_EQ(xd460->SelectVideoInput(5), 0);
  ASSERT_EQ(xd460->ShutterProjector(), 0);
  ASSERT_EQ(xd460->UnShutterProjector(), 0);
  EXPECT_EQ(m_Device.Received(), "00_d1\r00_v2\r00MUTE1\r00MUTE0\r");

  m_Replies["00vP\r"] = "00vP0\r";
  int on = 5;
  ASSERT_EQ(xd460->IsLightBulbOn(on), 0);
  EXPECT_EQ(on, 0);

  auto hd1000 = Ready<MitsubishiHD1000Projector>();
  m_Device.ClearReceived();
  EXPECT_EQ(hd1000->ShutterProjector(), 0);
  EXPECT_EQ(m_Device.Received(), "");
}

TEST_F(MitsubishiTest, InitializationSwitchesAnOffLampOn)
{
  m_Replies["00vP\r"] = "00vP0\r";
  auto hd1000 = kvx::MakeNew<MitsubishiHD1000Projector>();
  int64_t const before = m_Clock->GetTime();
  ASSERT_EQ(hd1000->InitializeProjector(m_Device.PortName(), kvx::testing::LocalPortFactory), 0);
  EXPECT_EQ(m_Device.Received(), "00vP\r00!\r");
  EXPECT_GE(m_Clock->GetTime() - before, 20000);
}

TEST_F(MitsubishiTest, DefaultsOfEachModel)
{
  auto hd1000 = Ready<MitsubishiHD1000Projector>();
  // The brightness offsets' reply is not checked on the HD1000.
  m_Replies["00Q+00+00+00\r"] = "??\r";
  ASSERT_EQ(hd1000->SetDefaults(), 0);
  EXPECT_EQ(m_Device.Received(), "00A4\r00GS2\r00WEH00\r00Q+00+00+00\r00VOS10\r");

  auto xd460 = Ready<MitsubishiXD460Projector>();
  EXPECT_EQ(xd460->SetDefaults(), 1);
  EXPECT_EQ(m_Device.Received(), "00A4\r00CE5\r00CEU1+2+00\r00Q+00+00+00\r");
  m_Replies.erase("00Q+00+00+00\r");
  EXPECT_EQ(xd460->SetDefaults(), 0);
  m_Replies["00CE5\r"] = "no\r";
  m_Device.ClearReceived();
  EXPECT_EQ(xd460->SetDefaults(), 1);
  EXPECT_EQ(m_Device.Received(), "00A4\r00CE5\r");
}

TEST(MitsubishiProjector, WithoutAPort)
{
  auto hd1000 = kvx::MakeNew<MitsubishiHD1000Projector>();
  auto xd460 = kvx::MakeNew<MitsubishiXD460Projector>();
  wchar_t name[64];
  hd1000->GetName(name);
  EXPECT_STREQ(name, L"Mitsubishi HD1000 Projector");
  xd460->GetName(name);
  EXPECT_STREQ(name, L"Mitsubishi XD460 Projector");
  EXPECT_EQ(hd1000->ShutterProjector(), 1);
  EXPECT_EQ(xd460->ShutterProjector(), 1);
  EXPECT_EQ(hd1000->SetDefaults(), 1);
  EXPECT_EQ(xd460->LightBulbOn(), 1);
  int value = 0;
  EXPECT_EQ(xd460->GetColorTemp(0, value), 50);
  EXPECT_EQ(hd1000->GetPerColorBrightness(0, value), 50);
  EXPECT_EQ(std::string(xd460->GetClassName()), "MitsubishiXD460Projector");
}
