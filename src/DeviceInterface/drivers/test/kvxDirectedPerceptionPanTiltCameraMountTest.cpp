#include "kvxDirectedPerceptionPanTiltCameraMount.h"

#include "kvxFakeClock.h"
#include "kvxImageTestSupport.h"
#include "kvxLocalSerialPort.h"
#include "kvxScriptedDevicePeer.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <deque>

namespace
{
// The unit: each command text that the test scripted gets its reply; a
// command that was not scripted is answered with nothing.
struct PanTiltUnit
{
  std::deque<std::pair<std::string, std::string>> Script;
  std::string operator()(std::string &pending)
  {
    std::string answer;
    while (!Script.empty() &&
           pending.compare(0, Script.front().first.size(), Script.front().first) == 0)
    {
      pending.erase(0, Script.front().first.size());
      answer += Script.front().second;
      Script.pop_front();
    }
    return answer;
  }
};

std::string const Hello = "* Pan-Tilt Controller v2.10\r\n";
// 185.1428 seconds of arc a step (5.1428 hundredths of a degree) on both axes.
std::string const Parameters = "* 185.1428 * 185.1428 * -3090 3090 -907 604\r\n";

class PanTiltTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_Device.IsValid());
    m_Clock->SetSleepHook([this](int64_t) { m_Device.Pump(); });
    m_Port->SetPortName(m_Device.SlavePath());
    m_Port->SetBaud(9600);
    m_Port->SetNumDataBits(8);
    m_Port->SetStopBits(1.0f);
    m_Port->SetParity("None");
    m_Port->SetDeviceNameForErrorMessages("Pan Tilt Unit");
    m_Port->SetTimeOutInMilliSeconds(300);
  }
  void TearDown() override
  {
    m_Clock->SetSleepHook({});
    m_Port->Close();
  }
  void Expect(std::string const &command, std::string const &reply)
  {
    m_Unit.Script.emplace_back(command, reply);
  }
  kvx::SmartPointer<kvx::DirectedPerceptionPanTiltCameraMount> Ready()
  {
    auto mount = kvx::MakeNew<kvx::DirectedPerceptionPanTiltCameraMount>();
    Expect("ED FT LD S V ", Hello);
    Expect("PR TR PN PX TN TX ", Parameters);
    EXPECT_EQ(mount->Initialize(m_Port.Get()), 0);
    m_Device.ClearReceived();
    return mount;
  }

  kvx::testing::ScratchInstallation m_Install;
  kvx::testing::LogCapture m_Log;
  std::shared_ptr<kvx::FakeClock> m_Clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope m_Scope{m_Clock};
  PanTiltUnit m_Unit;
  kvx::testing::PtyDevicePeer m_Device{std::ref(m_Unit)};
  kvx::SmartPointer<kvx::LocalSerialPort> m_Port = kvx::MakeNew<kvx::LocalSerialPort>();
};

TEST_F(PanTiltTest, InitializesFromTheParameterReply)
{
  auto mount = Ready();
  EXPECT_FLOAT_EQ(mount->GetPanResolution(), float(185.1428 / 36.0));
  EXPECT_EQ(mount->GetPanMaximum(), int(3090 * float(185.1428 / 36.0)));
  EXPECT_EQ(mount->GetTiltMinimum(), int(-907 * float(185.1428 / 36.0)));
  EXPECT_TRUE(mount->GetWaitsForCompletion());
  EXPECT_TRUE(m_Log.Contains("Pan Tilt Controller: Pan-Tilt Controller v2.10"));

  // A second initialisation only takes the port.
  EXPECT_EQ(mount->Initialize(m_Port.Get()), 0);
  EXPECT_TRUE(m_Device.Received().empty());
}

