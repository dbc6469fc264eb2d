#include "kvxSanyoEF60WarpEngine.h"

#include "kvxFakeClock.h"
#include "kvxImageTestSupport.h"
#include "kvxScriptedDevicePeer.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxWarpDriverTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace kvx
{
namespace
{
// The unit: text commands end in CR; after "TBIN" it takes a 32-byte header
// and the file it announces, then confirms.
struct EF60Device
{
  std::map<std::string, std::string> Answers;
  std::vector<std::string> Commands;
  std::vector<std::string> Files;
  bool InBinary = false;

  std::string operator()(std::string &pending)
  {
    std::string reply;
    for (;;)
    {
      if (InBinary)
      {
        if (pending.size() < 32)
        {
          return reply;
        }
        size_t const length = size_t((static_cast<unsigned char>(pending[18]) << 8) |
                                     static_cast<unsigned char>(pending[19]));
        if (pending.size() < 32 + length)
        {
          return reply;
        }
        Files.push_back(pending.substr(0, 32 + length));
        pending.erase(0, 32 + length);
        InBinary = false;
        reply += "OK\r\n";
        continue;
      }
      size_t const end = pending.find('\r');
      if (end == std::string::npos)
      {
        return reply;
      }
      std::string const command = pending.substr(0, end + 1);
      pending.erase(0, end + 1);
      Commands.push_back(command);
      InBinary = command == "TBIN_0010000\r";
      auto const it = Answers.find(command);
      reply += it != Answers.end()                      ? it->second
               : command.find('?') != std::string::npos ? "00\r\n"
                                                        : "OK\r\n";
    }
  }
};

class SanyoEF60WarpEngineTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_Clock->SetSleepHook([this](int64_t) { m_Device.Pump(); });
  }
  void TearDown() override { m_Clock->SetSleepHook({}); }

  SmartPointer<SanyoEF60WarpEngine> Ready()
  {
    auto engine = SmartPointer<SanyoEF60WarpEngine>::Take(SanyoEF60WarpEngine::New());
    EXPECT_EQ(engine->Initialize(m_Device.SlavePath().c_str()), 0);
    EXPECT_EQ(engine->SetEngineIndex(1), 0);
    m_Unit.Commands.clear();
    return engine;
  }

  std::string Information() const { return DirectoryInitializer::GetInformationDirectoryName(); }

  testing::LogCapture m_Log;
  std::shared_ptr<FakeClock> m_Clock = std::make_shared<FakeClock>();
  Clock::Scope m_Scope{m_Clock};
  EF60Device m_Unit;
  testing::PtyDevicePeer m_Device{std::ref(m_Unit)};
  testing::ScratchInstallation m_Install;
};

TEST_F(SanyoEF60WarpEngineTest, InitializeAsksTheStateAndSwitchesOff)
{
  auto engine = Ready();
  (void)engine;
  auto fresh = SmartPointer<SanyoEF60WarpEngine>::Take(SanyoEF60WarpEngine::New());
  ASSERT_EQ(fresh->Initialize(m_Device.SlavePath().c_str()), 0);
  EXPECT_EQ(m_Unit.Commands,
            std::vector<std::string>({"WARP_001????\r", "WARP_0010000\r", "BLEND0010000\r"}));
  EXPECT_EQ(fresh->BlankOutput(), 50);
  EXPECT_EQ(fresh->TuneMeshInTextureSpace("t"), 50);
  EXPECT_EQ(std::string(engine->GetFileName()), Information() + "SanyoProjector-reverse1.spw");
}

TEST_F(SanyoEF60WarpEngineTest, StateRepliesAreNumbers)
{
  auto engine = Ready();
  struct Case
  {
    std::string Reply;
    int Result, On;
  } const cases[] = {{"01\r\n", 0, 1}, {"00\r\n", 0, 0}, {"02\r\n", 1, -1}, {"1\r\n", 1, 7}};
  for (Case const &c : cases)
  {
    m_Unit.Answers["WARP_001????\r"] = c.Reply;
    int on = 7;
    EXPECT_EQ(engine->GetWarpingEnabled(on), c.Result) << c.Reply;
    EXPECT_EQ(on, c.On) << c.Reply;
  }
  EXPECT_TRUE(m_Log.Contains("Warp Status is Invalid"));
  EXPECT_TRUE(m_Log.Contains("Failed to Get the Expected Response"));
}

