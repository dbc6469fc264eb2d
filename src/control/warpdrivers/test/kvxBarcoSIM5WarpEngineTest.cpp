#include "kvxBarcoSIM5WarpEngine.h"

#include "kvxByteStrings.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorHelper.h"
#include "kvxFTPServerFixture.h"
#include "kvxFakeClock.h"
#include "kvxFramedProjectorProtocol.h"
#include "kvxImageTestSupport.h"
#include "kvxScriptedDevicePeer.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace kvx
{
namespace
{
using testing::Bytes;

std::string const Ack = Bytes({0xFE, 0x01, 0x00, 0x06, 0x07, 0xFF});
std::string const Confirmed = Bytes({0xFE, 0x00, 0x00, 0x01, 0x01, 0xFF});
constexpr int BlockSize = 76 + 2 * 17 * 17 * 2;

std::string Escape(std::string const &data)
{
  std::string out;
  for (char c : data)
  {
    unsigned char const b = static_cast<unsigned char>(c);
    out += b == 0x80   ? Bytes({0x80, 0x00})
           : b == 0xFE ? Bytes({0x80, 0x7E})
           : b == 0xFF ? Bytes({0x80, 0x7F})
                       : std::string(1, c);
  }
  return out;
}

std::string Unescape(std::string const &data)
{
  std::string out;
  for (size_t i = 0; i < data.size(); ++i)
  {
    unsigned char const b = static_cast<unsigned char>(data[i]);
    if (b == 0x80 && i + 1 < data.size())
    {
      unsigned char const n = static_cast<unsigned char>(data[++i]);
      out += char(n == 0x7E ? 0xFE : n == 0x7F ? 0xFF : 0x80);
    }
    else
    {
      out += data[i];
    }
  }
  return out;
}

// The module: every frame gets the acknowledgement and an answer. It holds
// one warp block (warp number 01) and keeps the last one written.
struct SIM5Device
{
  std::vector<std::string> Frames;
  std::string Block;
  std::string Written;
  bool PowerOn = true;
  std::function<std::string(std::string const &)> Replace;

  SIM5Device()
  {
    for (int i = 0; i < BlockSize; ++i)
    {
      Block += char(i < 76 ? 0xA0 + (i % 16) : 0x11);
    }
    Block[80] = char(0xFE); // a table byte the read must unescape
  }

  std::string Answer(std::string const &frame)
  {
    if (Replace)
    {
      return Replace(frame);
    }
    unsigned char const c0 = static_cast<unsigned char>(frame[2]);
    unsigned char const c1 = frame.size() > 3 ? static_cast<unsigned char>(frame[3]) : 0;
    if (c0 == 0x67)
    {
      return Ack + Bytes({0xFE, 0x00, 0x67, PowerOn ? 0x01 : 0x00, 0x00, 0xFF});
    }
    if (c0 == 0xFA && c1 == 0xD8)
    {
      // The module's own frames carry its address 01.
      return Ack + Bytes({0xFE, 0x01, 0xFA, 0xD8, '0', '1', 0x00, 0x00, 0xFF});
    }
    if (c0 == 0xFA && c1 == 0xBF)
    {
      return Ack + Bytes({0xFE, 0x00, 0xFA, 0xBF, 0x00, 0x01}) + Escape(Block) +
             Bytes({0x00, 0xFF});
    }
    if (c0 == 0xFA && c1 == 0xC0)
    {
      // Data and checksum, unescaped; the checksum is the last byte.
      Written = Unescape(frame.substr(5, frame.size() - 6));
      Written.pop_back();
    }
    return Ack + Confirmed;
  }

  std::string operator()(std::string &pending)
  {
    std::string reply;
    std::string::size_type end;
    while ((end = pending.find('\xFF')) != std::string::npos)
    {
      std::string const frame = pending.substr(0, end + 1);
      pending.erase(0, end + 1);
      Frames.push_back(frame);
      reply += Answer(frame);
    }
    return reply;
  }
};

class BarcoSIM5WarpEngineTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_Clock->SetSleepHook([this](int64_t) { m_Device.Pump(); });
  }
  void TearDown() override { m_Clock->SetSleepHook({}); }

  SmartPointer<BarcoSIM5WarpEngine> Ready()
  {
    auto engine = SmartPointer<BarcoSIM5WarpEngine>::Take(BarcoSIM5WarpEngine::New());
    EXPECT_EQ(engine->Initialize("127.0.0.1"), 0);
    EXPECT_EQ(engine->SetEngineIndex(2), 0);
    m_State.Frames.clear();
    m_State.Written.clear();
    return engine;
  }

  std::string Calibration() const { return DirectoryInitializer::GetCalibrationDirectoryName(); }

  testing::LogCapture m_Log;
  std::shared_ptr<FakeClock> m_Clock = std::make_shared<FakeClock>();
  Clock::Scope m_Scope{m_Clock};
  SIM5Device m_State;
  testing::LoopbackDevicePeer m_Device{std::ref(m_State)};
  testing::ScratchInstallation m_Install{
      "BarcoTCPPortNumber = " + std::to_string(m_Device.GetPort()) + "\nFTPPortNumber = 1\n"};
};