TEST_F(PanTiltTest, AZeroParameterFailsButTheValuesAreKept)
{
  auto mount = kvx::MakeNew<kvx::DirectedPerceptionPanTiltCameraMount>();
  Expect("ED FT LD S V ", Hello);
  Expect("PR TR PN PX TN TX ", "* 185.1428 * 185.1428 * -3090 0 -907 604\r\n");
  EXPECT_EQ(mount->Initialize(m_Port.Get()), 192);
  EXPECT_FLOAT_EQ(mount->GetTiltResolution(), float(185.1428 / 36.0));
  EXPECT_EQ(mount->GetPanMinimum(), int(-3090 * float(185.1428 / 36.0)));
  EXPECT_EQ(mount->GetPanMaximum(), 0);
  // Not initialised: nothing is sent.
  m_Device.ClearReceived();
  kvx::PTZParms where;
  EXPECT_EQ(mount->PositionCamera(0, 0, 0), 192);
  EXPECT_EQ(mount->GetPosition(&where), 192);
  EXPECT_EQ(mount->Calibrate(), 192);
  EXPECT_EQ(mount->CheckAlive(), 192);
  EXPECT_TRUE(m_Device.Received().empty());

  auto silent = kvx::MakeNew<kvx::DirectedPerceptionPanTiltCameraMount>();
  Expect("ED FT LD S V ", "garbage\r\n");
  EXPECT_EQ(silent->Initialize(m_Port.Get()), 192);
}

TEST_F(PanTiltTest, TargetsAtTheLimitsAreSentAndBeyondThemRefused)
{
  auto mount = Ready();
  int const pan = mount->GetPanMaximum();
  int const steps = int(pan / mount->GetPanResolution());
  Expect("S PP" + std::to_string(steps) + " TP0 ", "*\r\n");
  Expect("A ", "*\r\n");
  EXPECT_EQ(mount->PositionCamera(pan, 0, 0), 0);
  m_Device.ClearReceived();
  EXPECT_EQ(mount->PositionCamera(pan + 1, 0, 0), 193);
  EXPECT_EQ(mount->PositionCamera(0, mount->GetTiltMinimum() - 1, 0), 194);
  EXPECT_TRUE(m_Device.Received().empty());
}

TEST_F(PanTiltTest, TheMoveWaitsForTheStarOfExecution)
{
  auto mount = Ready();
  Expect("S PP0 TP0 ", "*\r\n");
  Expect("A ", "moving\r\n");
  m_Device.SendLater("* done\r\n", 4);
  EXPECT_EQ(mount->PositionCamera(0, 0, 0), 0);

  Expect("S PP0 TP0 ", "?\r\n");
  EXPECT_EQ(mount->PositionCamera(0, 0, 0), 195);
}

TEST_F(PanTiltTest, PositionsAreReadAsCIntegerLiterals)
{
  auto mount = Ready();
  struct Case
  {
    std::string Pan, Tilt;
    int Result, PanValue, TiltValue;
  } const cases[] = {
      {"* 0\r\n", "* 0\r\n", 0, 0, 0},
      {"* 0x10\r\n", "* -010\r\n", 0, int(16 * mount->GetPanResolution()),
       int(-8 * mount->GetTiltResolution())},
      {"* 9999\r\n", "", 195, -1, -1},
      {"* none\r\n", "", 195, -1, -1},
  };
  for (Case const &c : cases)
  {
    Expect("PP ", c.Pan);
    if (!c.Tilt.empty())
    {
      Expect("TP ", c.Tilt);
    }
    kvx::PTZParms where;
    EXPECT_EQ(mount->GetPosition(&where), c.Result) << c.Pan;
    if (c.Result == 0)
    {
      EXPECT_EQ(where.Values[0], c.PanValue) << c.Pan;
      EXPECT_EQ(where.Values[1], c.TiltValue) << c.Tilt;
      EXPECT_EQ(where.Values[2], 0);
    }
  }
}

TEST_F(PanTiltTest, CheckAliveAndCalibrateNeedTheStar)
{
  auto mount = Ready();
  Expect("A ", "*\r\n");
  EXPECT_EQ(mount->CheckAlive(), 0);
  Expect("A ", "no\r\n");
  EXPECT_EQ(mount->CheckAlive(), 195);
  Expect("RE ", "ok\r\n");
  Expect("A ", "*\r\n");
  EXPECT_EQ(mount->Calibrate(), 0);
  // No answer at all to the execution wait.
  Expect("RE ", "ok\r\n");
  EXPECT_EQ(mount->Calibrate(), 183);
}
} // namespace
