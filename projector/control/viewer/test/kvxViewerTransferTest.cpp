// The viewer transfer: its fitting rule and header, then whole transfers
// against a simulated projector on its own loopback block (real clock).
#include "kvxViewerTransfer.h"
#include "kvxHelmlinkTesting.h"
#include "kvxSimulatorServer.h"
#include "kvxViewerPictures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace kvx
{
namespace helmlink
{
using projsim::SimulatedProjector;
using testing::FileBytes;
using testing::ReadJpeg;
using testing::ScratchFile;
using testing::WriteJpeg;

TEST(ViewerTransfer, FitsPicturesIntoTheProjectorsSize)
{
  struct Case
  {
    int Pw, Ph, W, H;
    bool Ok;
    int Width, Height;
  } const cases[] = {
      {2048, 1536, 1024, 768, true, 1024, 768}, {1500, 600, 1024, 768, true, 1024, 409},
      {800, 600, 1024, 768, true, 800, 600},    {600, 1500, 1024, 768, true, 307, 768},
      {2048, 1536, 0, 768, false, 0, 0},        {2048, 1536, 1024, -1, false, 0, 0},
  };
  for (Case const &c : cases)
  {
    int width = 0;
    int height = 0;
    EXPECT_EQ(ViewerTransfer::Fit(c.Pw, c.Ph, c.W, c.H, width, height), c.Ok) << c.Pw;
    if (c.Ok)
    {
      EXPECT_EQ(width, c.Width) << c.Pw << "x" << c.Ph;
      EXPECT_EQ(height, c.Height) << c.Pw << "x" << c.Ph;
    }
  }
}

TEST(ViewerTransfer, HeaderCarriesSizeTimeAndName)
{
  PicmillInformation info{};
  info.Converted = 1;
  info.ConvertedSize = 0x01020304;
  info.SourceSize = 99;
  int time[9] = {5, 4, 3, 2, 6, 126, 0, 0, 0};
  std::copy(time, time + 9, info.Time);
  std::vector<std::uint8_t> header = ViewerTransfer::Header(0, info, "/a/b.jpg", 1024, 768, 4000);
  ASSERT_EQ(header.size(), 34u + 8);
  std::vector<std::uint8_t> const start{0, 4, 3, 2,    1,    126,  0,    7,    2,   3,
                                        4, 5, 0, 0x00, 0x04, 0x00, 0x03, 0xA0, 0x0F};
  EXPECT_EQ(std::vector<std::uint8_t>(header.begin(), header.begin() + 19), start);
  EXPECT_EQ(header[32], 8);
  EXPECT_EQ(std::string(header.begin() + 33, header.begin() + 41), "/a/b.jpg");
  EXPECT_EQ(header.back(), 0);
  int code = 0;
  EXPECT_EQ(ViewerTransfer::FullPath(std::string(257, 'a').insert(0, "/").c_str(), 1024, code), "");
  EXPECT_EQ(code, -14);
  EXPECT_EQ(ViewerTransfer::FullPath(std::string(1100, 'a').insert(0, "/").c_str(), 1024, code),
            "");
  EXPECT_EQ(code, -9);
}

class ViewerSimulatorTest : public testing::HelmlinkFixture
{
protected:
  void Serve(int block)
  {
    UseReal();
    projsim::SimulatorOptions options;
    options.FirstAddress = "127.0." + std::to_string(block) + ".2";
    options.Port = 0;
    Server = std::make_unique<projsim::SimulatorServer>(options);
    std::string error;
    ASSERT_TRUE(Server->Start(&error)) << error;
    Port = std::to_string(Server->Port());
    Server->With(0,
                 [](SimulatedProjector &p)
                 {
                   p.PanelWidth = 1024;
                   p.PanelHeight = 768;
                 });
    Handle = PJCommDevOpen(1, Server->Address(0).c_str(), Port.c_str(), 1);
    ASSERT_GE(Handle, 0);
    PJCommDevSetAckTimeout(300);
  }
  template <class Body> auto With(Body body)
  {
    decltype(body(std::declval<SimulatedProjector &>())) result{};
    Server->With(0, [&](SimulatedProjector &p) { result = body(p); });
    return result;
  }
  projsim::ViewerPicture Viewer()
  {
    return With([](SimulatedProjector &p) { return p.Viewer; });
  }
  void TearDown() override
  {
    testing::HelmlinkFixture::TearDown();
    Server.reset();
  }
  std::unique_ptr<projsim::SimulatorServer> Server;
  std::string Port;
  int Handle = -1;
};

TEST_F(ViewerSimulatorTest, PictureAboveTheViewerIsFittedAndResentOnce)
{
  Serve(31);
  std::string path = ScratchFile("large.jpg");
  WriteJpeg(path, 2048, 1536);
  EXPECT_EQ(PJSetPcViewerFile(Handle, path.c_str(), 0, 1, 0, 0), 0);
  projsim::ViewerPicture viewer = Viewer();
  EXPECT_TRUE(viewer.Complete);
  EXPECT_TRUE(viewer.Shown);
  EXPECT_EQ(viewer.Width, 1024);
  EXPECT_EQ(viewer.Height, 768);
  // The refused header, the fitted one and the show request.
  EXPECT_EQ(With([](SimulatedProjector &p) { return p.ViewerHeaders; }), 3);
  std::string stored = ScratchFile("stored.jpg");
  ASSERT_TRUE(With([&](SimulatedProjector &p) { return p.SaveViewerPicture(stored); }));
  int width = 0;
  int height = 0;
  ASSERT_TRUE(ReadJpeg(stored, width, height));
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 768);
  std::uint16_t o[4] = {};
  EXPECT_EQ(PJGetPcViewerInformation(Handle, &o[0], &o[1], &o[2], &o[3]), 0);
  EXPECT_EQ(o[2], 1024);
  EXPECT_EQ(o[3], 768);
}

TEST_F(ViewerSimulatorTest, BlocksOfAnExactFileAndOneBlockACall)
{
  Serve(32);
  std::string path = ScratchFile("exact.jpg");
  WriteJpeg(path, 64, 48, 8001);
  EXPECT_EQ(PJSetPcViewerBlockSize(4001), -1);
  EXPECT_EQ(PJSetPcViewerBlockSize(0), -1);
  EXPECT_EQ(PJSetPcViewerFile(Handle, path.c_str(), 0, 1, 0, 0), 0);
  projsim::ViewerPicture viewer = Viewer();
  EXPECT_EQ(viewer.Total, 3);
  EXPECT_EQ(viewer.Blocks, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(viewer.Problem, "");
  EXPECT_EQ(viewer.Data, FileBytes(path));
  ASSERT_TRUE(viewer.Complete);

  // One block a call; mode 2 ends what is left with the abort block.
  std::string other = ScratchFile("other.jpg");
  WriteJpeg(other, 64, 48, 12000);
  EXPECT_EQ(PJSetPcViewerFile(Handle, other.c_str(), 1, 1, 0, 0), 2);
  EXPECT_EQ(PJSetPcViewerFile(Handle, other.c_str(), 1, 1, 0, 0), 1);
  EXPECT_EQ(PJSetPcViewerFile(Handle, other.c_str(), 2, 1, 0, 0), 0);
  EXPECT_EQ(Viewer().Problem, "aborted");
  EXPECT_EQ(Viewer().Blocks, (std::vector<int>{0, 1}));
  // Nothing resumable any more: mode 2 sends nothing.
  int frames = Server->Count(0, "frame");
  EXPECT_EQ(PJSetPcViewerFile(Handle, other.c_str(), 2, 1, 0, 0), 0);
  EXPECT_EQ(Server->Count(0, "frame"), frames);

  EXPECT_EQ(PJSetPcViewerFile(Handle, other.c_str(), 1, 1, 0, 0), 2);
  EXPECT_EQ(PJSetPcViewerFile(Handle, other.c_str(), 1, 1, 0, 0), 1);
  EXPECT_EQ(PJSetPcViewerFile(Handle, other.c_str(), 1, 1, 0, 0), 0);
  EXPECT_EQ(Viewer().Data, FileBytes(other));
  EXPECT_TRUE(Viewer().Shown);
}

TEST_F(ViewerSimulatorTest, AlreadyHeldSkipsTheBlocks)
{
  Serve(33);
  std::string path = ScratchFile("held.jpg");
  WriteJpeg(path, 64, 48);
  With([](SimulatedProjector &p) { return p.ViewerAlreadyHeld = true; });
  EXPECT_EQ(PJSetPcViewerFile(Handle, path.c_str(), 0, 1, 0, 0), 0);
  EXPECT_TRUE(Viewer().Blocks.empty());
  // The announcement and the show request.
  EXPECT_EQ(With([](SimulatedProjector &p) { return p.ViewerHeaders; }), 2);
}

TEST_F(ViewerSimulatorTest, UnsupportedViewerAndArguments)
{
  Serve(34);
  std::string path = ScratchFile("args.jpg");
  WriteJpeg(path, 64, 48);
  struct Case
  {
    int Handle;
    char const *Path;
    int Mode, Rotation, Result;
  } const cases[] = {
      {-1, path.c_str(), 0, 0, -2},     {Handle, path.c_str(), 5, 0, -9},
      {Handle, path.c_str(), 0, 4, -9}, {Handle, nullptr, 0, 0, -10},
      {Handle, "", 0, 0, -10},
  };
  for (Case const &c : cases)
  {
    EXPECT_EQ(PJSetPcViewerFile(c.Handle, c.Path, c.Mode, 1, c.Rotation, 0), c.Result);
  }
  EXPECT_EQ(PJSetPcViewerFile(Handle, ScratchFile("missing.jpg").c_str(), 0, 1, 0, 0), -10);
  With([](SimulatedProjector &p) { return p.ViewerSupported = false; });
  int other = PJCommDevOpen(1, Server->Address(0).c_str(), Port.c_str(), 1);
  ASSERT_GE(other, 0);
  EXPECT_EQ(PJSetPcViewerFile(other, path.c_str(), 0, 1, 0, 0), -20);
  std::uint16_t o3 = 0;
  EXPECT_EQ(PJGetPcViewerInformation(other, nullptr, nullptr, &o3, nullptr), -20);
  EXPECT_EQ(o3, 1024);
}

TEST_F(ViewerSimulatorTest, SilentBlockReplyAndDroppedConnectionResume)
{
  Serve(35);
  std::string path = ScratchFile("resume.jpg");
  WriteJpeg(path, 64, 48, 12000);
  // One block reply never comes: the transfer fails, and the next call
  // sends the block again and the rest.
  With([](SimulatedProjector &p) { return p.SilentViewerBlocks = 1; });
  EXPECT_EQ(PJSetPcViewerFile(Handle, path.c_str(), 0, 1, 0, 0), -3);
  EXPECT_EQ(PJSetPcViewerFile(Handle, path.c_str(), 0, 1, 0, 0), 0);
  EXPECT_EQ(Viewer().Blocks, (std::vector<int>{0, 0, 1, 2}));
  EXPECT_EQ(Viewer().Data, FileBytes(path));
  EXPECT_EQ(With([](SimulatedProjector &p) { return p.ViewerHeaders; }), 2);

  // The connection drops at block 1 and cannot be restored.
  std::string third = ScratchFile("third.jpg");
  WriteJpeg(third, 64, 48, 12000);
  With([](SimulatedProjector &p) { return p.DropAtViewerBlock = 1; });
  Server->SetRefusing(0, true);
  int dropped = PJSetPcViewerFile(Handle, third.c_str(), 0, 1, 0, 0);
  EXPECT_LT(dropped, 0);
  PJCommDevSetAckTimeout(1000);
  EXPECT_EQ(Viewer().Blocks, (std::vector<int>{0}));
  Server->SetRefusing(0, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(PJSetPcViewerFile(Handle, third.c_str(), 0, 1, 0, 0), 0);
  EXPECT_EQ(Viewer().Blocks, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Viewer().Data, FileBytes(third));
}

TEST(ViewerTransfer, CaptureAndQualityGoToTheConversionLibrary)
{
  EXPECT_EQ(PJSetImageQuality(3), -9);
  EXPECT_EQ(PJSetImageQuality(2), 0);
  EXPECT_EQ(PJSetImageQuality(0), 0);
  EXPECT_EQ(PJCheckCaptureStatus(4), -9);
  EXPECT_EQ(PJCheckCaptureStatus(0), -2);
}
} // namespace helmlink
} // namespace kvx
