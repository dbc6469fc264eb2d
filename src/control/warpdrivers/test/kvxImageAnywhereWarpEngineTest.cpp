#include "kvxImageAnywhereWarpEngine.h"

#include "kvxDeprecatedSerialPort.h"
#include "kvxErrorHelper.h"
#include "kvxFakeClock.h"
#include "kvxImageTestSupport.h"
#include "kvxScriptedDevicePeer.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxWarpDriverTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace kvx
{
namespace
{
unsigned LittleEndian(std::string const &s, size_t at, int bytes)
{
  unsigned v = 0;
  for (int i = bytes - 1; i >= 0; --i)
  {
    v = (v << 8) | static_cast<unsigned char>(s[at + size_t(i)]);
  }
  return v;
}

// The box: 9-character commands are confirmed with "X" LF CR, flash chunks
// with "F" 01 "E"; a lone carriage return gets no answer.
struct Box
{
  std::vector<std::string> Commands;
  std::vector<std::string> Chunks;
  int CarriageReturns = 0;
  std::string CommandReply = "X\n\r";

  std::string operator()(std::string &pending)
  {
    std::string reply;
    while (!pending.empty())
    {
      if (pending[0] == '\r')
      {
        ++CarriageReturns;
        pending.erase(0, 1);
        continue;
      }
      if (pending[0] == 0x46)
      {
        if (pending.size() < 5)
        {
          return reply;
        }
        size_t const size = pending[2] == 'S' ? 9 : LittleEndian(pending, 3, 2);
        if (pending.size() < size)
        {
          return reply;
        }
        Chunks.push_back(pending.substr(0, size));
        pending.erase(0, size);
        reply += "\x46\x01\x45";
        continue;
      }
      if (pending.size() < 9)
      {
        return reply;
      }
      Commands.push_back(pending.substr(0, 9));
      pending.erase(0, 9);
      reply += CommandReply;
    }
    return reply;
  }
};

class ImageAnywhereWarpEngineTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_Clock->SetSleepHook([this](int64_t) { m_Device.Pump(); });
  }
  void TearDown() override { m_Clock->SetSleepHook({}); }

  SmartPointer<ImageAnywhereWarpEngine> Ready()
  {
    auto engine = SmartPointer<ImageAnywhereWarpEngine>::Take(ImageAnywhereWarpEngine::New());
    EXPECT_EQ(engine->Initialize(m_Device.SlavePath().c_str()), 0);
    EXPECT_EQ(engine->SetEngineIndex(0), 0);
    m_Box.Commands.clear();
    m_Box.Chunks.clear();
    return engine;
  }

  std::string Information() const { return DirectoryInitializer::GetInformationDirectoryName(); }

  testing::LogCapture m_Log;
  std::shared_ptr<FakeClock> m_Clock = std::make_shared<FakeClock>();
  Clock::Scope m_Scope{m_Clock};
  Box m_Box;
  testing::PtyDevicePeer m_Device{std::ref(m_Box)};
  testing::ScratchInstallation m_Install{"UploadSiliconOptixIdentityWarp = 0\n"
                                         "RunExecutableInThread = 0\n"};
};

TEST(ImageAnywhereWarpEngine, FlashLayoutAndCommands)
{
  EXPECT_EQ(ImageAnywhereWarpEngine::SelectCommand(1 + 1), "A00Fjc000");
  EXPECT_EQ(ImageAnywhereWarpEngine::BaseAddress(1), 737u * 131072u);
  EXPECT_EQ(ImageAnywhereWarpEngine::BaseAddress(0), 96468992u);
  std::string const erase = ImageAnywhereWarpEngine::EraseChunk(1);
  EXPECT_EQ(erase.substr(0, 6), std::string("\x46\x01\x53\x09\x00\x02", 6));
  EXPECT_EQ(LittleEndian(erase, 6, 2), 450u);
  std::string const data = ImageAnywhereWarpEngine::DataChunk(0x01020304, "abc");
  EXPECT_EQ(LittleEndian(data, 3, 2), 15u);
  EXPECT_EQ(LittleEndian(data, 5, 4), 0x01020304u);
  EXPECT_EQ(LittleEndian(data, 9, 2), 3u);
  EXPECT_EQ(data.substr(11), "abc");
  EXPECT_EQ(ImageAnywhereWarpEngine::EdgeMask(true, false, true, false), '7');
  EXPECT_EQ(ImageAnywhereWarpEngine::EdgeMask(true, true, false, true), 'B');
  EXPECT_EQ(ImageAnywhereWarpEngine::EdgeMask(false, false, false, false), 0);
}

