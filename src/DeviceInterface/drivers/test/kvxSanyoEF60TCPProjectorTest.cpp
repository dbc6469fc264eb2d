#include "kvxSanyoEF60TCPProjector.h"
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

#include <map>

namespace
{
using kvx::testing::Bytes;

int Code(int result)
{
  return kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(result);
}

// An answer with 00 01 at bytes 8 and 9 and `data` from byte 10.
std::string Confirmed(std::string const &data = "")
{
  return Bytes({0xFE, 0x01, 0x00, 0x06, 0x07, 0xFF, 0xFE, 0x00, 0x00, 0x01}) + data +
         Bytes({0x00, 0xFF});
}

// The driver with its framed commands in reach.
class EF60 : public kvx::SanyoEF60TCPProjector
{
public:
  kvxNewMacro(EF60);
  using SanyoEF60TCPProjector::CLOSetIntensity;
  using SanyoEF60TCPProjector::ContrastSetIntensity;
  using SanyoEF60TCPProjector::DynaColorWhiteBalanceWrite;
  using SanyoEF60TCPProjector::EOPOn;
  using SanyoEF60TCPProjector::InputWhiteBalanceRead;
  using SanyoEF60TCPProjector::InputWhiteBalanceWrite;
};

// The projector: a login, ASCII lines ending in CR (answered from a table,
// "000\r" otherwise) and frames up to FF (answered from a table by their
// command bytes, confirmed otherwise).
struct EF60Device
{
  std::vector<std::string> Frames;
  std::vector<std::string> Logins;
  std::map<std::string, std::string> Lines{{"CR LAMPSTS\r", "000 1I\r"}};
  std::map<std::string, std::string> Answers;
  std::string Hello = "\r\nHello\r\n";

  std::string operator()(std::string &pending)
  {
    std::string reply;
    while (!pending.empty())
    {
      char const end = static_cast<unsigned char>(pending[0]) == 0xFE ? '\xFF' : '\r';
      std::string::size_type const at = pending.find(end);
      if (at == std::string::npos)
      {
        break;
      }
      std::string item = pending.substr(0, at + 1);
      pending.erase(0, at + 1);
      if (end == '\xFF')
      {
        Frames.push_back(item);
        std::string answer = Confirmed();
        for (auto const &[command, a] : Answers)
        {
          if (item.compare(2, command.size(), command) == 0)
          {
            answer = a;
          }
        }
        reply += answer;
      }
      else if (!pending.empty() && pending[0] == '\n')
      {
        pending.erase(0, 1);
        Logins.push_back(item + "\n");
        reply += Hello;
      }
      else
      {
        auto const found = Lines.find(item);
        reply += found != Lines.end() ? found->second : "000\r";
      }
    }
    return reply;
  }
};

class SanyoEF60TCPTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_Device.SetGreeting("\r\nPASSWORD: ");
    m_Clock->SetSleepHook([this](int64_t) { m_Device.Pump(); });
  }
  void TearDown() override { m_Clock->SetSleepHook({}); }

  kvx::SmartPointer<EF60> Ready()
  {
    auto ef60 = kvx::MakeNew<EF60>();
    EXPECT_EQ(ef60->InitializeProjector(m_Address, kvx::testing::TCPPortFactory), 0);
    m_State.Frames.clear();
    m_Device.ClearReceived();
    return ef60;
  }

  kvx::testing::LogCapture m_Log;
  std::shared_ptr<kvx::FakeClock> m_Clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope m_Scope{m_Clock};
  EF60Device m_State;
  kvx::testing::LoopbackDevicePeer m_Device{std::ref(m_State)};
  kvx::testing::ScratchInstallation m_Install{
      "BarcoTCPPortNumber = " + std::to_string(m_Device.GetPort()) +
      "\nSanyoEF60TCP_Password = secret\n"};
  char m_Address[16] = "127.0.0.1";
};
} // namespace

