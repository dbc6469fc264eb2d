// The picture hand-over to LAN projector N: registry values from a scratch
// registry, the connection kept between one-block calls, the transfer's
// time-outs and the draw wait, on the fake wire and clock.
#include "kvxImageHandOver.h"
#include "kvxHelmlinkTesting.h"
#include "kvxRegistry.h"
#include "kvxViewerPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace kvx
{
namespace helmlink
{
using platform::Hive;
using platform::Registry;
using testing::ScratchFile;
using testing::WriteJpeg;

class ImageHandOverTest : public testing::HelmlinkFixture
{
protected:
  void SetUp() override
  {
    std::string folder = ::testing::TempDir() + "handover-XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    ::setenv("KVX_REGISTRY_DIR", folder.c_str(), 1);
    UseFake();
    Projector.PanelWidth = 1024;
    Projector.PanelHeight = 768;
  }
  void TearDown() override
  {
    testing::HelmlinkFixture::TearDown();
    ::unsetenv("KVX_REGISTRY_DIR");
  }
  static void Register(int n, bool port = true)
  {
    std::string number = std::to_string(n);
    ASSERT_TRUE(Registry::WriteString(Hive::CurrentUser, ImageHandOver::Key, "LanName" + number,
                                      "127.0.0." + std::to_string(n + 1)));
    if (port)
    {
      ASSERT_TRUE(
          Registry::WriteString(Hive::CurrentUser, ImageHandOver::Key, "LanPort" + number, "7142"));
    }
  }
  static void Dword(char const *name, std::uint32_t value)
  {
    ASSERT_TRUE(Registry::WriteDword(Hive::CurrentUser, ImageHandOver::Key, name, value));
  }
  // The sleeps of at least a draw wait's length.
  int LastLongSleep() const
  {
    for (auto it = Clock.Sleeps.rbegin(); it != Clock.Sleeps.rend(); ++it)
    {
      if (*it > 500)
      {
        return *it;
      }
    }
    return -1;
  }
  ProjectorLink &Link() { return HelmlinkProcess::Get().Link(); }
};

TEST_F(ImageHandOverTest, ShowsThePictureAndWaitsForTheDrawing)
{
  Register(1);
  // The front end writes the key spelled this way; it is the same key.
  ASSERT_TRUE(Registry::WriteDword(
      Hive::CurrentUser, "Software\\Vyr Projector Toolchest\\LANSettings", "DrawWait", 500));
  std::string path = ScratchFile("show.jpg");
  WriteJpeg(path, 1024, 768);
  int seenTimeout = 0;
  std::string address;
  auto peer = Fake->Peer;
  Fake->Peer = [&](int handle, testing::Bytes const &frame)
  {
    seenTimeout = Link().AckTimeout(1);
    address = Fake->Channels[handle].Address;
    return peer(handle, frame);
  };
  Link().SetAckTimeoutAndResendCount(1, 1234, -1);
  EXPECT_EQ(PJSetImageFile(1, path.c_str(), 0), 0);
  EXPECT_TRUE(Projector.Viewer.Complete);
  EXPECT_TRUE(Projector.Viewer.Shown);
  EXPECT_EQ(Projector.Viewer.Data, testing::FileBytes(path));
  EXPECT_EQ(address, "127.0.0.2");
  EXPECT_TRUE(Fake->Channels.empty());
  // 500 + 1024 × 768 / 200.
  EXPECT_EQ(LastLongSleep(), 4432);
  // Without PJSetImageFileTimeout the transfer runs on 7000 ms; the
  // earlier time-out comes back.
  EXPECT_EQ(seenTimeout, 7000);
  EXPECT_EQ(Link().AckTimeout(1), 1234);
  EXPECT_EQ(HelmlinkProcess::Get().HandOver().KeptConnection(), -1);
}

TEST_F(ImageHandOverTest, RegistryAndArgumentFailures)
{
  Register(1);
  Register(2, false);
  std::string path = ScratchFile("args.jpg");
  WriteJpeg(path, 64, 48);
  EXPECT_EQ(PJSetImageFile(0, path.c_str(), 0), -9);
  EXPECT_EQ(PJSetImageFile(1, path.c_str(), 3), -9);
  EXPECT_EQ(PJSetImageFile(1, nullptr, 0), -10);
  EXPECT_EQ(PJSetImageFile(1, "", 0), -10);
  EXPECT_EQ(PJSetImageFile(2, path.c_str(), 0), -9);
  EXPECT_EQ(PJSetImageFile(3, path.c_str(), 0), -9);
  EXPECT_TRUE(Fake->Channels.empty());
  EXPECT_EQ(PJSetImageFile(1, ("/" + std::string(257, 'a')).c_str(), 0), -14);
  EXPECT_EQ(PJSetImageFile(1, ("/" + std::string(300, 'a')).c_str(), 0), -9);
}

TEST_F(ImageHandOverTest, FailedTransferStillWaitsItsDrawTime)
{
  Register(1);
  Dword("DrawWait", 0);
  Dword("PJSetImageFileTimeout", 800);
  std::string path = ScratchFile("fail.jpg");
  WriteJpeg(path, 640, 480);
  Projector.ScriptError(0x01, 0xA2, 2, 0, -1);
  EXPECT_LT(PJSetImageFile(1, path.c_str(), 0), 0);
  EXPECT_EQ(LastLongSleep(), 1536);

  // Failed before the picture was read: DrawWait alone, never an earlier
  // picture's size.
  Dword("DrawWait", 700);
  Projector.ScriptError(0x01, 0xA1, 2, 0, -1);
  Clock.Sleeps.clear();
  EXPECT_LT(PJSetImageFile(1, path.c_str(), 0), 0);
  EXPECT_EQ(LastLongSleep(), 700);
}

TEST_F(ImageHandOverTest, OneBlockCallsKeepTheConnection)
{
  Register(1);
  std::string path = ScratchFile("blocks.jpg");
  WriteJpeg(path, 64, 48, 12000);
  EXPECT_EQ(PJSetImageFile(1, path.c_str(), 1), 2);
  int kept = HelmlinkProcess::Get().HandOver().KeptConnection();
  ASSERT_GE(kept, 0);
  EXPECT_EQ(PJSetImageFile(1, path.c_str(), 1), 1);
  EXPECT_EQ(HelmlinkProcess::Get().HandOver().KeptConnection(), kept);
  EXPECT_EQ(Fake->Channels.size(), 1u);
  EXPECT_EQ(PJSetImageFile(1, path.c_str(), 1), 0);
  EXPECT_EQ(Projector.Viewer.Blocks, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(HelmlinkProcess::Get().HandOver().KeptConnection(), -1);

  // Mode 2 ends an unfinished one and closes its connection.
  std::string other = ScratchFile("other.jpg");
  WriteJpeg(other, 64, 48, 12000);
  EXPECT_EQ(PJSetImageFile(1, other.c_str(), 1), 2);
  EXPECT_EQ(PJSetImageFile(1, other.c_str(), 2), 0);
  EXPECT_EQ(Projector.Viewer.Problem, "aborted");
  EXPECT_EQ(HelmlinkProcess::Get().HandOver().KeptConnection(), -1);
}
} // namespace helmlink
} // namespace kvx