TEST(ImageAnywhereWarpEngine, ShortComNamesAreAlwaysLocalPorts)
{
  testing::ScopedSettings settings("SerialPortType = PassthroughSerialPort\n");
  EXPECT_EQ(ImageAnywhereWarpEngine::SerialPortTypeFor("COM3"), "SerialPort");
  EXPECT_EQ(ImageAnywhereWarpEngine::SerialPortTypeFor("COM12"), "SerialPort");
  EXPECT_EQ(ImageAnywhereWarpEngine::SerialPortTypeFor("COM123"), "PassthroughSerialPort");
  EXPECT_EQ(ImageAnywhereWarpEngine::SerialPortTypeFor("/dev/ttyS0"), "PassthroughSerialPort");
}

TEST_F(ImageAnywhereWarpEngineTest, InitializeWithoutIdentityUploadSelectsTheIdentityOnly)
{
  auto engine = SmartPointer<ImageAnywhereWarpEngine>::Take(ImageAnywhereWarpEngine::New());
  ASSERT_EQ(engine->Initialize(m_Device.SlavePath().c_str()), 0);
  EXPECT_EQ(m_Box.Commands,
            std::vector<std::string>({"A00Bb0000", "A00ZA0000", "A00ZC0000", "A00ZB0000",
                                      "A00ZD0000", "A00Fjb000", "A00Zz0000"}));
  EXPECT_TRUE(m_Box.Chunks.empty());
  m_Box.Commands.clear();
  ASSERT_EQ(engine->BlankOutput(), 0);
  ASSERT_EQ(engine->BlankOutput(), 0);
  ASSERT_EQ(engine->UnBlankOutput(), 0);
  EXPECT_EQ(m_Box.Commands, std::vector<std::string>({"A00Zo0000", "A00Zp0000", "A00Zq0000",
                                                      "A00Zr0000", "A00Zs0000", "A00Zt0000"}));
}

TEST_F(ImageAnywhereWarpEngineTest, FilesGoOutInChunksOf1024Bytes)
{
  auto engine = Ready();
  struct Case
  {
    size_t Size;
    std::vector<unsigned> Payloads;
  } const cases[] = {{2500, {1024, 1024, 452}}, {2048, {1024, 1024, 0}}};
  unsigned const a = ImageAnywhereWarpEngine::BaseAddress(1) + 138;
  for (Case const &c : cases)
  {
    m_Box.Chunks.clear();
    std::string const path = m_Install.Temp() + "file.x";
    testing::WriteFile(path, std::string(c.Size, char(0xAB)));
    ASSERT_EQ(engine->SendFile(path, a), 0);
    ASSERT_EQ(m_Box.Chunks.size(), c.Payloads.size());
    for (size_t i = 0; i < c.Payloads.size(); ++i)
    {
      std::string const &chunk = m_Box.Chunks[i];
      EXPECT_EQ(LittleEndian(chunk, 9, 2), c.Payloads[i]);
      EXPECT_EQ(LittleEndian(chunk, 5, 4), a + 1024 * unsigned(i));
      unsigned sum = 0;
      for (char ch : chunk)
      {
        sum += static_cast<unsigned char>(ch);
      }
      EXPECT_EQ(sum % 256, 0u);
    }
  }
  EXPECT_EQ(ErrorHelper::GetErrorWithoutCustomMessageFlag(engine->SendFile("/nonexistent", a)), 25);
}

