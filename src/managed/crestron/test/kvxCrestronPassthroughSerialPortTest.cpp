#include "kvxCrestronPassthroughSerialPort.h"
#include "kvxFakeClock.h"
#include "kvxLoopbackPeer.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

using kvx::CrestronPassthroughSerialPort;
using kvx::testing::LoopbackPeer;

namespace
{
// A PRO2 console on a loopback port: greets each connection, answers CR LF
// with its prompt and a USERPROGCMD with its echo, ten characters and the
// projector's reply.
class CrestronTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_Clock->SetSleepHook(
        [this](int64_t)
        {
          m_Peer.WaitUntilIdle();
          if (m_Peer.GetConnectionCount() > m_Greeted)
          {
            m_Greeted = m_Peer.GetConnectionCount();
            m_Peer.Send(m_Greeting);
            m_Peer.WaitUntilIdle();
          }
        });
  }
  std::string Console(std::string &pending)
  {
    if (pending.rfind("\r\n", 0) == 0)
    {
      pending.erase(0, 2);
      return "\r\nPRO2>";
    }
    std::string::size_type const end = pending.find("\r\n");
    if (pending.rfind("USERPROGCMD", 0) == 0 && end != std::string::npos)
    {
      std::string const command = pending.substr(0, end + 2);
      pending.erase(0, end + 2);
      m_Commands.push_back(command);
      return command + m_Answer;
    }
    return "";
  }
  kvx::SmartPointer<CrestronPassthroughSerialPort> OpenPort(char const *letter)
  {
    auto port = kvx::MakeNew<CrestronPassthroughSerialPort>();
    std::string name = letter;
    EXPECT_EQ(port->Open(name.data(), 9600, 1.0f, 8, "None", "None"), 1);
    return port;
  }

  LoopbackPeer m_Peer{[this](std::string &pending) { return Console(pending); }};
  kvx::testing::ScopedSettings m_Settings{"CrestronDNSAddress = 127.0.0.1\nCrestronPortNumber = " +
                                          std::to_string(m_Peer.GetPort()) + "\n"};
  std::shared_ptr<kvx::FakeClock> m_Clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope m_Scope{m_Clock};
  kvx::testing::LogCapture m_Log;
  std::string m_Greeting = "\r\nPRO2 Control Console\r\n";
  std::string m_Answer = "\r\nPRO2>xxxOK PWR\r\n";
  std::vector<std::string> m_Commands;
  int m_Greeted = 0;
};
} // namespace

TEST(CrestronPassthroughSerialPort, PortNames)
{
  EXPECT_EQ(CrestronPassthroughSerialPort::GetNumSerialPorts(), 6);
  EXPECT_EQ(CrestronPassthroughSerialPort::GetSerialPortNames()[0], L"A");
  EXPECT_EQ(CrestronPassthroughSerialPort::GetSerialPortNames()[5], L"F");
  EXPECT_EQ(CrestronPassthroughSerialPort::GetFriendlySerialPortNames()[3],
            L"Crestron Serial Port (COM D)");
  EXPECT_TRUE(CrestronPassthroughSerialPort::GetFriendlySerialPortNames()[6].empty());
}

TEST_F(CrestronTest, OpenTakesOnlyTheLettersAToF)
{
  for (char const *name : {"G", "a", "AB", ""})
  {
    SCOPED_TRACE(name);
    auto port = kvx::MakeNew<CrestronPassthroughSerialPort>();
    std::string text = name;
    EXPECT_EQ(port->Open(text.data(), 9600, 1.0f, 8, "None", "None"), 0);
    EXPECT_EQ(port->IsOpened(), 0);
  }
  EXPECT_TRUE(m_Log.Contains("Could not open virtual serial port with addressAB"));
  auto port = OpenPort("C");
  EXPECT_EQ(port->GetControllerPort(), m_Peer.GetPort());
  EXPECT_EQ(port->Close(), 1);
  EXPECT_EQ(port->IsOpened(), 0);
  // Nothing is sent on a closed port.
  EXPECT_EQ(port->SendData("X\r", 2), 0);
  EXPECT_EQ(m_Peer.GetConnectionCount(), 0);

  kvx::testing::ScopedSettings noAddress("");
  auto unaddressed = kvx::MakeNew<CrestronPassthroughSerialPort>();
  char c[] = "C";
  EXPECT_EQ(unaddressed->Open(c, 9600, 1.0f, 8, "None", "None"), 0);
  EXPECT_TRUE(m_Log.Contains("Could not open virtual serial port with empty IP address"));
}

