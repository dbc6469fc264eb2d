#include "kvxDeprecatedSerialPort.h"
#include "kvxFakeClock.h"
#include "kvxSerialPortCommunication.h"
#include "kvxSimulatedSerialDevice.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using kvx::DeprecatedSerialPort;
using kvx::testing::SimulatedSerialDevice;

namespace
{
class DeprecatedSerialPortTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_Device.IsValid());
    m_Device.Attach(*m_Clock);
    ASSERT_EQ(m_Port->Open(m_Device.PortName(), 9600, 1.0f, 8, "None", "None"), 1);
  }
  void TearDown() override { m_Port->Close(); }

  std::shared_ptr<kvx::FakeClock> m_Clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope m_Scope{m_Clock};
  SimulatedSerialDevice m_Device;
  kvx::SmartPointer<DeprecatedSerialPort> m_Port = kvx::MakeNew<DeprecatedSerialPort>();
};
} // namespace

TEST(DeprecatedSerialPort, WrapsALocalPortThatPollsEvery100ms)
{
  auto port = kvx::MakeNew<DeprecatedSerialPort>();
  EXPECT_STREQ(port->GetClassName(), "DeprecatedSerialPort");
  ASSERT_NE(port->GetCommunication(), nullptr);
  EXPECT_STREQ(port->GetCommunication()->GetClassName(), "LocalSerialPort");
  EXPECT_EQ(port->GetCommunication()->GetTimeOutStepInMilliSeconds(), 100);
  EXPECT_EQ(port->GetCommunication()->GetTimeOutInMilliSeconds(), 2000);
  EXPECT_EQ(port->IsOpened(), 0);
}

TEST_F(DeprecatedSerialPortTest, OpenAndCloseAnswerOneOnSuccess)
{
  EXPECT_EQ(m_Port->IsOpened(), 1);
  auto *line = m_Port->GetCommunication();
  EXPECT_EQ(line->GetBaud(), 9600);
  EXPECT_EQ(line->GetNumDataBits(), 8);
  EXPECT_EQ(line->GetParity(), "None");
  EXPECT_EQ(m_Port->GetDeviceNameForErrorMessages(), m_Device.SlavePath());
  EXPECT_EQ(m_Port->Close(), 1);
  EXPECT_EQ(m_Port->IsOpened(), 0);
  // Open may follow a close again.
  EXPECT_EQ(m_Port->Open(m_Device.PortName(), 19200, 1.0f, 8, "None", "None"), 1);

  auto missing = kvx::MakeNew<DeprecatedSerialPort>();
  kvx::testing::LogCapture quiet;
  char name[] = "/dev/kvx-no-such-serial-port";
  EXPECT_EQ(missing->Open(name, 9600, 1.0f, 8, "None", "None"), 0);
}

TEST_F(DeprecatedSerialPortTest, TimedSendSendsTheTextThenSleeps)
{
  EXPECT_EQ(m_Port->SendData(250, "AB"), 2);
  EXPECT_EQ(m_Device.Received(), "AB");
  EXPECT_EQ(m_Clock->GetSleeps(), (std::vector<int64_t>{250}));

  // Nothing to send is a failed send.
  EXPECT_EQ(m_Port->SendData(250, ""), 0);
  char const bytes[] = {'x', '\0', 'y'};
  EXPECT_EQ(m_Port->SendData(0, bytes, 3), 3);
  EXPECT_EQ(m_Port->SendData(bytes, 1), 1);
  EXPECT_EQ(m_Device.Received(), std::string("ABx\0yx", 6));
}

TEST_F(DeprecatedSerialPortTest, ReadDataCopiesAtMostTheCallersSize)
{
  ASSERT_TRUE(m_Device.Send("0123456789"));
  EXPECT_EQ(m_Port->ReadDataWaiting(), 10);
  char buffer[4] = {};
  EXPECT_EQ(m_Port->ReadData(buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "0123");
}

TEST_F(DeprecatedSerialPortTest, TimedOutReceiveLeavesNothingToRead)
{
  ASSERT_TRUE(m_Device.Send("OLD"));
  ASSERT_EQ(m_Port->ReadDataWaiting(), 3);
  kvx::testing::LogCapture quiet;
  int const sleepsBefore = m_Clock->GetSleepCount();
  EXPECT_EQ(m_Port->ReadDataWaiting(), 0);
  // 2000 ms in steps of 100 ms.
  std::vector<int64_t> const sleeps = m_Clock->GetSleeps();
  EXPECT_EQ(sleeps.size() - static_cast<size_t>(sleepsBefore), 20u);
  EXPECT_TRUE(std::all_of(sleeps.begin() + sleepsBefore, sleeps.end(),
                          [](int64_t ms) { return ms == 100; }));
  char buffer[10] = {};
  EXPECT_EQ(m_Port->ReadData(buffer, 10), 0);
}
