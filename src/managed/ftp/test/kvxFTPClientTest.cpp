#include "kvxFTPClient.h"
#include "kvxErrorHelper.h"
#include "kvxFTPServerFixture.h"
#include "kvxTestSupport.h"

#include <arpa/inet.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using kvx::FTPClient;
using kvx::testing::FTPServer;

namespace
{
std::string Message(int code)
{
  return kvx::ErrorHelper::GetErrorMessage(code);
}

// A loopback port that nothing listens on.
int ClosedPort()
{
  int const fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

TEST(FTPClient, SplitsTheRemotePathAtTheLaterSeparator)
{
  struct Case
  {
    char const *path, *folder, *name;
  } const cases[] = {
      {"alpha_plane\\white.bmp", "alpha_plane", "white.bmp"},
      {"alpha_plane/white.bmp", "alpha_plane", "white.bmp"},
      {"a/b\\c.bmp", "a/b", "c.bmp"},
      {"a\\b/c.bmp", "a\\b", "c.bmp"},
      {"plain.bmp", "", "plain.bmp"},
  };
  for (Case const &c : cases)
  {
    std::string folder, name;
    FTPClient::SplitRemotePath(c.path, folder, name);
    EXPECT_EQ(folder, c.folder) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
  }
}

class FTPUploadTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::filesystem::create_directories(m_Root.File("alpha_plane/sub"));
    kvx::testing::WriteFile(m_Local, m_Bytes);
    ASSERT_GT(m_Server.GetPort(), 0) << "the pyftpdlib server did not start";
  }
  std::string Stored(std::string const &name) const
  {
    return kvx::testing::ReadFile(m_Root.File(name));
  }

  kvx::testing::ScratchDir m_Root;
  kvx::testing::ScratchDir m_Here;
  kvx::testing::ScopedTempDirectory m_Temp;
  std::string const m_Local = m_Here.File("blend.bmp");
  // Binary content: a text transfer would change the line ends.
  std::string const m_Bytes = std::string("BM\r\n\0\x1a\xff", 7) + std::string(70000, 'x');
  FTPServer m_Server{m_Root.Path(), "projector", "secret word"};
  kvx::testing::ScopedSettings m_Port{"FTPPortNumber = " + std::to_string(m_Server.GetPort()) +
                                      "\n"};
};

TEST_F(FTPUploadTest, StoresTheFileInTheRemoteFolderUnchanged)
{
  EXPECT_EQ(FTPClient::UploadFile("127.0.0.1", m_Local.c_str(), "alpha_plane\\white.bmp",
                                  "projector", "secret word", 1, 1),
            0);
  EXPECT_EQ(Stored("alpha_plane/white.bmp"), m_Bytes);

  EXPECT_EQ(FTPClient::UploadFile("127.0.0.1", m_Local.c_str(), "alpha_plane\\sub/black.bmp",
                                  "projector", "secret word", 1, 0),
            0);
  EXPECT_EQ(Stored("alpha_plane/sub/black.bmp"), m_Bytes);
}

TEST_F(FTPUploadTest, FailuresGive147WithTheDeviceAndTheReason)
{
  kvx::testing::LogCapture log;
  int const badLogin = FTPClient::UploadFile("127.0.0.1", m_Local.c_str(), "alpha_plane\\w.bmp",
                                             "projector", "wrong", 1, 1);
  EXPECT_EQ(badLogin, 147 | 0x8000);
  EXPECT_EQ(Message(badLogin).rfind("Could not upload file to device 127.0.0.1.  ", 0), 0u);
  EXPECT_NE(Message(badLogin).find("Disabling the local and remote firewalls might help. "),
            std::string::npos);
  EXPECT_FALSE(log.Contains("wrong")) << "the password reached the log";

  EXPECT_EQ(FTPClient::UploadFile("127.0.0.1", m_Local.c_str(), "missing_folder\\w.bmp",
                                  "projector", "secret word", 1, 1),
            147 | 0x8000);
  EXPECT_EQ(FTPClient::UploadFile("127.0.0.1", m_Here.File("none.bmp").c_str(),
                                  "alpha_plane\\w.bmp", "projector", "secret word", 1, 1),
            147 | 0x8000);
  EXPECT_EQ(Stored("alpha_plane/w.bmp"), "");
}

TEST_F(FTPUploadTest, AnUnreachableHostGives147)
{
  kvx::testing::ScopedSettings closed("FTPPortNumber = " + std::to_string(ClosedPort()) + "\n");
  int const code = FTPClient::UploadFile("127.0.0.1", m_Local.c_str(), "alpha_plane\\white.bmp",
                                         "projector", "secret word", 1, 1);
  EXPECT_EQ(code, 147 | 0x8000);
  EXPECT_EQ(Message(code).rfind("Could not upload file to device 127.0.0.1", 0), 0u);
}

TEST_F(FTPUploadTest, AHostThatIsNotPlainIsRefusedBeforeAnyTraffic)
{
  for (char const *host : {"127.0.0.1/evil", "user@127.0.0.1", "127.0.0.1 x", ""})
  {
    EXPECT_EQ(FTPClient::UploadFile(host, m_Local.c_str(), "alpha_plane\\white.bmp", "projector",
                                    "secret word", 1, 1),
              147 | 0x8000)
        << host;
  }
  EXPECT_EQ(Stored("alpha_plane/white.bmp"), "");
}

TEST_F(FTPUploadTest, TheCommandLineClientUploadsAndLeavesNoScript)
{
  EXPECT_EQ(FTPClient::UploadFileUsingMSFTP("127.0.0.1", m_Local.c_str(), "alpha_plane\\white.bmp",
                                            "projector", "secret word"),
            0);
  EXPECT_EQ(Stored("alpha_plane/white.bmp"), m_Bytes);
  EXPECT_FALSE(std::filesystem::exists(m_Temp.File("ftp127.0.0.1.txt")));
}

TEST_F(FTPUploadTest, TheCommandLineClientRefusesAHostWithABlankOrAnAmpersand)
{
  for (char const *host : {"127.0.0.1 -d", "127.0.0.1&reboot", "a;b"})
  {
    EXPECT_EQ(FTPClient::UploadFileUsingMSFTP(host, m_Local.c_str(), "alpha_plane\\white.bmp",
                                              "projector", "secret word"),
              134 | 0x8000)
        << host;
    EXPECT_FALSE(std::filesystem::exists(m_Temp.File(std::string("ftp") + host + ".txt")));
  }
  // A line break would add a command of its own to the script.
  EXPECT_EQ(FTPClient::UploadFileUsingMSFTP("127.0.0.1", m_Local.c_str(), "alpha_plane\\white.bmp",
                                            "projector", "x\ndelete blend.bmp"),
            134 | 0x8000);
  EXPECT_FALSE(std::filesystem::exists(m_Temp.File("ftp127.0.0.1.txt")));
  EXPECT_EQ(Stored("alpha_plane/white.bmp"), "");
}
} // namespace
