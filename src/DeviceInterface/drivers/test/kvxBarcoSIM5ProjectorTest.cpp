#include "kvxBarcoSIM5Projector.h"

#include "kvxErrorHelper.h"
#include "kvxFakeClock.h"
#include "kvxImageTestSupport.h"
#include "kvxScriptedDevicePeer.h"
#include "kvxSmartPointer.h"
#include "kvxTCPSocket2.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
std::string Bytes(std::initializer_list<int> bytes)
{
  std::string s;
  for (int b : bytes)
  {
    s += char(b);
  }
  return s;
}

std::string const Ack = Bytes({0xFE, 0x01, 0x00, 0x06, 0x07, 0xFF});
std::string const Confirmed = Bytes({0xFE, 0x00, 0x00, 0x01, 0x01, 0xFF});

kvx::CommunicationBase *TCPFactory(std::string type)
{
  return type == "TCPPort" ? kvx::TCPSocket2::New() : nullptr;
}
kvx::CommunicationBase *NoFactory(std::string)
{
  return nullptr;
}

// The projector: every frame (up to FF) gets the acknowledgement and an
// answer; answers can be chosen per command (the bytes after the address).
struct BarcoDevice
{
  std::vector<std::string> Frames;
  std::map<std::string, std::string> Answers;
  std::function<std::string(std::string const &frame)> Replace;

  std::string operator()(std::string &pending)
  {
    std::string reply;
    std::string::size_type end;
    while ((end = pending.find('\xFF')) != std::string::npos)
    {
      std::string const frame = pending.substr(0, end + 1);
      pending.erase(0, end + 1);
      Frames.push_back(frame);
      if (Replace)
      {
        reply += Replace(frame);
        continue;
      }
      std::string answer = Confirmed;
      for (auto const &[command, a] : Answers)
      {
        if (frame.compare(2, command.size(), command) == 0)
        {
          answer = a;
        }
      }
      reply += Ack + answer;
    }
    return reply;
  }
};

// The DynaColor table answer: 7 entries of x, y and luminance in thousandths.
std::string DynaColorAnswer(double whiteX, double whiteY, double whiteL)
{
  std::string data;
  for (int i = 0; i < 7; ++i)
  {
    double const v[3] = {i == 6 ? whiteX : 0.3, i == 6 ? whiteY : 0.3, i == 6 ? whiteL : 0.5};
    for (double d : v)
    {
      int const w = int(d * 1000 + 0.5);
      data += char(w >> 8);
      data += char(w & 0xFF);
    }
  }
  std::string escaped;
  for (char c : data)
  {
    unsigned char const b = static_cast<unsigned char>(c);
    escaped += b == 0x80   ? Bytes({0x80, 0x00})
               : b == 0xFE ? Bytes({0x80, 0x7E})
               : b == 0xFF ? Bytes({0x80, 0x7F})
                           : std::string(1, c);
  }
  return Bytes({0xFE, 0x00, 0x00, 0x01, 0x00, 0x00}) + escaped + Bytes({0x00, 0xFF});
}

class BarcoTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_Clock->SetSleepHook([this](int64_t) { m_Device.Pump(); });
  }
  void TearDown() override { m_Clock->SetSleepHook({}); }

  kvx::SmartPointer<kvx::BarcoSIM5Projector> Ready()
  {
    auto barco = kvx::MakeNew<kvx::BarcoSIM5Projector>();
    char address[] = "127.0.0.1";
    EXPECT_EQ(barco->InitializeProjector(address, TCPFactory), 0);
    m_State.Frames.clear();
    m_Device.ClearReceived();
    return barco;
  }

  kvx::testing::LogCapture m_Log;
  std::shared_ptr<kvx::FakeClock> m_Clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope m_Scope{m_Clock};
  BarcoDevice m_State;
  kvx::testing::LoopbackDevicePeer m_Device{std::ref(m_State)};
  kvx::testing::ScratchInstallation m_Install{
      "BarcoTCPPortNumber = " + std::to_string(m_Device.GetPort()) + "\n"};
};

