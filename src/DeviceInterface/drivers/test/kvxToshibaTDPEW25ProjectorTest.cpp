#include "kvxToshibaTDPEW25Projector.h"
#include "kvxErrorHelper.h"
#include "kvxFakeClock.h"
#include "kvxLocalSerialPort.h"
#include "kvxSimulatedSerialDevice.h"
#include "kvxSmartPointer.h"
#include "kvxTCPSocket2.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <map>

using kvx::ToshibaTDPEW25Projector;
using kvx::testing::SimulatedSerialDevice;

namespace
{
kvx::CommunicationBase *SerialFactory(std::string)
{
  return kvx::LocalSerialPort::New();
}
kvx::CommunicationBase *TCPFactory(std::string)
{
  return kvx::TCPSocket2::New();
}

// The projector: three-letter commands up to ETX; each mode holds a value
// the arrow keys step.
struct ToshibaDevice
{
  std::vector<std::string> Commands;
  std::map<std::string, int> Values{{"VCN", 16}, {"VBR", 10}, {"VLR", 5}, {"VLG", 6}, {"VLB", 7}};
  std::string Selected = "VCN";
  std::string LampAnswer = "\x06\x1B\x01";
  std::map<std::string, std::string> Replace;

  std::string operator()(std::string &pending)
  {
    std::string answer;
    std::string::size_type end;
    while ((end = pending.find('\x03')) != std::string::npos)
    {
      std::string command = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (!command.empty() && command[0] == '\x02')
      {
        command.erase(0, 1);
      }
      Commands.push_back(command);
      auto const replaced = Replace.find(command);
      if (replaced != Replace.end())
      {
        answer += replaced->second;
      }
      else if (Values.count(command))
      {
        Selected = command;
        answer += std::string("\x06\x0D") + char(Values[command]);
      }
      else if (command == "ARG" || command == "ALF")
      {
        Values[Selected] += command == "ARG" ? 1 : -1;
        answer += std::string("\x06\x0D") + char(Values[Selected]);
      }
      else if (command == "PON")
      {
        answer += LampAnswer;
      }
      else if (command == "PSD")
      {
        answer += std::string("\x06\x0D\x02", 3);
      }
      else if (command == "MV3")
      {
        answer += std::string("\x06\x0D\x03", 3);
      }
      else
      {
        answer += std::string("\x06\x0D\x00", 3);
      }
    }
    return answer;
  }
};

class ToshibaTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_Device.IsValid());
    m_Device.SetHandler(std::ref(m_State));
    m_Device.Attach(*m_Clock);
  }
  kvx::SmartPointer<ToshibaTDPEW25Projector> Ready()
  {
    auto toshiba = kvx::MakeNew<ToshibaTDPEW25Projector>();
    EXPECT_EQ(toshiba->InitializeProjector(m_Device.PortName(), SerialFactory), 0);
    m_State.Commands.clear();
    return toshiba;
  }

  std::shared_ptr<kvx::FakeClock> m_Clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope m_Scope{m_Clock};
  kvx::testing::LogCapture m_Log;
  ToshibaDevice m_State;
  SimulatedSerialDevice m_Device;
};

using Commands = std::vector<std::string>;
} // namespace

TEST_F(ToshibaTest, InitializationReadsEveryMode)
{
  auto toshiba = Ready();
  (void)toshiba;
  auto again = kvx::MakeNew<ToshibaTDPEW25Projector>();
  ASSERT_EQ(again->InitializeProjector(m_Device.PortName(), SerialFactory), 0);
  EXPECT_EQ(m_State.Commands, (Commands{"PON", "VCN", "VBR", "VLR", "VLG", "VLB", "DOF"}));
  int value = 0;
  m_State.Commands.clear();
  ASSERT_EQ(again->GetPerColorContrast(2, value), 0);
  EXPECT_EQ(value, 7);
  EXPECT_TRUE(m_State.Commands.empty());
}