TEST_F(CrestronTest, TheTextTravelsInsideAUserProgramCommand)
{
  auto port = OpenPort("A");
  EXPECT_EQ(port->SendData(100, "PWR ON\rignored"), 14);
  ASSERT_EQ(m_Commands.size(), 1u);
  EXPECT_EQ(m_Commands[0], "USERPROGCMD \"\\x1b\\x21PWR ON\\x0d\"\r\n");
  EXPECT_EQ(m_Peer.Received(), "\r\n" + m_Commands[0]);
  EXPECT_EQ(port->GetResponse(), "OK PWR\r");
  EXPECT_EQ(port->ReadDataWaiting(), 7);
  char reply[5];
  EXPECT_EQ(port->ReadData(reply, 5), 4);
  EXPECT_STREQ(reply, "OK P");
  EXPECT_TRUE(m_Log.Contains("Crestron command: USERPROGCMD"));
  EXPECT_TRUE(m_Log.Contains("Crestron response: OK PWR"));

  auto c = OpenPort("C");
  EXPECT_EQ(c->SendData("Q\r", 2), 2);
  ASSERT_EQ(m_Commands.size(), 2u);
  EXPECT_EQ(m_Commands[1], "USERPROGCMD \"\\x1b\\x23Q\\x0d\"\r\n");
  // One connection per send.
  EXPECT_EQ(m_Peer.GetConnectionCount(), 2);
}

TEST_F(CrestronTest, AShortAnswerLeavesTheResponseEmpty)
{
  m_Answer = "\r\nPRO2>\r";
  auto port = OpenPort("B");
  EXPECT_EQ(port->SendData("Q\r", 2), 2);
  EXPECT_EQ(port->GetResponse(), "");
  EXPECT_EQ(port->ReadDataWaiting(), 0);
}

TEST_F(CrestronTest, AWrongConsoleFailsTheSend)
{
  m_Greeting = "\r\nPRO1 Control Console\r\n";
  auto port = OpenPort("A");
  EXPECT_EQ(port->SendData("PWR ON\r", 7), 0);
  EXPECT_TRUE(m_Log.Contains("Did not receive a response from Crestron controller."));
  EXPECT_TRUE(m_Commands.empty());

  // A console that never greets gives up after 500 rounds of 20 ms.
  m_Greeting = "";
  m_Log.Clear();
  int64_t const start = m_Clock->GetTime();
  EXPECT_EQ(port->SendData("PWR ON\r", 7), 0);
  EXPECT_EQ(m_Clock->GetTime() - start, 500 * 20);
  EXPECT_TRUE(m_Log.Contains(": MaxTries exceeded"));
}

TEST_F(CrestronTest, ATextWithAQuoteIsRefused)
{
  auto port = OpenPort("A");
  EXPECT_EQ(port->SendData("A\"; REBOOT \"\r", 13), 0);
  EXPECT_TRUE(m_Log.Contains("double quote"));
  EXPECT_EQ(m_Peer.GetConnectionCount(), 0);
}

TEST_F(CrestronTest, NoControllerFailsTheSend)
{
  kvx::testing::ScopedSettings elsewhere(
      "CrestronDNSAddress = 127.0.0.1\nCrestronPortNumber = 1\n");
  auto port = OpenPort("A");
  EXPECT_EQ(port->SendData("PWR ON\r", 7), 0);
  EXPECT_TRUE(m_Log.Contains("Could not connect to Crestron controller on IP address127.0.0.1"));
}
