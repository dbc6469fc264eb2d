#include "kvxLightspeedInfocusProjector.h"
#include "kvxByteStrings.h"
#include "kvxDriverTestSupport.h"
#include "kvxErrorHelper.h"
#include "kvxFakeClock.h"
#include "kvxImageTestSupport.h"
#include "kvxScriptedDevicePeer.h"
#include "kvxSmartPointer.h"
#include "kvxTCPSocket2.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

using kvx::LightspeedInfocusProjector;

namespace
{
using kvx::testing::Bytes;
int Code(int result)
{
  return kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(result);
}

std::string const Ack = Bytes({0xFE, 0x01, 0x00, 0x06, 0x07, 0xFF});

// The projector answers every frame with the acknowledgement and, for the
// status, a frame whose fifth byte (the reply's tenth) is the lamp state.
struct LightspeedDevice
{
  std::vector<std::string> Frames;
  int Lamp = 1;
  std::string Replace;

  std::string operator()(std::string &pending)
  {
    std::string answer;
    for (std::string::size_type end; (end = pending.find('\xFF')) != std::string::npos;)
    {
      std::string const frame = pending.substr(0, end + 1);
      pending.erase(0, end + 1);
      Frames.push_back(frame);
      if (!Replace.empty())
      {
        answer += Replace;
      }
      else if (frame[2] == 0x20)
      {
        answer += Ack + Bytes({0xFE, 0x01, 0x20, Lamp, 0x00, 0xFF});
      }
      else
      {
        answer += Ack;
      }
    }
    return answer;
  }
};

class LightspeedTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_Clock->SetSleepHook([this](int64_t) { m_Device.Pump(); });
  }
  void TearDown() override { m_Clock->SetSleepHook({}); }

  kvx::testing::LogCapture m_Log;
  std::shared_ptr<kvx::FakeClock> m_Clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope m_Scope{m_Clock};
  LightspeedDevice m_State;
  kvx::testing::LoopbackDevicePeer m_Device{std::ref(m_State)};
  kvx::testing::ScratchInstallation m_Install{
      "LightspeedPortNumber = " + std::to_string(m_Device.GetPort()) + "\n"};
  char m_Address[16] = "127.0.0.1";
};
} // namespace

TEST_F(LightspeedTest, TheTenthByteIsTheLamp)
{
  m_State.Lamp = 0;
  auto lamp = kvx::MakeNew<LightspeedInfocusProjector>();
  ASSERT_EQ(lamp->InitializeProjector(m_Address, kvx::testing::TCPPortFactory), 0);
  ASSERT_EQ(m_State.Frames.size(), 2u);
  EXPECT_EQ(m_State.Frames[0], Bytes({0xFE, 0x01, 0x20, 0x3E, 0x5F, 0xFF}));
  EXPECT_EQ(m_State.Frames[1], Bytes({0xFE, 0x01, 0x65, 0x66, 0xFF}));

  for (auto [state, expected] : {std::pair{0x01, 1}, {0x03, 1}, {0x00, 0}, {0x02, 0}})
  {
    m_State.Lamp = state;
    int on = -1;
    ASSERT_EQ(lamp->IsLightBulbOn(on), 0);
    EXPECT_EQ(on, expected) << state;
  }
  ASSERT_EQ(lamp->LightBulbOff(), 0);
  EXPECT_EQ(m_State.Frames.back(), Bytes({0xFE, 0x01, 0x66, 0x67, 0xFF}));

  // A reply without the tenth byte, and one without FE 01.
  m_State.Replace = Ack;
  int on = 7;
  EXPECT_EQ(Code(lamp->IsLightBulbOn(on)), 137);
  EXPECT_EQ(on, 7);
  m_State.Replace = Bytes({0x01, 0xFE, 0x00, 0x06});
  EXPECT_EQ(Code(lamp->LightBulbOn()), 137);
  EXPECT_TRUE(m_Log.Contains("Projector 127.0.0.1: response \\x01\\xfe\\x00\\x06 disagrees with "
                             "expected reponse \\xfe\\x01\\x00\\x06\\x07\\xff."));
}

TEST_F(LightspeedTest, OnlyTheLampIsOffered)
{
  auto lamp = kvx::MakeNew<LightspeedInfocusProjector>();
  EXPECT_EQ(Code(lamp->LightBulbOn()), 47);
  EXPECT_TRUE(m_Log.Contains("The connection to projector  has not been intialized."));
  EXPECT_EQ(lamp->SetDefaults(), 50);
  EXPECT_EQ(lamp->ShutterProjector(), 50);
  EXPECT_EQ(lamp->SelectVideoInput(3), 0);
  int value = 0;
  EXPECT_EQ(lamp->GetOverallContrast(value), 50);
  wchar_t name[64];
  lamp->GetName(name);
  EXPECT_STREQ(name, L"LightSpeed Projector");
  EXPECT_EQ(m_Device.GetConnectionCount(), 0);
}
