#include "kvxNetDisplayPeer.h"
#include "kvxNetDisplayService.h"
#include "kvxRemotingProxy.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using kvx::NetDisplayPeer;
using kvx::remoting::Message;
using kvx::remoting::Proxy;

namespace
{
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
} // namespace