TEST_F(BarcoSIM5WarpEngineTest, InitializeChecksPowersAndResets)
{
  m_State.PowerOn = false; // an even power byte
  auto engine = SmartPointer<BarcoSIM5WarpEngine>::Take(BarcoSIM5WarpEngine::New());
  ASSERT_EQ(engine->Initialize("127.0.0.1"), 0);
  ASSERT_GE(m_State.Frames.size(), 4u);
  EXPECT_EQ(m_State.Frames[0], Bytes({0xFE, 0x00, 0x00, 0x01, 0x01, 0x02, 0xFF}));
  EXPECT_EQ(m_State.Frames[1], Bytes({0xFE, 0x00, 0x67, 0x67, 0xFF}));
  EXPECT_EQ(m_State.Frames[2], Bytes({0xFE, 0x00, 0x65, 0x65, 0xFF}));
  EXPECT_EQ(m_State.Frames[3], Bytes({0xFE, 0x00, 0xFA, 0xD8, 0xD2, 0xFF}));
  EXPECT_EQ(m_State.Frames[4], Bytes({0xFE, 0x00, 0xFA, 0xBF, 0x00, 0xB9, 0xFF}));
  EXPECT_EQ(m_State.Frames.back(), Bytes({0xFE, 0x00, 0xF5, 0x05, 0xFA, 0xFF}));

  m_State.PowerOn = true;
  m_State.Frames.clear();
  ASSERT_EQ(engine->Initialize("127.0.0.1"), 0);
  EXPECT_NE(m_State.Frames[2], Bytes({0xFE, 0x00, 0x65, 0x65, 0xFF}));
}

TEST_F(BarcoSIM5WarpEngineTest, WarpOffZeroesTheTablesAndKeepsTheHeader)
{
  auto engine = Ready();
  ASSERT_EQ(engine->WarpOff(), 0);
  ASSERT_EQ(int(m_State.Written.size()), BlockSize);
  EXPECT_EQ(m_State.Written.substr(0, 76), m_State.Block.substr(0, 76));
  EXPECT_EQ(m_State.Written.substr(76), std::string(BlockSize - 76, '\0'));
  int on = 1;
  engine->GetWarpingEnabled(on);
  EXPECT_EQ(on, 0);
}

