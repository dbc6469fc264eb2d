#include "kvxNetDisplayPeer.h"
#include "kvxConnectionLoad.h"
#include "kvxEventually.h"
#include "kvxNetDisplayService.h"
#include "kvxRemotingProxy.h"

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

using kvx::NetDisplayPeer;
using kvx::remoting::Message;
using kvx::remoting::Proxy;

namespace
{
// A socket-protocol field of fewer than 128 bytes.
std::string Field(std::string const &text)
{
  return std::string(1, static_cast<char>(text.size())) + text;
}

std::string Number(int32_t value)
{
  auto const word = static_cast<uint32_t>(value);
  return {static_cast<char>(word >> 24), static_cast<char>(word >> 16),
          static_cast<char>(word >> 8), static_cast<char>(word)};
}

// A 24-bit bitmap file of w x h white pixels.
std::vector<uint8_t> WhiteBitmap(int w, int h)
{
  int const stride = (w * 3 + 3) & ~3;
  std::vector<uint8_t> file(54 + static_cast<size_t>(stride) * h, 0xFF);
  auto put = [&](size_t at, uint32_t v)
  {
    for (int i = 0; i < 4; ++i)
    {
      file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
  };
  std::fill(file.begin(), file.begin() + 54, 0);
  file[0] = 'B';
  file[1] = 'M';
  put(10, 54);
  put(14, 40);
  put(18, static_cast<uint32_t>(w));
  put(22, static_cast<uint32_t>(h));
  file[26] = 1;
  file[28] = 24;
  return file;
}

// What GetDisplaySize\n answers: the size and the reply text "OK".
constexpr size_t SizeAnswer = 8 + 4 + 2;

TEST(NetDisplayPeer, ArgumentsSplitAtBlanksWithQuotesGrouping)
{
  using Words = std::vector<std::string>;
  EXPECT_EQ(NetDisplayPeer::SplitArguments("-a  b"), (Words{"-a", "b"}));
  EXPECT_EQ(NetDisplayPeer::SplitArguments("\"two words\" x"), (Words{"two words", "x"}));
  EXPECT_EQ(NetDisplayPeer::SplitArguments("a;rm&b|c"), (Words{"a;rm&b|c"}));
  EXPECT_EQ(NetDisplayPeer::SplitArguments("\"\""), (Words{""}));
  EXPECT_TRUE(NetDisplayPeer::SplitArguments("   ").empty());
}

class NetDisplayPeerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_Root = std::filesystem::temp_directory_path() /
             ("kvx-netdisplay-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(m_Root);
    NetDisplayPeer::Options options;
    options.Root = m_Root.string();
    m_Peer = std::make_unique<NetDisplayPeer>(options);
    std::string error;
    ASSERT_TRUE(m_Peer->Start(error)) << error;
    m_Proxy = std::make_unique<Proxy>("tcp://127.0.0.1:" + std::to_string(m_Peer->GetPort()) +
                                      "/NetDisplay");
  }
  void TearDown() override
  {
    m_Peer.reset();
    std::filesystem::remove_all(m_Root);
  }
  bool Call(std::string const &method, Message const &args, Message &results)
  {
    std::string error;
    return m_Proxy->Call(method, args, results, error);
  }

  std::filesystem::path m_Root;
  std::unique_ptr<NetDisplayPeer> m_Peer;
  std::unique_ptr<Proxy> m_Proxy;
};

TEST_F(NetDisplayPeerTest, ProgramsGetTheirArgumentsWithoutAShell)
{
  Message results;
  ASSERT_TRUE(Call("StartExecutableAndWait",
                   Message()
                       .AddText("/usr/bin/touch")
                       .AddText("\"a b\" $(touch z);x")
                       .AddText(m_Root.string())
                       .AddInt(10000),
                   results));
  int32_t code = -1;
  ASSERT_TRUE(results.ReadInt(code));
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(std::filesystem::exists(m_Root / "a b"));
  EXPECT_TRUE(std::filesystem::exists(m_Root / "$(touch"));
  EXPECT_TRUE(std::filesystem::exists(m_Root / "z);x"));
  EXPECT_FALSE(std::filesystem::exists(m_Root / "z"));
}

TEST_F(NetDisplayPeerTest, StoredFilesStayInsideTheRoot)
{
  Message results;
  for (char const *outside : {"../escape.txt", "/tmp/escape.txt", "a\\..\\..\\escape.txt", "c:\\x"})
  {
    ASSERT_TRUE(Call("StoreFile", Message().AddBytes({1, 2}).AddText(outside), results));
    int32_t code = 0;
    ASSERT_TRUE(results.ReadInt(code));
    EXPECT_EQ(code, 110) << outside;
  }
  ASSERT_TRUE(Call("GetLastErrorMessage", Message(), results));
  std::string text;
  ASSERT_TRUE(results.ReadText(text));
  EXPECT_NE(text.find("outside the display's folder"), std::string::npos) << text;
  EXPECT_FALSE(std::filesystem::exists(m_Root.parent_path() / "escape.txt"));

  ASSERT_TRUE(Call("StoreFile", Message().AddBytes({1, 2}).AddText("cfg\\sub\\in.txt"), results));
  EXPECT_TRUE(std::filesystem::exists(m_Root / "cfg/sub/in.txt"));
  // Uploads keep the last part of the name only.
  ASSERT_TRUE(Call("UploadFile", Message().AddBytes({3}).AddText("..\\..\\up.txt"), results));
  EXPECT_TRUE(std::filesystem::exists(m_Root / "up.txt"));
}
TEST_F(NetDisplayPeerTest, LinesAndBitmapsAnywhereInIntAreDrawnOrClipped)
{
  // Over the socket protocol: red from (INT_MIN, 3) to (1, 3) ends on screen.
  std::string answer;
  ASSERT_TRUE(kvx::testing::Exchange(m_Peer->GetPort(),
                                     Field("DrawLine\n") + Number(255) + Number(0) + Number(0) +
                                         Number(INT_MIN) + Number(3) + Number(1) + Number(3),
                                     6, answer));
  size_t const width = 1920;
  std::vector<uint8_t> screen = m_Peer->GetScreen();
  EXPECT_EQ(screen[(3 * width + 1) * 3 + 2], 0xFF) << "the line's end pixel";
  // The same through the remote object, and ends the far side of int.
  Message results;
  ASSERT_TRUE(Call("DrawLine",
                   Message().AddUInt(0xFF00FF00u).AddInt(INT_MIN).AddInt(7).AddInt(1).AddInt(7),
                   results));
  ASSERT_TRUE(Call("DrawLine",
                   Message().AddUInt(0xFF00FF00u).AddInt(-2).AddInt(9).AddInt(INT_MAX).AddInt(9),
                   results));
  screen = m_Peer->GetScreen();
  EXPECT_EQ(screen[(7 * width + 1) * 3 + 1], 0xFF);

  // A bitmap whose corner lies at the end of int shows nothing.
  std::vector<uint8_t> const bitmap = WhiteBitmap(3, 2);
  ASSERT_TRUE(Call("SendBitmap",
                   Message().AddBytes(bitmap).AddInt(INT_MAX).AddInt(INT_MAX).AddInt(3).AddInt(2),
                   results));
  ASSERT_TRUE(Call("SendBitmap",
                   Message().AddBytes(bitmap).AddInt(-1).AddInt(-1).AddInt(3).AddInt(2), results));
  ASSERT_TRUE(kvx::testing::Exchange(
      m_Peer->GetPort(),
      Field("SendBitmap\r") + Number(static_cast<int32_t>(bitmap.size())) +
          std::string(bitmap.begin(), bitmap.end()) + Number(INT_MAX) + Number(INT_MAX) +
          Number(3) + Number(2) + Field("DisplayBitmaps\n"),
      12, answer));
  screen = m_Peer->GetScreen();
  // Only the bitmap at (-1, -1) shows: two pixels of its lower row.
  EXPECT_EQ(std::count(screen.begin(), screen.end(), 0xFF), 2 * 3);
}

TEST_F(NetDisplayPeerTest, ANameWithANulReadsNoFolderAndTheProgramServesOn)
{
  // The root folder itself, had the name been cut at the NUL: reading it
  // threw and ended the program.
  std::string answer;
  ASSERT_TRUE(kvx::testing::Exchange(
      m_Peer->GetPort(), Field("DownloadFile\r") + Field(std::string("\r\0x\r", 4)), 4, answer));
  EXPECT_EQ(answer, std::string(4, '\0')) << "an empty file";
  Message results;
  EXPECT_FALSE(Call("DownloadFile", Message().AddText(std::string("a\0b", 3)), results));
  EXPECT_TRUE(Call("GetVersion", Message(), results));
}

TEST_F(NetDisplayPeerTest, ALengthThatNoDataFollowsCostsNoMemory)
{
  long const before = kvx::testing::ProcessStatus("VmRSS:");
  // Eight text lengths of 2^28 bytes, and no text.
  std::vector<int> sockets;
  for (int i = 0; i < 8; ++i)
  {
    sockets.push_back(kvx::testing::ConnectLoopback(m_Peer->GetPort()));
    ASSERT_TRUE(kvx::testing::SendAll(sockets.back(), "\x80\x80\x80\x80\x01"));
  }
  std::string answer;
  ASSERT_TRUE(
      kvx::testing::Exchange(m_Peer->GetPort(), Field("GetDisplaySize\n"), SizeAnswer, answer));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_LT(kvx::testing::ProcessStatus("VmRSS:") - before, 64 * 1024)
      << "kB resident after eight empty 256 MB texts";
  for (int fd : sockets)
  {
    ::close(fd);
  }
}

TEST_F(NetDisplayPeerTest, ThousandsOfConnectionsLeaveNoThreadOrStackBehind)
{
  std::string const command = Field("GetDisplaySize\n");
  int const port = m_Peer->GetPort();
  ASSERT_EQ(kvx::testing::ExchangeMany(port, command, SizeAnswer, 1, 1), 0);
  long const threads = kvx::testing::ProcessStatus("Threads:");
  long const mapped = kvx::testing::ProcessStatus("VmSize:");
  long const resident = kvx::testing::ProcessStatus("VmRSS:");

  EXPECT_EQ(kvx::testing::ExchangeMany(port, command, SizeAnswer, 10000, 1), 0);
  EXPECT_TRUE(
      kvx::testing::Eventually([&] { return kvx::testing::ProcessStatus("Threads:") <= threads; }));
  // Kept stacks (8 MB each) would show here; the bound leaves room for the
  // allocator's per-thread arenas (64 MB of address space each), of which
  // a loaded machine makes several.
  EXPECT_LT(kvx::testing::ProcessStatus("VmSize:") - mapped, 1024 * 1024)
      << "kB mapped after 10,000 connections";

  EXPECT_EQ(kvx::testing::ExchangeTogether(port, command, SizeAnswer, 100), 0);
  EXPECT_TRUE(
      kvx::testing::Eventually([&] { return kvx::testing::ProcessStatus("Threads:") <= threads; }));
  EXPECT_LT(kvx::testing::ProcessStatus("VmRSS:") - resident, 128 * 1024)
      << "kB resident after 10,100 connections";
  EXPECT_LE(m_Peer->GetConnections().size(), 256u) << "the record of connections is bounded";
  Message results;
  EXPECT_TRUE(Call("GetVersion", Message(), results));
}
} // namespace