TEST_F(ToshibaTest, ValuesAreSteppedToTheirTarget)
{
  auto toshiba = Ready();
  ASSERT_EQ(toshiba->SetOverallBrightness(13), 0);
  EXPECT_EQ(m_State.Commands, (Commands{"VBR", "ARG", "ARG", "ARG", "DOF"}));
  int value = 0;
  ASSERT_EQ(toshiba->GetOverallBrightness(value), 0);
  EXPECT_EQ(value, 13);

  m_State.Commands.clear();
  ASSERT_EQ(toshiba->SetPerColorContrast(0, 3), 0);
  EXPECT_EQ(m_State.Commands, (Commands{"VLR", "ALF", "ALF", "DOF"}));

  // The target is clamped into the cached range.
  m_State.Values["VCN"] = 30;
  m_State.Commands.clear();
  ASSERT_EQ(toshiba->SetOverallContrast(40), 0);
  EXPECT_EQ(m_State.Commands, (Commands{"VCN", "ARG", "ARG", "DOF"}));
  EXPECT_EQ(m_State.Values["VCN"], 32);

  // A selection answered 06 0D 17 caches 23.
  m_State.Replace["VLG"] = "\x06\x0D\x17";
  m_State.Replace["ARG"] = std::string("\x06\x0D\x17", 3);
  ASSERT_EQ(toshiba->SetPerColorContrast(1, 23), 0);
  ASSERT_EQ(toshiba->GetPerColorContrast(1, value), 0);
  EXPECT_EQ(value, 23);

  EXPECT_EQ(toshiba->SetPerColorContrast(3, 1), 1);
  EXPECT_EQ(toshiba->GetPerColorContrast(-1, value), 1);
}

TEST_F(ToshibaTest, AFreshRangeNeedsNoTraffic)
{
  auto toshiba = kvx::MakeNew<ToshibaTDPEW25Projector>();
  for (int channel = 0; channel < 3; ++channel)
  {
    int minimum = -1;
    int maximum = -1;
    ASSERT_EQ(toshiba->GetPerColorContrastRange(channel, minimum, maximum), 0);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 32);
  }
  int minimum = -1;
  int maximum = -1;
  ASSERT_EQ(toshiba->GetOverallBrightnessRange(minimum, maximum), 0);
  EXPECT_EQ(maximum, 32);
  EXPECT_EQ(m_Device.Received(), "");
  int value = 0;
  EXPECT_EQ(toshiba->GetOverallContrast(value), 139);
  EXPECT_EQ(toshiba->SetDefaults(), 139);
}

TEST_F(ToshibaTest, LampAndDefaults)
{
  auto toshiba = Ready();
  m_State.LampAnswer = "\x06\x0D";
  int64_t const before = m_Clock->GetTime();
  int on = 0;
  ASSERT_EQ(toshiba->IsLightBulbOn(on), 0);
  EXPECT_EQ(on, 1);
  EXPECT_GE(m_Clock->GetTime() - before, 25000);
  ASSERT_EQ(toshiba->LightBulbOff(), 0);
  ASSERT_EQ(toshiba->SetDefaults(), 0);
  EXPECT_EQ(m_State.Commands, (Commands{"PON", "PSD", "MV3", "DOF"}));

  m_State.Replace["PSD"] = std::string("\x06\x0D\x09", 3);
  EXPECT_EQ(toshiba->LightBulbOff(), 137);
  m_State.Replace["PON"] = "";
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(toshiba->LightBulbOn()), 144);
  EXPECT_EQ(toshiba->ShutterProjector(), 50);
  EXPECT_EQ(toshiba->SelectVideoInput(1), 50);
}

TEST_F(ToshibaTest, OnlySerialTransportsAreTaken)
{
  auto toshiba = kvx::MakeNew<ToshibaTDPEW25Projector>();
  char address[] = "127.0.0.1";
  EXPECT_EQ(toshiba->InitializeProjector(address, TCPFactory), 142);
  auto *tcp = dynamic_cast<kvx::TCPCommunication *>(toshiba->GetCommunication());
  ASSERT_NE(tcp, nullptr);
  EXPECT_EQ(tcp->GetPortNumber(), 23);
  wchar_t name[64];
  toshiba->GetName(name);
  EXPECT_STREQ(name, L"Toshiba TDP EW25 Projector");
  EXPECT_TRUE(toshiba->CanUseCommunicationClasses());
}