TEST_F(SanyoEF60TCPTest, LogsInAndSwitchesAnOffLampOn)
{
  m_State.Lines["CR LAMPSTS\r"] = "000 0OO\r";
  m_State.Lines["CF POWER ON\r"] = "000\r";
  auto ef60 = kvx::MakeNew<EF60>();
  // The lamp stays off: the second look says so.
  EXPECT_EQ(ef60->InitializeProjector(m_Address, kvx::testing::TCPPortFactory), 201);
  EXPECT_EQ(m_Device.Received(), "secret\r\nCR LAMPSTS\rCF POWER ON\rCR LAMPSTS\r");
  EXPECT_EQ(ef60->GetTCPPortNumber(), m_Device.GetPort());
  EXPECT_EQ(ef60->GetCommunication()->GetTimeOutInMilliSeconds(), 60000);
  // The password is masked in the settings report and logged nowhere else.
  EXPECT_FALSE(m_Log.Contains("secret"));

  m_State.Lines["CR LAMPSTS\r"] = "000 1I\r";
  ASSERT_EQ(ef60->InitializeProjector(m_Address, kvx::testing::TCPPortFactory), 0);
  wchar_t name[64];
  ef60->GetName(name);
  EXPECT_STREQ(name, L"Sanyo EF60 TCP Projector");
  EXPECT_EQ(std::string(ef60->GetClassName()), "SanyoEF60TCPProjector");
  EXPECT_TRUE(ef60->CanUseCommunicationClasses());
}

TEST_F(SanyoEF60TCPTest, TheLoginNeedsTheExactGreetingAndHello)
{
  m_Device.SetGreeting("\r\nPASSWORD: x");
  auto ef60 = kvx::MakeNew<EF60>();
  EXPECT_EQ(ef60->InitializeProjector(m_Address, kvx::testing::TCPPortFactory), -1);
  EXPECT_EQ(m_Device.Received(), "");

  m_Device.SetGreeting("\r\nPASSWORD: ");
  m_State.Hello = "\r\nGo away\r\n";
  EXPECT_EQ(ef60->InitializeProjector(m_Address, kvx::testing::TCPPortFactory), -1);

  // An empty password is only CR LF.
  kvx::testing::ScratchInstallation empty{
      "BarcoTCPPortNumber = " + std::to_string(m_Device.GetPort()) + "\n"};
  m_State.Hello = "\r\nHello\r\n";
  m_State.Logins.clear();
  EXPECT_EQ(ef60->InitializeProjector(m_Address, kvx::testing::TCPPortFactory), 0);
  ASSERT_EQ(m_State.Logins.size(), 1u);
  EXPECT_EQ(m_State.Logins[0], "\r\n");
}

TEST_F(SanyoEF60TCPTest, FramedCommandsAreEscapedAndConfirmed)
{
  auto ef60 = Ready();
  ASSERT_EQ(ef60->EOPOn(), 0);
  ASSERT_EQ(ef60->InputWhiteBalanceWrite(0, 254), 0);
  ASSERT_EQ(m_State.Frames.size(), 2u);
  EXPECT_EQ(m_State.Frames[0], Bytes({0xFE, 0x00, 0x00, 0x01, 0x01, 0x02, 0xFF}));
  EXPECT_EQ(m_State.Frames[1], Bytes({0xFE, 0x00, 0x20, 0x87, 0x80, 0x7E, 0xA5, 0xFF}));

  m_Device.ClearReceived();
  EXPECT_EQ(ef60->ContrastSetIntensity(127), 149);
  EXPECT_EQ(ef60->InputWhiteBalanceWrite(3, 1), 149);
  EXPECT_EQ(ef60->CLOSetIntensity(101), 149);
  EXPECT_EQ(m_Device.Received(), "");

  ASSERT_EQ(ef60->CLOSetIntensity(0), 0);
  ASSERT_EQ(ef60->CLOSetIntensity(100), 0);
  ASSERT_EQ(m_State.Frames.size(), 6u);
  EXPECT_EQ(m_State.Frames[2].substr(2, 5), Bytes({0xFD, 0x13, 0x0F, 0x00, 0x64}));
  EXPECT_EQ(m_State.Frames[3].substr(2, 3), Bytes({0xFD, 0x13, 0x11}));
  EXPECT_EQ(m_State.Frames[4].substr(2, 5), Bytes({0xFD, 0x13, 0x0F, 0x13, 0x88}));

  m_State.Answers[Bytes({0x21, 0x87})] = Confirmed(Bytes({0x80, 0x7E}));
  int value = 0;
  ASSERT_EQ(ef60->InputWhiteBalanceRead(0, value), 0);
  EXPECT_EQ(value, 254);
  // Not confirmed, and confirmed without the value.
  m_State.Answers[Bytes({0x21, 0x87})] = Bytes({0xFE, 0x01, 0x00, 0x06, 0x07, 0xFF, 0xFE, 0xFF});
  EXPECT_EQ(ef60->InputWhiteBalanceRead(0, value), 147);
  m_State.Answers[Bytes({0x21, 0x87})] =
      Bytes({0xFE, 0x01, 0x00, 0x06, 0x07, 0xFF, 0xFE, 0x00, 0x00, 0x01});
  EXPECT_EQ(Code(ef60->InputWhiteBalanceRead(0, value)), 137);
  EXPECT_EQ(value, 254);
}