TEST_F(SanyoEF60WarpEngineTest, AFiveCharacterTextPassesTheFormButIsNoConfirmation)
{
  auto engine = Ready();
  m_Unit.Answers["WARP_0010001\r"] = "READY\r\n";
  std::string reply;
  EXPECT_EQ(engine->Exchange("WARP_0010001\r", SanyoEF60WarpEngine::TextReply, reply), 0);
  EXPECT_EQ(reply, "READY");
  EXPECT_EQ(engine->WarpOn(), 1);
  EXPECT_TRUE(m_Log.Contains("Failed to Turn Warping On."));
  m_Unit.Answers["BLEND0010001\r"] = "OK\r\n";
  EXPECT_EQ(engine->BlendOn(), 0);
}

TEST_F(SanyoEF60WarpEngineTest, BinaryFilesGoUpWithTheirHeader)
{
  auto engine = Ready();
  std::string map(1000, '\0');
  unsigned sum = 0;
  for (size_t i = 0; i < map.size(); ++i)
  {
    map[i] = char(i * 7);
    sum += static_cast<unsigned char>(map[i]);
  }
  std::string const path = m_Install.Temp() + "a_Warp.x";
  testing::WriteFile(path, map);
  ASSERT_EQ(engine->SendBinaryFile(path), 0);
  EXPECT_EQ(m_Unit.Commands, std::vector<std::string>({"TBIN_0010000\r"}));
  ASSERT_EQ(m_Unit.Files.size(), 1u);
  std::string const &sent = m_Unit.Files[0];
  EXPECT_EQ(sent.substr(0, 10), std::string("SANYO   \0\1", 10));
  EXPECT_EQ(sent.substr(10, 2), std::string("\0\0", 2)); // type 0: x map
  EXPECT_EQ(sent.substr(18, 2), std::string("\x03\xE8", 2));
  EXPECT_EQ(static_cast<unsigned char>(sent[20]), (sum >> 8) & 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(sent[21]), sum & 0xFF);
  EXPECT_EQ(sent.substr(22, 10), std::string(10, '\0'));
  EXPECT_EQ(sent.substr(32), map);

  testing::WriteFile(m_Install.Temp() + "a_Warp.q", "x");
  EXPECT_EQ(engine->SendBinaryFile(m_Install.Temp() + "a_Warp.q"), 1);
  EXPECT_TRUE(m_Log.Contains("Unrecognized File Extension."));
}

TEST_F(SanyoEF60WarpEngineTest, HorizontalMaskRampsOverTheLeftOverlap)
{
  auto engine = Ready();
  Vector2 quad[4] = {{0, 0}, {99, 0}, {0, 767}, {99, 767}};
  ASSERT_EQ(engine->SetOverlap(quad, 0), 0);
  EXPECT_EQ(engine->SetOverlap(quad, 2), 1);
  ASSERT_EQ(engine->Update(), 1); // resolution code 00 is not supported
  ASSERT_EQ(engine->CreateBlendMasks(), 0);
  std::string const h = testing::ReadFile(m_Install.Temp() + "SanyoProjector-reverse1_Blend.h");
  ASSERT_EQ(h.size(), 1024u);
  EXPECT_EQ(h.substr(100), std::string(924, char(64)));
  EXPECT_EQ(static_cast<unsigned char>(h[0]), 128);
  EXPECT_EQ(static_cast<unsigned char>(h[99]), 192);
  for (int i = 1; i < 100; ++i)
  {
    EXPECT_GE(static_cast<unsigned char>(h[i]), static_cast<unsigned char>(h[i - 1]));
  }
  EXPECT_EQ(testing::ReadFile(m_Install.Temp() + "SanyoProjector-reverse1_Blend.v"),
            std::string(768, char(64)));
  auto const falling = SanyoEF60WarpEngine::Ramp(50, true);
  EXPECT_EQ(falling.front(), 192);
  EXPECT_EQ(falling.back(), 128);
}

std::string GridFile(int columns, int rows)
{
  std::string text = "[Info]\nName=test\n\n[Grid]\n";
  for (int j = 0; j < rows; ++j)
  {
    for (int i = 0; i < columns; ++i)
    {
      text += "Point[" + std::to_string(i) + "][" + std::to_string(j) +
              "]x=" + std::to_string(i * 100 + 5) + "\r\n";
      text += "Point[" + std::to_string(i) + "][" + std::to_string(j) +
              "]y=" + std::to_string(j * 100) + "\r\n";
    }
  }
  return text + "\n[Other]\nPoint[9][9]x=1\n";
}