TEST_F(ImageAnywhereWarpEngineTest, IdentityUploadFlashesMemoryZero)
{
  testing::ScopedSettings upload("UploadSiliconOptixIdentityWarp = 1\n");
  auto engine = SmartPointer<ImageAnywhereWarpEngine>::Take(ImageAnywhereWarpEngine::New());
  EXPECT_EQ(engine->Initialize(m_Device.SlavePath().c_str()), 135);
  EXPECT_TRUE(m_Log.Contains("Could not find Identity Warp File"));

  testing::WriteFile(Information() + "SiliconOptixIdentityWarp.x", std::string(10, 'x'));
  testing::WriteFile(Information() + "SiliconOptixIdentityWarp.y", std::string(20, 'y'));
  m_Box.Chunks.clear();
  m_Box.Commands.clear();
  ASSERT_EQ(engine->WarpOff(), 0);
  ASSERT_EQ(m_Box.Chunks.size(), 4u);
  EXPECT_EQ(LittleEndian(m_Box.Chunks[0], 6, 2), 448u);
  EXPECT_EQ(LittleEndian(m_Box.Chunks[1], 5, 4), 96468992u);
  EXPECT_EQ(m_Box.Chunks[1].substr(11, 8), "Discrete");
  EXPECT_EQ(LittleEndian(m_Box.Chunks[2], 5, 4), 96469130u);
  EXPECT_EQ(LittleEndian(m_Box.Chunks[3], 5, 4), 96485376u);
  EXPECT_EQ(m_Box.CarriageReturns, 1);
  EXPECT_EQ(m_Box.Commands.back(), "A00Fjb000");
}

// A port on which a lone carriage return does not go out.
class NoCarriageReturnPort : public DeprecatedSerialPort
{
public:
  int SendData(unsigned long waitMs, char const *text) override
  {
    return std::string(text) == "\r" ? 0 : DeprecatedSerialPort::SendData(waitMs, text);
  }
  using DeprecatedSerialPort::SendData;
};

class NoCarriageReturnEngine : public ImageAnywhereWarpEngine
{
public:
  kvxNewMacro(NoCarriageReturnEngine);

protected:
  DeprecatedSerialPort *NewSerialPort(std::string const &) override
  {
    return new NoCarriageReturnPort;
  }
};

TEST_F(ImageAnywhereWarpEngineTest, ACarriageReturnThatDoesNotGoOutFailsTheUpload)
{
  auto engine = SmartPointer<NoCarriageReturnEngine>::Take(NoCarriageReturnEngine::New());
  ASSERT_EQ(engine->Initialize(m_Device.SlavePath().c_str()), 0);
  testing::ScopedSettings upload("UploadSiliconOptixIdentityWarp = 1\n");
  testing::WriteFile(Information() + "SiliconOptixIdentityWarp.x", std::string(10, 'x'));
  testing::WriteFile(Information() + "SiliconOptixIdentityWarp.y", std::string(20, 'y'));
  m_Box.Commands.clear();
  m_Box.Chunks.clear();
  int const r = engine->WarpOff();
  EXPECT_EQ(ErrorHelper::GetErrorWithoutCustomMessageFlag(r), 140);
  EXPECT_TRUE(m_Log.Contains("Unable to Send Carriage Return"));
  EXPECT_EQ(m_Box.Chunks.size(), 4u); // the maps went out
  EXPECT_EQ(m_Box.CarriageReturns, 0);
  // The identity map is not selected after a flash that was not closed.
  EXPECT_NE(m_Box.Commands.back(), "A00Fjb000");
}

TEST_F(ImageAnywhereWarpEngineTest, UnconfirmedCommandsAreTriedFourTimes)
{
  auto engine = Ready();
  m_Box.CommandReply = "E\n\r";
  int const r = engine->WarpOn();
  EXPECT_EQ(ErrorHelper::GetErrorWithoutCustomMessageFlag(r), 137);
  EXPECT_EQ(m_Box.Commands.size(), 4u);
  EXPECT_NE(std::string(ErrorHelper::GetErrorMessage(r)).find("ImageAnywhere box for display 1, "),
            std::string::npos);
  int on = 1;
  engine->GetWarpingEnabled(on);
  EXPECT_EQ(on, 0);
  auto unopened = SmartPointer<ImageAnywhereWarpEngine>::Take(ImageAnywhereWarpEngine::New());
  EXPECT_EQ(unopened->SendCommand("A00Zz1000"), 139);
}