TEST(BarcoSIM5Projector, FramesAreEscapedAndSummed)
{
  struct Case
  {
    std::string Command, Data, Frame;
  } const cases[] = {
      {Bytes({0x66}), "", Bytes({0xFE, 0x00, 0x66, 0x66, 0xFF})},
      {Bytes({0xFD, 0x13, 0x0D}), "", Bytes({0xFE, 0x00, 0xFD, 0x13, 0x0D, 0x1D, 0xFF})},
      {Bytes({0x20, 0x87}), Bytes({0xFE}), Bytes({0xFE, 0x00, 0x20, 0x87, 0x80, 0x7E, 0xA5, 0xFF})},
      // A checksum of FE is escaped like a data byte.
      {Bytes({0x7E}), Bytes({0x80}), Bytes({0xFE, 0x00, 0x7E, 0x80, 0x00, 0x80, 0x7E, 0xFF})},
  };
  for (Case const &c : cases)
  {
    EXPECT_EQ(kvx::BarcoSIM5Projector::BuildFrame(0, c.Command, c.Data), c.Frame);
  }
  EXPECT_EQ(kvx::BarcoSIM5Projector::CLOValueToCoordinate(50), 2550);
  EXPECT_EQ(kvx::BarcoSIM5Projector::CLOCoordinateToValue(2550), 50);
}

TEST_F(BarcoTest, InitializesOverTCPAndSwitchesTheLampOnWhenOff)
{
  m_State.Answers[Bytes({0x67})] = Bytes({0xFE, 0x00, 0x00, 0x00, 0x00, 0xFF}); // lamp off
  auto barco = kvx::MakeNew<kvx::BarcoSIM5Projector>();
  char address[] = "127.0.0.1";
  ASSERT_EQ(barco->InitializeProjector(address, TCPFactory), 0);
  ASSERT_EQ(m_State.Frames.size(), 4u);
  EXPECT_EQ(m_State.Frames[0], kvx::BarcoSIM5Projector::BuildFrame(0, Bytes({0, 1, 1}), ""));
  EXPECT_EQ(m_State.Frames[2], Bytes({0xFE, 0x00, 0x65, 0x65, 0xFF}));
  EXPECT_EQ(m_State.Frames[3], Bytes({0xFE, 0x00, 0xFD, 0x13, 0x0D, 0x1D, 0xFF}));
  // One connection a command.
  EXPECT_EQ(m_Device.GetConnectionCount(), 4);
  wchar_t name[32];
  barco->GetName(name);
  EXPECT_EQ(std::wstring(name), L"Barco SIM5 Projector");
}

TEST_F(BarcoTest, LampOffAndContrastSendTheirFrames)
{
  auto barco = Ready();
  ASSERT_EQ(barco->LightBulbOff(), 0);
  EXPECT_EQ(m_Device.Received(), Bytes({0xFE, 0x00, 0x66, 0x66, 0xFF}));
  m_Device.ClearReceived();
  ASSERT_EQ(barco->SetOverallContrast(50), 0);
  EXPECT_EQ(m_Device.Received(),
            kvx::BarcoSIM5Projector::BuildFrame(0, Bytes({0xFD, 0x13, 0x0F}), Bytes({0x09, 0xF6})) +
                kvx::BarcoSIM5Projector::BuildFrame(0, Bytes({0xFD, 0x13, 0x11}), ""));
  int v = 0;
  barco->GetOverallContrast(v);
  EXPECT_EQ(v, 50);
  EXPECT_EQ(barco->SetOverallContrast(101), 149);
}