TEST_F(BarcoSIM5WarpEngineTest, WarpOnWritesTheFileBigEndianAndEscaped)
{
  auto engine = Ready();
  std::string file = "# Barco warp\n\n";
  for (int r = 0; r < 34; ++r)
  {
    for (int c = 0; c < 17; ++c)
    {
      // Entry (0, 0) of x is 255: its low byte goes out as 80 7F.
      file += std::to_string(r == 0 && c == 0 ? 255 : r < 17 ? -c : r * 100 + c) + " ";
    }
    file += r == 5 ? "\r\n# between rows\n\n" : "\n";
  }
  testing::WriteFile(Calibration() + "Barco-forward2.txt", file);
  ASSERT_EQ(engine->WarpOn(), 0);
  ASSERT_EQ(int(m_State.Written.size()), BlockSize);
  EXPECT_EQ(m_State.Written.substr(76, 4), Bytes({0x00, 0xFF, 0xFF, 0xFF}));
  int const y0 = 76 + 17 * 17 * 2;
  EXPECT_EQ(m_State.Written.substr(y0, 2), Bytes({(1700 >> 8), 1700 & 0xFF}));
  EXPECT_NE(m_State.Frames.back().find(Bytes({0x80, 0x7F})), std::string::npos);
  int on = 0;
  engine->GetWarpingEnabled(on);
  EXPECT_EQ(on, 1);

  BarcoSIM5WarpEngine::Table x, y, x2, y2;
  ASSERT_EQ(BarcoSIM5WarpEngine::ReadWarpFile((Calibration() + "Barco-forward2.txt").c_str(), x, y),
            0);
  std::string stripped;
  std::istringstream lines(file);
  for (std::string line; std::getline(lines, line);)
  {
    if (!line.empty() && line[0] != '#' && line != "\r")
    {
      stripped += line + "\n";
    }
  }
  testing::WriteFile(Calibration() + "plain.txt", stripped);
  ASSERT_EQ(BarcoSIM5WarpEngine::ReadWarpFile((Calibration() + "plain.txt").c_str(), x2, y2), 0);
  EXPECT_EQ(x, x2);
  EXPECT_EQ(y, y2);
}

TEST_F(BarcoSIM5WarpEngineTest, ShortAndMissingWarpFiles)
{
  auto engine = Ready();
  testing::WriteFile(Calibration() + "short.txt", "1 2 3\n4\n");
  BarcoSIM5WarpEngine::Table x, y;
  ASSERT_EQ(BarcoSIM5WarpEngine::ReadWarpFile((Calibration() + "short.txt").c_str(), x, y), 0);
  EXPECT_EQ(x[2], 3);
  EXPECT_EQ(x[3], 0);
  EXPECT_EQ(x[17], 4);
  EXPECT_EQ(y[0], 0);
  EXPECT_EQ(ErrorHelper::GetErrorWithoutCustomMessageFlag(engine->WarpOn()), 25);
}

TEST_F(BarcoSIM5WarpEngineTest, FramesEscapeTheChecksumAndCountEscapedBytes)
{
  // A checksum of FE: 00 + FA + C0 + 00 + data sums to FE.
  std::string const frame =
      FramedProjectorProtocol::BuildFrame(0, Bytes({0xFA, 0xC0, 0x00}), Bytes({0x44}));
  EXPECT_EQ(frame, Bytes({0xFE, 0x00, 0xFA, 0xC0, 0x00, 0x44, 0x80, 0x7E, 0xFF}));
  // A data byte FF counts as 80 and 7F.
  std::string const ff = FramedProjectorProtocol::BuildFrame(0, Bytes({0x01}), Bytes({0xFF}));
  EXPECT_EQ(ff, Bytes({0xFE, 0x00, 0x01, 0x80, 0x7F, (0x01 + 0x80 + 0x7F) & 0xFF, 0xFF}));
}