void WriteGrid(std::string const &path, double x0 = 0)
{
  testing::WriteFile(path, "0 2 2 1024 768 1024 768 0 0 0 0\n" + std::to_string(x0) +
                               " 0\n1023 0\n0 767\n1023 767\n");
}

TEST_F(ImageAnywhereWarpEngineTest, UpdateFlashesTheMapsAndSendsTheBlend)
{
  testing::FakeSiliconOptixHelpers helpers;
  auto engine = Ready();
  WriteGrid(engine->GetFileName(), 5);
  Vector2 corners[4];
  ASSERT_EQ(engine->GetCorners(corners), 0);
  EXPECT_FLOAT_EQ(corners[0].Getx(), 5.0f);
  EXPECT_FLOAT_EQ(corners[3].Gety(), 767.0f);
  engine->SetDisplaySignalResolution(1024, 768);
  engine->SetEnableBlending(true);
  Vector2 left[4] = {{0, 0}, {300, 0}, {0, 767}, {300, 767}};
  Vector2 top[4] = {{0, 0}, {1023, 0}, {0, 10}, {1023, 10}};
  ASSERT_EQ(engine->SetOverlap(left, 0), 0);
  ASSERT_EQ(engine->SetOverlap(top, 2), 0);
  EXPECT_EQ(engine->SetOverlap(top, 5) & 0x7FFF, 1);
  ASSERT_EQ(engine->Update(), 0);

  std::string const t = m_Install.Temp() + "SiliconOptix-reverse0";
  std::vector<std::string> const calls = helpers.Calls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0], "invseparate " + t + "_transformed.txt " + t + "_pass1.txt " + t +
                          "_pass2.txt " + t + "_status.txt");
  EXPECT_EQ(calls[3], "W1CoefficientParser " + t + "_offsetCoeffX.txt " + t + "_anchorCoeffX.txt " +
                          t + "_Warp.x");
  EXPECT_EQ(m_Box.Commands,
            std::vector<std::string>({"A00ZA0000", "A00ZC0000", "A00ZB0000", "A00ZD0000",
                                      "A00Fja000", "A00Zb0004", "A00Zg00FF", "A00ZH000A",
                                      "A00Za0007", "A00Zz1000", "A00Fjc000"}));
  EXPECT_TRUE(m_Log.Contains("LeftBlendWidth exceeded limit of 255: 300, capping at 255"));
  ASSERT_EQ(m_Box.Chunks.size(), 4u); // erase, header, x map, y map
  EXPECT_EQ(LittleEndian(m_Box.Chunks[0], 6, 2), 450u);
  EXPECT_EQ(LittleEndian(m_Box.Chunks[2], 5, 4), 737u * 131072u + 138u);
  EXPECT_EQ(m_Box.Chunks[2].substr(11, 26), "W1CoefficientParser output");
  EXPECT_EQ(LittleEndian(m_Box.Chunks[3], 5, 4), 737u * 131072u + 16384u);
  EXPECT_EQ(m_Box.CarriageReturns, 1);
  std::string const transformed = testing::ReadFile(t + "_transformed.txt");
  EXPECT_EQ(transformed.substr(0, 8), "0\n2\n2\n10");
}

TEST_F(ImageAnywhereWarpEngineTest, ScaledSignalRunsTheMapScaler)
{
  testing::FakeSiliconOptixHelpers helpers("CmdW1MapScaler");
  auto engine = Ready();
  WriteGrid(engine->GetFileName());
  Vector2 corners[4];
  ASSERT_EQ(engine->GetCorners(corners), 0);
  engine->SetDisplaySignalResolution(2048, 768);
  EXPECT_EQ(engine->Update() & 0x7FFF, 134);
  std::vector<std::string> const calls = helpers.Calls();
  ASSERT_EQ(calls.size(), 4u);
  std::string const t = m_Install.Temp() + "SiliconOptix-reverse0";
  EXPECT_EQ(calls[3], "CmdW1MapScaler " + t + "_offsetCoeffX.txt " + t + "_anchorCoeffX.txt " + t +
                          "_offsetCoeffY.txt " + t + "_anchorCoeffY.txt " +
                          "2048 768 1400 1050 1024 768 1024 768 175 175 " + t +
                          "_newAnchorCoeffX.txt " + t + "_newOffsetCoeffX.txt " + t +
                          "_newAnchorCoeffY.txt " + t + "_newOffsetCoeffY.txt");
  EXPECT_TRUE(m_Log.Contains("Failed to Scale the Map."));
  EXPECT_TRUE(m_Log.Contains("Failed to run executable: CmdW1MapScaler"));
}

