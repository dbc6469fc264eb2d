#include "kvxJVCRS1Projector.h"

#include "kvxFakeClock.h"
#include "kvxImageTestSupport.h"
#include "kvxJVCTestDevice.h"
#include "kvxLocalSerialPort.h"
#include "kvxOutputNumbers.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using kvx::testing::JVCNames;
using kvx::testing::Runs;
using Names = std::vector<std::string>;

kvx::CommunicationBase *SerialFactory(std::string type)
{
  return type == "SerialPort" ? kvx::LocalSerialPort::New() : nullptr;
}
kvx::CommunicationBase *NoFactory(std::string)
{
  return nullptr;
}

class JVCRS1Test : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_Device.IsValid());
    m_Clock->SetSleepHook([this](int64_t) { m_Device.Pump(); });
  }
  void TearDown() override { m_Clock->SetSleepHook({}); }

  // An initialised driver, with the initialisation's traffic forgotten.
  kvx::SmartPointer<kvx::JVCRS1Projector> Ready()
  {
    auto rs1 = kvx::MakeNew<kvx::JVCRS1Projector>();
    std::string address = m_Device.SlavePath();
    EXPECT_EQ(rs1->InitializeProjector(address.data(), SerialFactory), 0);
    m_Device.ClearReceived();
    return rs1;
  }
  Names Sent() const { return JVCNames(m_Device.Received()); }

  kvx::testing::ScratchInstallation m_Install{"JVCRS1DefaultColor = 192\n"};
  kvx::testing::LogCapture m_Log;
  std::shared_ptr<kvx::FakeClock> m_Clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope m_Scope{m_Clock};
  kvx::testing::JVCTestDevice m_State;
  kvx::testing::PtyDevicePeer m_Device{std::ref(m_State)};
};

TEST_F(JVCRS1Test, InitializesOverThePortAndSwitchesAnOffLampOn)
{
  m_State.Lamp = '0';
  auto rs1 = kvx::MakeNew<kvx::JVCRS1Projector>();
  std::string address = m_Device.SlavePath();
  ASSERT_EQ(rs1->InitializeProjector(address.data(), SerialFactory), 0);
  EXPECT_EQ(Sent(), (Names{"Lamp?", "On"}));
  wchar_t name[32];
  rs1->GetName(name);
  EXPECT_EQ(std::wstring(name), L"JVC RS1 Projector");
}

TEST_F(JVCRS1Test, ATransportThatIsNoSerialPortIsRefused)
{
  auto rs1 = kvx::MakeNew<kvx::JVCRS1Projector>();
  char address[] = "COM1";
  EXPECT_EQ(rs1->InitializeProjector(address, NoFactory), 143);
  EXPECT_EQ(rs1->SetOverallContrast(10), 1); // still no transport
  rs1->SetSerialPortType("TCPPort");
  EXPECT_EQ(rs1->InitializeProjector(address, SerialFactory), 143);
}

TEST_F(JVCRS1Test, RepliesAreCheckedAndTheLampReadAtByteEleven)
{
  auto rs1 = Ready();
  int on = -1;
  m_State.Lamp = 'X';
  ASSERT_EQ(rs1->IsLightBulbOn(on), 0);
  EXPECT_EQ(on, 0);

  m_State.Replace = [](std::string const &command, int)
  { return "\x15" + kvx::testing::JVCTestDevice::Ack(command).substr(1); };
  EXPECT_EQ(rs1->LightBulbOff(), 137);
  EXPECT_EQ(rs1->IsLightBulbOn(on), 137);

  // Acknowledged but too short to hold the lamp state.
  m_State.Replace = [](std::string const &command, int)
  { return kvx::testing::JVCTestDevice::Ack(command); };
  EXPECT_EQ(rs1->IsLightBulbOn(on), 1);
}

