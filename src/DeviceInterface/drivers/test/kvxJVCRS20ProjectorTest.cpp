#include "kvxJVCRS20Projector.h"

#include "kvxErrorHelper.h"
#include "kvxFakeClock.h"
#include "kvxImageTestSupport.h"
#include "kvxJVCTestDevice.h"
#include "kvxLocalSerialPort.h"
#include "kvxOutputNumbers.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
using kvx::testing::JVCNames;
using kvx::testing::Runs;
using Names = std::vector<std::string>;

kvx::CommunicationBase *SerialFactory(std::string type)
{
  return type == "SerialPort" ? kvx::LocalSerialPort::New() : nullptr;
}

class JVCRS20Test : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_Device.IsValid());
    m_Clock->SetSleepHook([this](int64_t) { m_Device.Pump(); });
  }
  void TearDown() override { m_Clock->SetSleepHook({}); }

  kvx::SmartPointer<kvx::JVCRS20Projector> Ready()
  {
    auto rs20 = kvx::MakeNew<kvx::JVCRS20Projector>();
    std::string address = m_Device.SlavePath();
    EXPECT_EQ(rs20->InitializeProjector(address.data(), SerialFactory), 0);
    m_Device.ClearReceived();
    m_State.Count = 0;
    return rs20;
  }
  // Values as SetState takes them: contrast, gains, brightness, offsets.
  static std::vector<int> Values(int contrast, int gain, int brightness, int offset)
  {
    return {contrast, gain, gain, gain, brightness, offset, offset, offset, 0, 0, 0};
  }
  Names Sent() const { return JVCNames(m_Device.Received()); }

  kvx::testing::ScratchInstallation m_Install;
  kvx::testing::LogCapture m_Log;
  std::shared_ptr<kvx::FakeClock> m_Clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope m_Scope{m_Clock};
  kvx::testing::JVCTestDevice m_State;
  kvx::testing::PtyDevicePeer m_Device{std::ref(m_State)};
};

TEST_F(JVCRS20Test, UnsetValuesAreRefusedWithoutTraffic)
{
  auto rs20 = Ready();
  int v = 0;
  EXPECT_EQ(rs20->GetOverallContrast(v), 1);
  EXPECT_EQ(v, kvx::JVCRS20Projector::Unset);
  int const r = rs20->SetOverallContrast(3);
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(r), 149);
  EXPECT_TRUE(kvx::ErrorHelper::DoesErrorHaveCustomMessage(r));
  EXPECT_EQ(rs20->SetPerColorBrightness(2, 3) & 0x7FFF, 149);
  // The visual check fails at its first step.
  EXPECT_EQ(rs20->VisualVerify(), 1);
  EXPECT_EQ(rs20->ShutterProjector(), 50);
  EXPECT_EQ(rs20->SelectVideoInput(2), 50);
  EXPECT_EQ(rs20->GetColorTempRange(0, v, v), 50);
  EXPECT_TRUE(m_Device.Received().empty());
}

TEST_F(JVCRS20Test, RedGainStepsThroughTheGainMenuAndIsKept)
{
  auto rs20 = Ready();
  auto const state = Values(0, -20, 0, 0);
  rs20->SetState(state.data());
  m_Device.ClearReceived();
  ASSERT_EQ(rs20->SetPerColorContrast(kvx::ProjectorConnection::ColorRed, -30), 0);
  EXPECT_EQ(Runs(Sent()),
            (Names{"Exit", "Info", "Right", "Down 6", "Enter 2", "Left 10", "Info", "Exit"}));
  int *values = nullptr;
  int count = 0;
  ASSERT_EQ(kvx::OutputNumbers::InputIntFile(rs20->GetStateFileName().c_str(), &values, count), 0);
  ASSERT_EQ(count, 8);
  EXPECT_EQ(values[1], -30);
  EXPECT_EQ(values[2], -20);
  delete[] values;

  // Blue's offset lies five rows further down.
  m_Device.ClearReceived();
  ASSERT_EQ(rs20->SetPerColorBrightness(kvx::ProjectorConnection::ColorBlue, 2), 0);
  EXPECT_EQ(Runs(Sent()), (Names{"Exit", "Info", "Right", "Down 6", "Enter 2", "Down 5", "Right 2",
                                 "Info", "Exit"}));
}

TEST_F(JVCRS20Test, BarKeysTakeOneMorePressThanTheChange)
{
  auto rs20 = Ready();
  auto const state = Values(0, -20, 0, 0);
  rs20->SetState(state.data());
  struct Case
  {
    int From, To;
    Names Expected;
  } const cases[] = {
      {0, 1, {"ContrastUp 2", "Info", "Exit"}},
      {0, -1, {"ContrastDown 2", "Info", "Exit"}},
      {5, 5, {"Info", "Exit"}},
  };
  for (Case const &c : cases)
  {
    auto s = Values(c.From, -20, 0, 0);
    rs20->SetState(s.data());
    m_Device.ClearReceived();
    ASSERT_EQ(rs20->SetOverallContrast(c.To), 0) << c.From << " to " << c.To;
    EXPECT_EQ(Runs(Sent()), c.Expected) << c.From << " to " << c.To;
  }
}