TEST_F(BarcoSIM5WarpEngineTest, RepliesAreCheckedAgainstTheAcknowledgement)
{
  auto engine = Ready();
  m_State.Replace = [](std::string const &) { return Bytes({0x11, 0x22}) + Ack + Confirmed; };
  EXPECT_EQ(engine->BlankOutput(), 0);
  EXPECT_EQ(m_State.Frames.back(), Bytes({0xFE, 0x00, 0x20, 0x3E, 0x01, 0x5F, 0xFF}));

  m_State.Replace = [](std::string const &) {
    return Bytes({0xFE, 0x01, 0x00, 0x15, 0x07, 0xFF}) + Confirmed;
  };
  int const r = engine->UnBlankOutput();
  EXPECT_EQ(ErrorHelper::GetErrorWithoutCustomMessageFlag(r), 137);
  EXPECT_TRUE(m_Log.Contains("response \\xfe\\x01\\x00\\x15\\x07\\xff disagrees with expected "
                             "response \\xfe\\x01\\x00\\x06\\x07\\xff."));

  // Refused, or no warp number in the answer.
  m_State.Replace = [](std::string const &) {
    return Ack + Bytes({0xFE, 0x00, 0x00, 0x02, 0x02, 0xFF});
  };
  auto refused = SmartPointer<BarcoSIM5WarpEngine>::Take(BarcoSIM5WarpEngine::New());
  EXPECT_EQ(ErrorHelper::GetErrorWithoutCustomMessageFlag(refused->Initialize("127.0.0.1")), 124);
  EXPECT_EQ(ErrorHelper::GetErrorWithoutCustomMessageFlag(engine->WarpOff()), 137);

  auto fresh = SmartPointer<BarcoSIM5WarpEngine>::Take(BarcoSIM5WarpEngine::New());
  EXPECT_EQ(ErrorHelper::GetErrorWithoutCustomMessageFlag(fresh->BlankOutput()), 47);
}

TEST_F(BarcoSIM5WarpEngineTest, BlendUploadsTheBitmapAndIgnoresAFailedUpload)
{
  testing::ScratchDir root;
  std::filesystem::create_directories(root.File("alpha_plane"));
  testing::FTPServer server(root.Path(), "QUILM", "QUILM");
  ASSERT_GT(server.GetPort(), 0);
  testing::ScratchInstallation install{
      "BarcoTCPPortNumber = " + std::to_string(m_Device.GetPort()) +
      "\nFTPPortNumber = " + std::to_string(server.GetPort()) + "\n"};
  auto engine = Ready();
  testing::WriteFile(Calibration() + "BarcoBlend2.bmp", "BM blend of engine 2");
  ASSERT_EQ(engine->BlendOn(), 0);
  EXPECT_EQ(m_State.Frames.back(), Bytes({0xFE, 0x00, 0xF5, 0x04, 0xF9, 0xFF}));
  EXPECT_EQ(testing::ReadFile(root.File("alpha_plane/white.bmp")), "BM blend of engine 2");
  int on = 0;
  engine->GetBlendingEnabled(on);
  EXPECT_EQ(on, 1);
  EXPECT_FALSE(m_Log.Contains("QUILM"));

  // No white bitmap: the upload fails, the blend is off all the same.
  ASSERT_EQ(engine->BlendOff(), 0);
  engine->GetBlendingEnabled(on);
  EXPECT_EQ(on, 0);
}

TEST_F(BarcoSIM5WarpEngineTest, PlainOperations)
{
  auto engine = SmartPointer<BarcoSIM5WarpEngine>::Take(BarcoSIM5WarpEngine::New());
  EXPECT_EQ(engine->GetInResX(), 1400);
  EXPECT_EQ(engine->GetOutResY(), 1050);
  EXPECT_EQ(engine->Disconnect(), 0);
  EXPECT_TRUE(m_Log.Contains("Already disconnected."));
  Vector2 c[4];
  EXPECT_EQ(engine->GetCorners(c), 0);
  EXPECT_EQ(c[3].Getx(), 1.0f);
  EXPECT_EQ(c[1].Gety(), 0.0f);
  EXPECT_EQ(engine->SetOverlap(c, 7), 0);
  EXPECT_EQ(engine->TuneMeshInTextureSpace("x"), 50);
  EXPECT_EQ(engine->SetEngineIndex(4), 0);
  EXPECT_EQ(std::string(engine->GetFileName()), Calibration() + "Barco-forward4.txt");
}
} // namespace
} // namespace kvx