TEST_F(ImageAnywhereWarpEngineTest, TuningMovesThePointsByTheInterpolatedOffsets)
{
  auto engine = Ready();
  WriteGrid(engine->GetFileName());
  std::string const tuning = m_Install.Temp() + "tuning.txt";
  // 2 x 2 offset grid; every offset x = 0.01 of the width, y = 0.
  testing::WriteFile(tuning, "# tuning\n2 2\n# A\n0 0.01\n0 0.01\n# B\n0 0.01\n0 0.01\n"
                             "# C\n0 0\n0 0\n# D\n0 0\n0 0\n");
  ASSERT_EQ(engine->TuneMeshInTextureSpace(tuning.c_str()), 0);
  std::string const tuned = testing::ReadFile(m_Install.Temp() + "SiliconOptix-reverse0_tuned.txt");
  EXPECT_NE(tuned.find("\n-10.24 0\n"), std::string::npos) << tuned;
  EXPECT_EQ(ErrorHelper::GetErrorWithoutCustomMessageFlag(
                engine->TuneMeshInTextureSpace("/nonexistent/tuning.txt")),
            25);
}
// Points beyond the offset grid keep offset 0, also those no cell index can
// reach and every point of a grid whose input has no width.
TEST_F(ImageAnywhereWarpEngineTest, TuningLeavesPointsOutsideTheOffsetGrid)
{
  auto engine = Ready();
  std::string const tuning = m_Install.Temp() + "tuning.txt";
  testing::WriteFile(tuning, "# tuning\n2 2\n# A\n0 0.01\n0 0.01\n# B\n0 0.01\n0 0.01\n"
                             "# C\n0 0\n0 0\n# D\n0 0\n0 0\n");
  std::string const tuned = m_Install.Temp() + "SiliconOptix-reverse0_tuned.txt";
  testing::WriteFile(engine->GetFileName(),
                     "0 2 2 1024 768 1024 768 0 0 0 0\n1e+300 0\n-5000 0\n0 1e+300\n2048 767\n");
  ASSERT_EQ(engine->TuneMeshInTextureSpace(tuning.c_str()), 0);
  EXPECT_NE(testing::ReadFile(tuned).find("\n1e+300 0\n-5000 0\n0 1e+300\n2048 767\n"),
            std::string::npos)
      << testing::ReadFile(tuned);
  testing::WriteFile(engine->GetFileName(),
                     "0 2 2 1024 768 0 0 0 0 0 0\n0 0\n1023 0\n0 767\n1023 767\n");
  ASSERT_EQ(engine->TuneMeshInTextureSpace(tuning.c_str()), 0);
  EXPECT_NE(testing::ReadFile(tuned).find("\n0 0\n1023 0\n0 767\n1023 767\n"), std::string::npos)
      << testing::ReadFile(tuned);
}

