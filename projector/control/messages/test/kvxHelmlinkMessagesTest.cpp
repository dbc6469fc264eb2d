#include "kvxHelmlinkTesting.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sstream>
#include <string>

namespace kvx
{
namespace helmlink
{
namespace
{
// The recording dialog library, opened by the test too (the same copy).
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
  ~Recording() { dlclose(Handle); }
  std::vector<std::string> Lines() const
  {
    std::vector<std::string> lines;
    std::istringstream in(Calls());
    for (std::string line; std::getline(in, line);)
    {
      lines.push_back(line);
    }
    return lines;
  }
  void *Handle;
  char const *(*Calls)();
  void (*Clear)();
  void (*SetResult)(char const *, int);
};
} // namespace

class HelmlinkMessagesTest : public testing::HelmlinkFixture
{
protected:
  void UseRecording()
  {
    UseFake();
    auto fake = std::make_unique<helmwire::FakeHelmwire>();
    Fake = fake.get();
    Fake->Peer = [this](int, testing::Bytes const &frame)
    {
      testing::Bytes reply = Projector.Handle(frame);
      return reply.empty() ? helmwire::FakeHelmwire::Frames{}
                           : helmwire::FakeHelmwire::Frames{reply};
    };
    HelmlinkProcess::Reset(std::move(fake), &Clock, KVX_HELMVIEW_RECORDING);
  }
  Recording Record;
};

TEST_F(HelmlinkMessagesTest, WithoutTheDialogLibraryTheDisplayStaysOff)
{
  UseFake();
  EXPECT_EQ(PJCommDevSetErrorMessageDisplay(1, 0, "caption"), -1);
  EXPECT_FALSE(HelmlinkProcess::Get().Messages().IsOn());
  EXPECT_EQ(PJSetDllLanguage(1), -21);
  Fake->ConnectResults = {2009};
  Fake->PollResults = {2009, 2009, 2009};
  int handle = PJCommDevOpen(1, "127.0.0.2", "7142", 0);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(PJCommDevCheckOpenStatusDialog(handle, 0), -21);
}

TEST_F(HelmlinkMessagesTest, EveryResultIsReportedWhileTheDisplayIsOn)
{
  UseRecording();
  int handle = OpenFake(1);
  Projector.Silent = true;
  EXPECT_EQ(PJSetPower(handle, 1), -3);
  EXPECT_TRUE(Record.Lines().empty());
  Projector.Silent = false;
  ASSERT_EQ(PJCommDevSetErrorMessageDisplay(1, 77, "Caption"), 0);
  EXPECT_EQ(PJSetPower(handle, 1), 0);
  Projector.Silent = true;
  EXPECT_EQ(PJSetPower(handle, 1), -3);
  std::vector<std::string> expected{"PJDispErrorMessageBox 21 0 77 Caption 0",
                                    "PJDispErrorMessageBox 4 0 77 Caption 0",
                                    "PJDispErrorMessageBox 4 -3 77 Caption 1"};
  EXPECT_EQ(Record.Lines(), expected);
}

TEST_F(HelmlinkMessagesTest, CodesOnTheNoMessageListShowNoBox)
{
  UseRecording();
  int handle = OpenFake(0);
  Projector.Silent = true;
  ASSERT_EQ(PJCommDevSetErrorMessageDisplay(1, 0, nullptr), 0);
  EXPECT_EQ(PJCommDevSetNoErrorMessage(-3, 0), 0);
  Record.Clear();
  EXPECT_EQ(PJSetPower(handle, 1), -3);
  EXPECT_TRUE(Record.Lines().empty());
  EXPECT_EQ(PJCommDevSetNoErrorMessage(-3, 1), 0);
  EXPECT_EQ(PJSetPower(handle, 1), -3);
  EXPECT_EQ(Record.Lines(), std::vector<std::string>{"PJDispErrorMessageBox 4 -3 0  0"});
  for (int code = 0; code < 300; ++code)
  {
    PJCommDevSetNoErrorMessage(-1000 - code, 0);
  }
  auto const &list = HelmlinkProcess::Get().Messages().NoMessageCodes();
  EXPECT_EQ(list.size(), 256u);
  EXPECT_EQ(list.back(), -1255);
}

TEST_F(HelmlinkMessagesTest, LanguagesAndFailedConnects)
{
  UseRecording();
  EXPECT_EQ(PJSetDllLanguage(7), -9);
  EXPECT_EQ(PJSetDllLanguage(0), 0);
  EXPECT_EQ(PJSetDllLanguage(2), 0);
  ASSERT_EQ(PJCommDevSetErrorMessageDisplay(1, 0, "c"), 0);
  Record.Clear();
  Fake->ConnectResults = {2004};
  EXPECT_EQ(PJCommDevOpen(1, "127.0.0.2", "7142", 1), -7);
  std::vector<std::string> expected{"PJDispErrorMessageBox 1 -7 0 c 1",
                                    "PjDispUpdateBlockIndicDialog 65535"};
  EXPECT_EQ(Record.Lines(), expected);
}

TEST_F(HelmlinkMessagesTest, TheConnectDialogShowsThePendingConnection)
{
  UseRecording();
  Fake->ConnectResults = {2009};
  Fake->PollResults = {2009, 2009, 0};
  int handle = PJCommDevOpen(1, "127.000.0.2", "7142", 0);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(PJCommDevCheckOpenStatusDialog(handle, 0), 0);
  std::vector<std::string> lines = Record.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "PjDispOpenConnectDialog 127.0.0.2 7142");
  EXPECT_EQ(lines.back(), "PjDispCloseConnectDialog");
  // Cancelled by the user.
  Record.Clear();
  Record.SetResult("PjDispCheckConnectDialog", 1);
  Fake->ConnectResults = {2009};
  Fake->PollResults = {2009, 2009, 2009, 2009};
  handle = PJCommDevOpen(1, "127.0.0.2", "7142", 0);
  EXPECT_EQ(PJCommDevCheckOpenStatusDialog(handle, 0), -99);
  EXPECT_EQ(PJGetFunctionResult(handle), -2);
}
} // namespace helmlink
} // namespace kvx
