// The logo transfer against the simulated projector on the fake wire and
// clock: blocks of 1024 bytes with zeros behind the file bytes, the sum
// check, the format gates and the one-block calls.
#include "kvxHelmlinkTesting.h"
#include "kvxViewerPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace kvx
{
namespace helmlink
{
using testing::ScratchFile;

class LogoTransferTest : public testing::HelmlinkFixture
{
protected:
  void SetUp() override
  {
    UseFake();
    Projector.Kind = 5;
    Handle = OpenFake();
    ASSERT_GE(Handle, 0);
  }
  static std::string File(std::string const &name, std::size_t size)
  {
    std::string path = ScratchFile(name);
    std::FILE *f = std::fopen(path.c_str(), "wb");
    for (std::size_t i = 0; i < size; ++i)
    {
      std::fputc(static_cast<int>((i * 7 + 3) % 251), f);
    }
    std::fclose(f);
    return path;
  }
  // How many frames of command id1 id2 went out.
  int SentOf(int id1, int id2)
  {
    int count = 0;
    for (testing::Bytes const &frame : Sent(Handle))
    {
      count += frame[0] == id1 && frame[1] == id2;
    }
    return count;
  }
  int Handle = -1;
};

TEST_F(LogoTransferTest, FormatsGoOutInBlocksAndTheSumIsChecked)
{
  struct Case
  {
    char const *Name;
    std::size_t Size;
    int Blocks;
    int Format;
  } const cases[] = {
      {"logo.bmp", 1024, 1, 0},
      {"logo.JPG", 1025, 2, 1},
      {"logo.png", 2500, 3, 3},
  };
  for (Case const &c : cases)
  {
    std::string path = File(c.Name, c.Size);
    ASSERT_EQ(PJInitLogo(Handle, path.c_str()), c.Blocks) << c.Name;
    EXPECT_EQ(PJSetLogo(0), 0) << c.Name;
    EXPECT_EQ(Projector.Logo.Format, c.Format);
    EXPECT_EQ(Projector.Logo.Data, testing::FileBytes(path));
    EXPECT_TRUE(Projector.Logo.Finished);
    EXPECT_EQ(Projector.Logo.Problem, "") << c.Name;
    EXPECT_EQ(static_cast<int>(Projector.Logo.Received.size()), c.Blocks);
  }
  EXPECT_EQ(PJGetLogoAuthority(Handle, "VYR"), 0);
  EXPECT_EQ(Projector.LastAuthority, "VYR");
  EXPECT_EQ(PJGetLogoAuthority(Handle, "wrong"), -9);
  EXPECT_EQ(PJGetFunctionResult(Handle), -9);
  EXPECT_EQ(PJGetLogoAuthority(-1, "VYR"), -2);
}

TEST_F(LogoTransferTest, OneBlockCallsAndTheFinishInTheLast)
{
  std::string path = File("three.png", 3000);
  ASSERT_EQ(PJInitLogo(Handle, path.c_str()), 3);
  EXPECT_EQ(PJSetLogo(1), 2);
  EXPECT_EQ(PJSetLogo(1), 1);
  EXPECT_EQ(SentOf(0x01, 0x86), 0);
  EXPECT_EQ(PJSetLogo(1), 0);
  EXPECT_EQ(SentOf(0x01, 0x84), 1);
  EXPECT_EQ(SentOf(0x01, 0x86), 1);
  EXPECT_TRUE(Projector.Logo.Finished);
  // The transfer is over.
  EXPECT_EQ(PJSetLogo(1), -18);
}

TEST_F(LogoTransferTest, GatesAndEdges)
{
  EXPECT_EQ(PJSetLogo(0), -18);
  Projector.Kind = 4;
  int frames = static_cast<int>(Sent(Handle).size());
  EXPECT_EQ(PJInitLogo(Handle, File("LOGO.PNG", 10).c_str()), -21);
  EXPECT_EQ(PJInitLogo(Handle, File("logo.gif", 10).c_str()), -20);
  EXPECT_EQ(SentOf(0x01, 0x80), 0);
  EXPECT_GT(static_cast<int>(Sent(Handle).size()), frames);
  Projector.Kind = 1;
  Projector.StateByte = 0;
  EXPECT_EQ(PJInitLogo(Handle, File("logo.jpeg", 10).c_str()), -19);
  Projector.Kind = 5;
  EXPECT_EQ(PJInitLogo(Handle, File("logo.tif", 10).c_str()), -12);
  EXPECT_EQ(PJInitLogo(Handle, File("nodot", 10).c_str()), -12);
  EXPECT_EQ(PJInitLogo(Handle, ScratchFile("missing.bmp").c_str()), -10);
  EXPECT_EQ(PJInitLogo(Handle, ("/" + std::string(257, 'a')).c_str()), -14);
  EXPECT_EQ(PJInitLogo(-1, File("logo.bmp", 10).c_str()), -2);
  EXPECT_EQ(SentOf(0x01, 0x80), 0);

  // An empty file: 0 blocks, and nothing is sent for it.
  ASSERT_EQ(PJInitLogo(Handle, File("empty.bmp", 0).c_str()), 0);
  int before = static_cast<int>(Sent(Handle).size());
  EXPECT_EQ(PJSetLogo(0), 0);
  EXPECT_EQ(static_cast<int>(Sent(Handle).size()), before);

  // The kind query fails: its code.
  Projector.ScriptError(0x00, 0xC0, 2, 1, -1);
  EXPECT_EQ(PJInitLogo(Handle, File("logo.bmp", 10).c_str()), -121);
}

TEST_F(LogoTransferTest, BusyRefusedAndSlowProjectors)
{
  std::string path = File("slow.bmp", 2048);
  Projector.LogoRefused = true;
  EXPECT_EQ(PJInitLogo(Handle, path.c_str()), -13);
  Projector.LogoRefused = false;
  ASSERT_EQ(PJInitLogo(Handle, path.c_str()), 2);
  Projector.Busy = true;
  EXPECT_EQ(PJSetLogo(0), -17);
  Projector.Busy = false;
  // Polls answering "not yet" wait a second each on the clock.
  Projector.LogoPollsPending = 3;
  Clock.Sleeps.clear();
  EXPECT_EQ(PJSetLogo(1), 1);
  EXPECT_EQ(std::count(Clock.Sleeps.begin(), Clock.Sleeps.end(), 1000), 3);
  // A block reply that never comes: the block goes again after its 20 s.
  Projector.SilentLogoBlocks = 1;
  std::int64_t start = Clock.NowMs();
  EXPECT_EQ(PJSetLogo(0), 0);
  EXPECT_GE(Clock.NowMs() - start, 20000);
  EXPECT_EQ(Projector.Logo.Data, testing::FileBytes(path));
  EXPECT_EQ(Projector.Logo.Problem, "");
}
} // namespace helmlink
} // namespace kvx
