// The viewer transfer's indicator dialog through the recording dialog
// library: what it is told while the blocks go out, and a cancel from it.
#include "kvxHelmlinkTesting.h"
#include "kvxViewerPictures.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>

namespace kvx
{
namespace helmlink
{
namespace
{
struct Recording
{
  Recording() : Handle(dlopen(KVX_HELMVIEW_RECORDING, RTLD_NOW))
  {
    Calls = reinterpret_cast<char const *(*)()>(dlsym(Handle, "HelmviewRecordingCalls"));
    Clear = reinterpret_cast<void (*)()>(dlsym(Handle, "HelmviewRecordingClear"));
    SetResult =
        reinterpret_cast<void (*)(char const *, int)>(dlsym(Handle, "HelmviewRecordingSetResult"));
    Clear();
  }
  ~Recording()
  {
    SetResult("PjDispUpdateBlockIndicDialog", 0);
    dlclose(Handle);
  }
  void *Handle;
  char const *(*Calls)();
  void (*Clear)();
  void (*SetResult)(char const *, int);
};
} // namespace

class ViewerDialogTest : public testing::HelmlinkFixture
{
protected:
  void SetUp() override
  {
    auto fake = std::make_unique<helmwire::FakeHelmwire>();
    Fake = fake.get();
    Fake->Peer = [this](int, testing::Bytes const &frame)
    {
      testing::Bytes reply = Projector.Handle(frame);
      return reply.empty() ? helmwire::FakeHelmwire::Frames{}
                           : helmwire::FakeHelmwire::Frames{reply};
    };
    HelmlinkProcess::Reset(std::move(fake), &Clock, KVX_HELMVIEW_RECORDING);
    Handle = OpenFake();
    ASSERT_GE(Handle, 0);
    Path = testing::ScratchFile("dialog.jpg");
    testing::WriteJpeg(Path, 64, 48, 8500);
  }
  Recording Record;
  int Handle = -1;
  std::string Path;
};

TEST_F(ViewerDialogTest, TheDialogFollowsTheBlocks)
{
  EXPECT_EQ(PJSetPcViewerFile(Handle, Path.c_str(), 0, 1, 0, 1), 0);
  std::string calls = Record.Calls();
  EXPECT_NE(calls.find("PjDispOpenIndicDialog " + Path + " 100 0"), std::string::npos) << calls;
  EXPECT_NE(calls.find("PjDispUpdateStatusIndicDialog 2 3"), std::string::npos) << calls;
  EXPECT_NE(calls.find("PjDispUpdateBlockIndicDialog 3"), std::string::npos) << calls;
  EXPECT_NE(calls.find("PjDispUpdateStatusIndicDialog 3"), std::string::npos) << calls;
  EXPECT_NE(calls.find("PjDispCloseIndicDialog"), std::string::npos) << calls;
  EXPECT_TRUE(Projector.Viewer.Complete);
}

TEST_F(ViewerDialogTest, ACancelFromTheDialogStopsAndTheNextCallResumes)
{
  Record.SetResult("PjDispUpdateBlockIndicDialog", 1);
  EXPECT_EQ(PJSetPcViewerFile(Handle, Path.c_str(), 0, 1, 0, 1), -99);
  EXPECT_EQ(Projector.Viewer.Blocks, (std::vector<int>{0}));
  Record.SetResult("PjDispUpdateBlockIndicDialog", 0);
  EXPECT_EQ(PJSetPcViewerFile(Handle, Path.c_str(), 0, 1, 0, 0), 0);
  EXPECT_EQ(Projector.Viewer.Blocks, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(PJCommDevSetPcViewerDialogProcessMessage(4), -9);
  EXPECT_EQ(PJCommDevSetPcViewerDialogProcessMessage(0), -1);
}

TEST_F(ViewerDialogTest, WithoutTheDialogLibraryADialogIsRefused)
{
  UseFake();
  int handle = OpenFake();
  EXPECT_EQ(PJSetPcViewerFile(handle, Path.c_str(), 0, 1, 0, 1), -21);
  EXPECT_EQ(PJCommDevOpenPcViewerDialog(nullptr), -21);
  EXPECT_EQ(PJSetPcViewerFile(handle, Path.c_str(), 0, 1, 0, 0), 0);
}

TEST_F(ViewerDialogTest, WithoutTheConversionLibraryTheTransferGives22)
{
  PicmillLibrary missing("/nonexistent/libPicmill.so");
  EXPECT_FALSE(missing.BindConversion());
  EXPECT_EQ(missing.Find("PJConvSetImageQuality"), nullptr);
  HelmlinkProcess &process = HelmlinkProcess::Get();
  ViewerTransfer viewer;
  EXPECT_EQ(
      viewer.SetFile(process.Link(), process.Messages(), missing, Handle, Path.c_str(), 0, 1, 0, 0),
      -22);
  EXPECT_TRUE(Sent(Handle).empty());
}
} // namespace helmlink
} // namespace kvx