TEST_F(BarcoTest, AnswersDecideTheResult)
{
  auto barco = Ready();
  struct Case
  {
    char const *What;
    std::string Reply;
    int Result;
  } const cases[] = {
      {"stray bytes before the acknowledgement", Bytes({0x11, 0x22}) + Ack + Confirmed, 0},
      {"not confirmed", Ack + Bytes({0xFE, 0x00, 0x00, 0x02, 0x02, 0xFF}), 147},
      {"answer too short to confirm", Ack + Bytes({0xFE, 0x00, 0xFF}), 147},
      {"answer that never ends", Ack + Bytes({0xFE, 0x00}), 147},
      {"wrong acknowledgement", Bytes({0xFE, 0x01, 0x00, 0x06, 0x08, 0xFF}) + Confirmed, 137},
  };
  for (Case const &c : cases)
  {
    m_State.Replace = [&](std::string const &) { return c.Reply; };
    EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(barco->LightBulbOff()), c.Result)
        << c.What;
  }
  EXPECT_TRUE(m_Log.Contains("Projector 127.0.0.1: response "
                             "\\xfe\\x01\\x00\\x06\\x08\\xff\\xfe\\x00\\x00\\x01\\x01\\xff "
                             "disagrees with expected response \\xfe\\x01\\x00\\x06\\x07\\xff."));

  // A value beyond the bytes held.
  m_State.Replace = [&](std::string const &) { return Ack + Bytes({0xFE, 0x00, 0xFF}); };
  int on = 0;
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(barco->IsLightBulbOn(on)), 137);
}

TEST_F(BarcoTest, WithoutATransportNothingIsSent)
{
  auto barco = kvx::MakeNew<kvx::BarcoSIM5Projector>();
  char address[] = "127.0.0.1";
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(
                barco->InitializeProjector(address, NoFactory)),
            47);
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(barco->LightBulbOff()), 47);
  EXPECT_TRUE(m_Log.Contains("The connection to projector 127.0.0.1 has not been intialized."));
  EXPECT_EQ(barco->ShutterProjector(), 50);
  int v = 0;
  EXPECT_EQ(barco->GetOverallBrightness(v), 50);
  EXPECT_EQ(barco->SelectVideoInput(1), 0);
  EXPECT_EQ(m_Device.GetConnectionCount(), 0);
}

TEST_F(BarcoTest, DefaultsAndWhiteBalanceGoThroughTheDynaColorTable)
{
  auto barco = Ready();
  m_State.Answers[Bytes({0xFD, 0x15, 0x16, 0x01})] = DynaColorAnswer(0.3127, 0.329, 1.0);
  ASSERT_EQ(barco->SetDefaults(), 0);
  EXPECT_FALSE(m_Log.Contains("Expected the Luminance coordinate to be 1.0."));
  // Half of the white's luminance on each colour gives 50 everywhere.
  for (int c = 0; c < 3; ++c)
  {
    int v = -1;
    ASSERT_EQ(barco->GetPerColorContrast(c, v), 0);
    EXPECT_NEAR(v, 50, 1) << c;
  }
  int v = -1;
  barco->GetOverallContrast(v);
  EXPECT_EQ(v, 50);

  m_State.Frames.clear();
  ASSERT_EQ(barco->SetPerColorContrast(kvx::ProjectorConnection::ColorRed, 70), 0);
  ASSERT_EQ(m_State.Frames.size(), 3u); // read, write, send to formatter
  EXPECT_EQ(m_State.Frames[1].substr(2, 4), Bytes({0xFD, 0x15, 0x21, 0x01}));
  barco->GetPerColorContrast(0, v);
  EXPECT_EQ(v, 70);

  // Colours outside 0..2 are refused before anything is sent.
  m_State.Frames.clear();
  EXPECT_EQ(barco->SetPerColorContrast(3, 10), 149);
  EXPECT_TRUE(m_State.Frames.empty());
}
} // namespace

namespace
{
TEST_F(BarcoTest, AFailedExchangeKeepsTheConnectionForTheNextCommand)
{
  auto barco = Ready();
  int const before = m_Device.GetConnectionCount();
  m_State.Replace = [](std::string const &) { return Bytes({0xFE, 0x02}) + Confirmed; };
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(barco->LightBulbOff()), 137);
  m_State.Replace = {};
  ASSERT_EQ(barco->LightBulbOff(), 0);
  // The second command found the connection open and closed it afterwards.
  EXPECT_EQ(m_Device.GetConnectionCount(), before + 1);
  ASSERT_EQ(barco->LightBulbOff(), 0);
  EXPECT_EQ(m_Device.GetConnectionCount(), before + 2);
}
} // namespace