TEST_F(SanyoEF60TCPTest, AsciiCommandsTravelUnframed)
{
  auto ef60 = Ready();
  ASSERT_EQ(ef60->SetOverallContrast(5), 0);
  ASSERT_EQ(ef60->SetPerColorContrast(1, 63), 0);
  m_State.Lines["CR WBAL-R\r"] = "000 045\r";
  int value = 0;
  ASSERT_EQ(ef60->GetPerColorContrast(0, value), 0);
  EXPECT_EQ(value, 45);
  EXPECT_EQ(m_Device.Received(), "CF CONT 005\rCF WBAL-G 063\rCR WBAL-R\r");
  EXPECT_EQ(ef60->GetOverallBrightness(value), 50);
  EXPECT_EQ(ef60->ShutterProjector(), 50);
  EXPECT_EQ(ef60->SelectVideoInput(2), 0);
  EXPECT_EQ(ef60->SetDefaults(), 0);
}

TEST_F(SanyoEF60TCPTest, WhiteBalanceGoesThroughTheDynaColorTable)
{
  auto ef60 = Ready();
  std::string table;
  for (int i = 0; i < 21; ++i)
  {
    table += Bytes({0x01, 0x2C}); // 0.300
  }
  m_State.Answers[Bytes({0xFD, 0x15, 0x16, 0x01})] =
      Bytes({0xFE, 0x01, 0x00, 0x06, 0x07, 0xFF, 0xFE, 0x00, 0x00, 0x01, 0x00, 0x00}) + table +
      Bytes({0x00, 0xFF});
  ASSERT_EQ(ef60->DynaColorWhiteBalanceWrite(1, 80), 0);
  ASSERT_EQ(m_State.Frames.size(), 3u);
  // The written table keeps the read entries and ends with a white of luminance 1.
  std::string const &written = m_State.Frames[1];
  EXPECT_EQ(written.substr(2, 4), Bytes({0xFD, 0x15, 0x21, 0x01}));
  EXPECT_EQ(written.substr(6, 6), Bytes({0x01, 0x2C, 0x01, 0x2C, 0x01, 0x2C}));
  EXPECT_EQ(written.substr(written.size() - 4, 2), Bytes({0x03, 0xE8}));
  EXPECT_EQ(m_State.Frames[2].substr(2, 4), Bytes({0xFD, 0x15, 0x17, 0x01}));
  EXPECT_EQ(ef60->DynaColorWhiteBalanceWrite(3, 80), 149);
}

TEST_F(SanyoEF60TCPTest, WithoutATransportNothingIsSent)
{
  auto ef60 = kvx::MakeNew<EF60>();
  double x = 0, y = 0, L = 1;
  ef60->RGBToxyL(0, 0, 0, x, y, L);
  EXPECT_DOUBLE_EQ(x, -5.0);
  EXPECT_DOUBLE_EQ(y, -5.0);
  EXPECT_DOUBLE_EQ(L, 0.0);
  // Range checks come first.
  EXPECT_EQ(ef60->ContrastSetIntensity(127), 149);
  EXPECT_EQ(Code(ef60->EOPOn()), 47);
  EXPECT_EQ(Code(ef60->LightBulbOn()), 47);
  int v = 0;
  EXPECT_EQ(Code(ef60->GetOverallContrast(v)), 47);
  EXPECT_EQ(Code(ef60->InitializeProjector(m_Address, kvx::testing::NoTransportFactory)), 47);
  EXPECT_TRUE(m_Log.Contains("The connection to projector 127.0.0.1 has not been intialized."));
  EXPECT_EQ(m_Device.GetConnectionCount(), 0);

  kvx::testing::ScratchInstallation unset;
  ef60->InitializeProjector(m_Address, kvx::testing::NoTransportFactory);
  EXPECT_EQ(ef60->GetTCPPortNumber(), 10000);
}