TEST_F(JVCRS1Test, UnsupportedOperationsSendNothing)
{
  auto rs1 = Ready();
  int v = 7;
  EXPECT_EQ(rs1->ShutterProjector(), 50);
  EXPECT_EQ(rs1->UnShutterProjector(), 50);
  EXPECT_EQ(rs1->SelectVideoInput(1), 50);
  EXPECT_EQ(rs1->GetColorTemp(0, v), 50);
  EXPECT_EQ(rs1->SetColorTemp(0, 1), 50);
  EXPECT_EQ(rs1->SetOverallBrightness(12), 0);
  EXPECT_EQ(rs1->GetOverallBrightness(v), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(rs1->GetPerColorContrast(3, v), 1);
  EXPECT_EQ(rs1->SetPerColorContrast(-1, 3), 1);
  EXPECT_TRUE(m_Device.Received().empty());
}

TEST_F(JVCRS1Test, GreenContrastStepsThroughTheColourMenu)
{
  auto rs1 = Ready();
  int const state[11] = {30, 192, 192, 192, 0, 0, 0, 0, 0, 0, 0};
  rs1->SetState(state);
  m_State.Count = 0;
  int stored = -1;
  // The value is stored before the four closing keys: a refusal among them
  // leaves it set.
  m_State.Replace = [](std::string const &command, int index)
  { return index == 24 ? "\x15" + command.substr(1) : std::string(); };
  EXPECT_EQ(rs1->SetPerColorContrast(kvx::ProjectorConnection::ColorGreen, 200), 137);
  ASSERT_EQ(rs1->GetPerColorContrast(1, stored), 0);
  EXPECT_EQ(stored, 200);
  EXPECT_EQ(Sent().size(), 25u);

  m_State.Replace = {};
  rs1->SetState(state);
  m_Device.ClearReceived();
  ASSERT_EQ(rs1->SetPerColorContrast(kvx::ProjectorConnection::ColorGreen, 200), 0);
  Names const sent = Sent();
  EXPECT_EQ(sent.size(), 28u);
  EXPECT_EQ(Runs(sent), (Names{"Exit", "Info", "Left 5", "Down 2", "Right 4", "Enter", "Down",
                               "Right 9", "Exit 2", "Info", "Exit"}));
  ASSERT_EQ(rs1->GetPerColorContrast(1, stored), 0);
  EXPECT_EQ(stored, 200);

  // Red at its stored value still walks to its row and back.
  m_Device.ClearReceived();
  ASSERT_EQ(rs1->SetPerColorContrast(kvx::ProjectorConnection::ColorRed, 192), 0);
  EXPECT_EQ(Runs(Sent()), (Names{"Exit", "Info", "Left 5", "Down 2", "Right 4", "Enter", "Right",
                                 "Exit 2", "Info", "Exit"}));
}

TEST_F(JVCRS1Test, OverallContrastPressesTheContrastKeys)
{
  auto rs1 = Ready();
  ASSERT_EQ(rs1->SetOverallContrast(3), 0);
  ASSERT_EQ(rs1->SetOverallContrast(1), 0);
  ASSERT_EQ(rs1->SetOverallContrast(1), 0);
  EXPECT_EQ(Runs(Sent()), (Names{"ContrastUp 3", "ContrastDown 2"}));
  int v = -1;
  ASSERT_EQ(rs1->GetOverallContrast(v), 0);
  EXPECT_EQ(v, 1);
}

TEST_F(JVCRS1Test, DefaultsPressEveryColourToItsDefault)
{
  auto rs1 = Ready();
  ASSERT_EQ(rs1->SetDefaults(), 0);
  Names const sent = Sent();
  EXPECT_EQ(sent.size(), 1066u);
  EXPECT_EQ(Runs(sent),
            (Names{"Exit",      "Info",    "Left 5", "Down 2",        "Right 4",         "Enter",
                   "Right 256", "Left 63", "Down",   "Right 255",     "Left 63",         "Down",
                   "Right 255", "Left 63", "Down",   "ContrastUp 60", "ContrastDown 30", "Exit 2",
                   "Info",      "Exit"}));
  int v = -1;
  rs1->GetPerColorContrast(2, v);
  EXPECT_EQ(v, 192);
  rs1->GetOverallContrast(v);
  EXPECT_EQ(v, 30);
}

TEST_F(JVCRS1Test, AReplyInTwoPiecesIsJoined)
{
  auto rs1 = Ready();
  m_State.Replace = [this](std::string const &command, int)
  {
    m_Device.SendLater("W\n", 3);
    return kvx::testing::JVCTestDevice::Ack(command).substr(0, 5);
  };
  m_Log.Clear();
  ASSERT_EQ(rs1->SetOverallContrast(1), 0);
  EXPECT_EQ(m_Log.CountContaining("Looking for more data."), 1);
  EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(JVCRS1Test, AnOverlongReplyFailsTheAttemptAndTheKeyIsSentAgain)
{
  auto rs1 = Ready();
  m_State.Replace = [](std::string const &command, int index)
  { return index == 0 ? std::string(120, 'x') + "\n" : kvx::testing::JVCTestDevice::Ack(command); };
  m_State.Count = 0;
  m_Log.Clear();
  ASSERT_EQ(rs1->SetOverallContrast(1), 0);
  EXPECT_EQ(Sent(), (Names{"ContrastUp", "ContrastUp"}));
  EXPECT_EQ(m_Log.CountContaining("Retry: 0 on iteration 0"), 1);
}

TEST_F(JVCRS1Test, VisualVerifyRestoresTheContrast)
{
  auto rs1 = Ready();
  ASSERT_EQ(rs1->SetOverallContrast(20), 0);
  m_Device.ClearReceived();
  ASSERT_EQ(rs1->VisualVerify(), 0);
  EXPECT_EQ(Runs(Sent()), (Names{"ContrastDown 20", "ContrastUp 60", "ContrastDown 40"}));
  int v = -1;
  rs1->GetOverallContrast(v);
  EXPECT_EQ(v, 20);
}

TEST_F(JVCRS1Test, StateFileIsWrittenAndReadWhenConfigured)
{
  kvx::testing::ScratchInstallation install(
      "WriteProjectorStateToDisk = 1\nReadProjectorStateFromDisk = 0\n");
  auto rs1 = Ready();
  ASSERT_EQ(rs1->SetOverallContrast(12), 0);
  EXPECT_TRUE(std::filesystem::exists(install.Information() + rs1->GetStateFileName()));

  kvx::testing::ScratchInstallation reading("ReadProjectorStateFromDisk = 1\n");
  auto missing = kvx::MakeNew<kvx::JVCRS1Projector>();
  std::string address = m_Device.SlavePath();
  EXPECT_EQ(missing->InitializeProjector(address.data(), SerialFactory), 3);
}

TEST_F(JVCRS1Test, AStateOutsideTheRangesIsRefusedAsAWhole)
{
  auto rs1 = Ready();
  ASSERT_EQ(rs1->SetOverallContrast(12), 0);
  kvx::testing::ScratchDir dir;
  std::string const file = dir.File("state");
  int const beyond[kvx::ProjectorConnection::NumStateValues] = {20, 100, 100, 2000000000, 0, 0,
                                                                0,  0,   0,   0,          0};
  ASSERT_EQ(kvx::OutputNumbers::OutputIntFile(file.c_str(), beyond, 11), 0);
  rs1->ReadState(file.c_str());
  EXPECT_TRUE(m_Log.Contains("projector state: value 3 (2000000000) lies outside 0 to 255"));
  int v = 0;
  ASSERT_EQ(rs1->GetOverallContrast(v), 0);
  EXPECT_EQ(v, 12);
}
} // namespace