TEST_F(JVCRS20Test, DefaultsRunTheMenusOnceAndThenComeFromTheFile)
{
  auto rs20 = Ready();
  ASSERT_EQ(rs20->SetDefaults(), 0);
  Names const sent = Sent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front(), "Natural");
  EXPECT_EQ(sent.size(), 1u + 108u);
  int v = 0;
  ASSERT_EQ(rs20->GetPerColorContrast(1, v), 0);
  EXPECT_EQ(v, -20);

  // A later driver for the same port finds the values in the file.
  auto again = Ready();
  ASSERT_EQ(again->GetPerColorContrast(2, v), 0);
  EXPECT_EQ(v, -20);
  ASSERT_EQ(again->SetDefaults(), 0);
  EXPECT_EQ(Sent(), (Names{"Natural"}));

  // A file holding an unset value is refused as a whole.
  int const stored[8] = {0, -20, 268435455, -20, 0, 0, 0, 0};
  ASSERT_EQ(kvx::OutputNumbers::OutputIntFile(again->GetStateFileName().c_str(), stored, 8), 0);
  auto refused = Ready();
  EXPECT_EQ(refused->GetOverallContrast(v), 1);
  EXPECT_TRUE(m_Log.Contains(refused->GetStateFileName() + " not readable, continuing."));

  // So is one holding a value the projector cannot show: a setter would
  // press a key once per step from it.
  int const beyond[8] = {0, -20, -20, -20, 0, 0, -2000000000, 0};
  ASSERT_EQ(kvx::OutputNumbers::OutputIntFile(again->GetStateFileName().c_str(), beyond, 8), 0);
  auto damaged = Ready();
  EXPECT_EQ(damaged->GetPerColorContrast(1, v), 1);
  EXPECT_TRUE(m_Log.Contains("value 6 (-2000000000) lies outside -50 to 50"));
}

TEST_F(JVCRS20Test, TwoPortsWithOneCharacterSumKeepTwoFiles)
{
  auto a = Ready();
  ASSERT_EQ(a->GetStateFileName().find(m_Install.Information() + "Config/JVCRS20State_"), 0u);
  // Addresses are made to share their sum: "ab" and "ba" in a folder name.
  std::filesystem::path const folder = m_Install.Information();
  for (char const *name : {"ab", "ba"})
  {
    std::filesystem::create_symlink(m_Device.SlavePath(), folder / name);
  }
  std::string first = (folder / "ab").string();
  std::string second = (folder / "ba").string();
  auto p = kvx::MakeNew<kvx::JVCRS20Projector>();
  auto q = kvx::MakeNew<kvx::JVCRS20Projector>();
  ASSERT_EQ(p->InitializeProjector(first.data(), SerialFactory), 0);
  ASSERT_EQ(q->InitializeProjector(second.data(), SerialFactory), 0);
  ASSERT_EQ(p->GetUniqueIDFromPort(), q->GetUniqueIDFromPort());
  EXPECT_NE(p->GetStateFileName(), q->GetStateFileName());
  auto sp = Values(1, -10, 2, 3);
  auto sq = Values(4, -40, 5, 6);
  p->SetState(sp.data());
  q->SetState(sq.data());
  q.Reset();
  p.Reset();

  auto p2 = kvx::MakeNew<kvx::JVCRS20Projector>();
  ASSERT_EQ(p2->InitializeProjector(first.data(), SerialFactory), 0);
  int v = 0;
  ASSERT_EQ(p2->GetPerColorContrast(0, v), 0);
  EXPECT_EQ(v, -10);
}

TEST_F(JVCRS20Test, PowerRepliesAreCheckedAndMeasured)
{
  auto rs20 = Ready();
  int on = -1;
  m_State.Lamp = '0';
  ASSERT_EQ(rs20->IsLightBulbOn(on), 0);
  EXPECT_EQ(on, 0);
  m_State.Replace = [](std::string const &command, int)
  { return kvx::testing::JVCTestDevice::Ack(command) + "@\x89\x01PW\n"; };
  EXPECT_EQ(rs20->IsLightBulbOn(on), 1); // 12 bytes
  m_State.Replace = [](std::string const &, int) { return std::string("\x05\x89\x01PW\n"); };
  EXPECT_EQ(rs20->IsLightBulbOn(on), 137);
  EXPECT_EQ(rs20->LightBulbOn(), 137);
}

TEST_F(JVCRS20Test, AFailingKeyStopsTheSequenceAndKeepsTheOldValue)
{
  auto rs20 = Ready();
  auto const state = Values(0, -20, 0, 0);
  rs20->SetState(state.data());
  m_State.Count = 0;
  // The seventh key (the first Left) is refused.
  m_State.Replace = [](std::string const &command, int index)
  { return index == 6 ? "\x15" + command.substr(1) : std::string(); };
  EXPECT_EQ(rs20->SetPerColorContrast(0, -25), 137);
  EXPECT_EQ(Sent().size(), 7u);
  int v = 0;
  rs20->GetPerColorContrast(0, v);
  EXPECT_EQ(v, -20);
}

TEST_F(JVCRS20Test, ANonSerialTransportIsRefused)
{
  auto rs20 = kvx::MakeNew<kvx::JVCRS20Projector>();
  std::string address = m_Device.SlavePath();
  rs20->SetSerialPortType("TCPPort");
  EXPECT_EQ(rs20->InitializeProjector(address.data(), SerialFactory), 143);
  EXPECT_EQ(rs20->SetDefaults(), 1);
  EXPECT_TRUE(m_Device.Received().empty());
}
} // namespace