// A grid file that ends early or holds a word where a number belongs is
// refused whole: the engine keeps the grid and resolutions it read before.
TEST_F(ImageAnywhereWarpEngineTest, BrokenGridFilesAreRefusedAndTheEarlierGridStays)
{
  std::string const header = "0 2 2 1024 768 1000 700 0 0 0 0\n";
  struct Case
  {
    char const *name;
    std::string text;
    char const *logged;
  } const cases[] = {
      {"empty file", "", "Unreadable warp grid header"},
      {"header cut short", "0 2 2 1024 768", "Unreadable warp grid header"},
      {"word in the header", "0 2 two 1024 768 1000 700 0 0 0 0\n", "Unreadable warp grid header"},
      {"header only", header, "holds 0 of its 4 points"},
      {"last y missing", header + "1 2\n3 4\n5 6\n7", "holds 3 of its 4 points"},
      {"word among the points", header + "1 2\n3 y\n5 6\n7 8\n", "holds 1 of its 4 points"},
      {"no rows", "0 0 2 1024 768 1000 700 0 0 0 0\n1 2\n3 4\n", "claims 2 x 0 points"},
      {"negative columns", "0 2 -2 1024 768 1000 700 0 0 0 0\n", "claims -2 x 2 points"},
      {"more points than a box holds", "0 5000 5000 1024 768 1000 700 0 0 0 0\n1 2\n",
       "claims 5000 x 5000 points"},
  };
  auto engine = Ready();
  WriteGrid(engine->GetFileName(), 5);
  Vector2 corners[4];
  ASSERT_EQ(engine->GetCorners(corners), 0);
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.name);
    testing::WriteFile(engine->GetFileName(), c.text);
    m_Log.Clear();
    Vector2 again[4] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
    EXPECT_EQ(ErrorHelper::GetErrorWithoutCustomMessageFlag(engine->GetCorners(again)), 1);
    EXPECT_TRUE(m_Log.Contains(c.logged)) << m_Log.Text();
    EXPECT_FLOAT_EQ(again[0].Getx(), -1.0f);
    EXPECT_EQ(engine->GetInResX(), 1024);
    EXPECT_EQ(engine->GetOutResY(), 768);
  }
}

// A broken grid or tuning file ends the step before anything is written: the
// transformed and tuned files of the last good run stay, and no helper runs.
TEST_F(ImageAnywhereWarpEngineTest, BrokenFilesLeaveTheLastTransformAndTuning)
{
  testing::FakeSiliconOptixHelpers helpers;
  auto engine = Ready();
  WriteGrid(engine->GetFileName());
  Vector2 corners[4];
  ASSERT_EQ(engine->GetCorners(corners), 0);
  engine->SetDisplaySignalResolution(1024, 768);
  ASSERT_EQ(engine->Update(), 0);
  std::string const t = m_Install.Temp() + "SiliconOptix-reverse0";
  std::string const transformed = testing::ReadFile(t + "_transformed.txt");
  ASSERT_FALSE(transformed.empty());
  size_t const calls = helpers.Calls().size();

  std::string const grid = testing::ReadFile(engine->GetFileName());
  testing::WriteFile(engine->GetFileName(), grid.substr(0, grid.size() - 4));
  EXPECT_EQ(ErrorHelper::GetErrorWithoutCustomMessageFlag(engine->Update()), 1);
  EXPECT_TRUE(m_Log.Contains("holds 3 of its 4 points"));
  EXPECT_EQ(testing::ReadFile(t + "_transformed.txt"), transformed);
  EXPECT_EQ(helpers.Calls().size(), calls);

  testing::WriteFile(engine->GetFileName(), grid);
  std::string const tuning = m_Install.Temp() + "tuning.txt";
  testing::WriteFile(tuning, "# tuning\n2 2\n# A\n0 0.01\n0 0.01\n# B\n0 0.01\n0 0.01\n"
                             "# C\n0 0\n0 0\n# D\n0 0\n0 0\n");
  ASSERT_EQ(engine->TuneMeshInTextureSpace(tuning.c_str()), 0);
  std::string const tuned = testing::ReadFile(t + "_tuned.txt");
  testing::WriteFile(tuning, "# tuning\n2 2\n# A\n0 0.01\n0 0.01\n# B\n0 0.01\n0 0.01\n"
                             "# C\n0 0\n0 0\n# D\n0 0\n0\n");
  EXPECT_EQ(
      ErrorHelper::GetErrorWithoutCustomMessageFlag(engine->TuneMeshInTextureSpace(tuning.c_str())),
      1);
  EXPECT_TRUE(m_Log.Contains("holds 1 of the 2 offsets of block 4"));
  EXPECT_EQ(testing::ReadFile(t + "_tuned.txt"), tuned);
}
} // namespace
} // namespace kvx