TEST_F(SanyoEF60WarpEngineTest, CornersComeFromTheGridSection)
{
  auto engine = Ready();
  testing::WriteFile(engine->GetFileName(), GridFile(3, 2));
  Vector2 c[4];
  ASSERT_EQ(engine->GetCorners(c), 0);
  EXPECT_FLOAT_EQ(c[0].Getx(), 0.5f);
  EXPECT_FLOAT_EQ(c[1].Getx(), 20.5f);
  EXPECT_FLOAT_EQ(c[2].Gety(), 10.0f);
  EXPECT_FLOAT_EQ(c[3].Getx(), 20.5f);
  EXPECT_FLOAT_EQ(c[3].Gety(), 10.0f);

  auto other = Ready();
  testing::WriteFile(other->GetFileName(), "[Info]\nName=x\n");
  EXPECT_EQ(other->GetCorners(c), 1);
  EXPECT_TRUE(m_Log.Contains("[Grid] tag not found"));
  testing::WriteFile(other->GetFileName(), "[Grid]\nPoint[0][0]x 3\n");
  EXPECT_EQ(other->GetCorners(c), 1);
  EXPECT_TRUE(m_Log.Contains("Malformed line"));
}

TEST_F(SanyoEF60WarpEngineTest, AGridIndexNoGridReachesIsRefused)
{
  Vector2 c[4];
  for (char const *key : {"Point[2147483647][0]x", "Point[0][99999999999]y", "Point[10000][0]x"})
  {
    auto engine = Ready();
    testing::WriteFile(engine->GetFileName(),
                       "[Grid]\nPoint[0][0]x=5\n" + std::string(key) + "=5\n");
    EXPECT_EQ(engine->GetCorners(c), 1) << key;
    EXPECT_TRUE(m_Log.Contains("Grid index beyond 9999")) << key;
  }
  auto engine = Ready();
  testing::WriteFile(engine->GetFileName(), "[Grid]\nPoint[9999][0]x=5\nPoint[0][0]x=5\n");
  EXPECT_EQ(engine->GetCorners(c), 0);
}

TEST_F(SanyoEF60WarpEngineTest, UpdateRunsTheHelpersAndUploadsTheMaps)
{
  testing::FakeSiliconOptixHelpers helpers;
  auto engine = Ready();
  testing::WriteFile(engine->GetFileName(), GridFile(3, 2));
  m_Unit.Answers["INR__001????\r"] = "03\r\n";
  m_Unit.Answers["OUTR_001????\r"] = "05\r\n";
  ASSERT_EQ(engine->Update(), 0);
  std::string const t = m_Install.Temp() + "SanyoProjector-reverse1";
  std::vector<std::string> const calls = helpers.Calls();
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[0], "invseparate " + t + "_Grid.txt " + t + "_pass1.txt " + t + "_pass2.txt " +
                          t + "_status.txt");
  EXPECT_EQ(calls[1], "Xfit " + t + "_pass1.txt 0 2 " + t + "_offsetCoeffX.txt " + t +
                          "_anchorCoeffX.txt " + t + "_status.txt");
  EXPECT_EQ(calls[3], "CmdW1MapScaler " + t + "_offsetCoeffX.txt " + t + "_anchorCoeffX.txt " + t +
                          "_offsetCoeffY.txt " + t + "_anchorCoeffY.txt " +
                          "1024 768 1400 1050 1024 768 1024 768 175 175 " + t +
                          "_newAnchorCoeffX.txt " + t + "_newOffsetCoeffX.txt " + t +
                          "_newAnchorCoeffY.txt " + t + "_newOffsetCoeffY.txt");
  EXPECT_EQ(calls[5], "W1CoefficientParser " + t + "_newOffsetCoeffY.txt " + t +
                          "_newAnchorCoeffY.txt " + t + "_Warp.y");
  std::string const grid = testing::ReadFile(t + "_Grid.txt");
  std::string const head = "1\n2\n3\n1024\n768\n1024\n768\n1\n1\n1\n1\n0.5\t0\n";
  EXPECT_EQ(grid.substr(0, head.size()), head);
  ASSERT_EQ(m_Unit.Files.size(), 2u);
  EXPECT_EQ(m_Unit.Files[0].substr(12, 4), std::string("\0\3\0\5", 4));
  EXPECT_EQ(m_Unit.Files[1].substr(32), "W1CoefficientParser output");
}

TEST_F(SanyoEF60WarpEngineTest, AFailingHelperGivesItsCode)
{
  testing::FakeSiliconOptixHelpers helpers("Yfit");
  auto engine = Ready();
  testing::WriteFile(engine->GetFileName(), GridFile(3, 2));
  m_Unit.Answers["INR__001????\r"] = "03\r\n";
  EXPECT_EQ(engine->Update() & 0x7FFF, 134);
  EXPECT_TRUE(m_Log.Contains("Failed to run executable: Yfit"));
  EXPECT_TRUE(m_Log.Contains("Failed to Fit the Grid: Y Part."));
  EXPECT_TRUE(m_Unit.Files.empty());
}
} // namespace
} // namespace kvx
