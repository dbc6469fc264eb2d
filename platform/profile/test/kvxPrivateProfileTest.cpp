#include "kvxPrivateProfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
using kvx::platform::PrivateProfile;

class PrivateProfileTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvx-profile-XXXXXX").string();
    char *made = ::mkdtemp(pattern.data());
    ASSERT_NE(made, nullptr);
    m_Folder = made;
    m_Path = m_Folder + "/test.ini";
  }
  void TearDown() override { std::filesystem::remove_all(m_Folder); }
  void Write(std::string const &content) { std::ofstream(m_Path, std::ios::binary) << content; }
  std::string Read() const
  {
    std::ifstream in(m_Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string m_Folder;
  std::string m_Path;
};

TEST_F(PrivateProfileTest, NamesCompareWithoutCaseAndValuesAreTrimmed)
{
  Write("; comment\r\n[Header Info]\r\n  MagicCode = \"abc\" \r\nKey=first\r\nkey=second\r\n"
        "[Other]\r\nKey=other\r\n[header info]\r\nKey=third\r\n");
  EXPECT_EQ(PrivateProfile::GetString("HEADER INFO", "magiccode", "", 256, m_Path), "abc");
  EXPECT_EQ(PrivateProfile::GetString("header info", "KEY", "", 256, m_Path), "first");
  EXPECT_EQ(PrivateProfile::GetString("other", "key", "", 256, m_Path), "other");
  EXPECT_EQ(PrivateProfile::GetString("Missing", "Key", "dflt", 256, m_Path), "dflt");
  EXPECT_EQ(PrivateProfile::GetString("Other", "Missing", "dflt", 256, m_Path), "dflt");
  EXPECT_TRUE(PrivateProfile::HasKey("OTHER", "KEY", m_Path));
  EXPECT_FALSE(PrivateProfile::HasKey("Other", "Nope", m_Path));
  EXPECT_EQ(PrivateProfile::GetString("Other", "Key", "", 256, m_Folder + "/none.ini"), "");
}

TEST_F(PrivateProfileTest, ValuesAreCutAtTheBufferSize)
{
  Write("[S]\nLong=" + std::string(300, 'a') + "\nLf=value\n");
  EXPECT_EQ(PrivateProfile::GetString("S", "Long", "", 256, m_Path), std::string(255, 'a'));
  EXPECT_EQ(PrivateProfile::GetString("S", "Lf", "", 4, m_Path), "val");
  EXPECT_EQ(PrivateProfile::GetString("S", "Missing", "defaults", 4, m_Path), "def");
  EXPECT_EQ(PrivateProfile::GetString("S", "Lf", "", 0, m_Path), "");
}

TEST_F(PrivateProfileTest, IntegersReadTheirLeadingDigits)
{
  Write("[S]\nA=42\nB=-7\nC=12ab\nD=word\nE=\nF=4294967295\n");
  struct Case
  {
    char const *Key;
    int32_t Expected;
  } const cases[] = {{"A", 42}, {"B", -7}, {"C", 12}, {"D", 0}, {"E", 0}, {"F", -1}, {"G", 99}};
  for (Case const &c : cases)
  {
    EXPECT_EQ(PrivateProfile::GetInt("s", c.Key, 99, m_Path), c.Expected) << c.Key;
  }
}

TEST_F(PrivateProfileTest, SectionReadGivesKeyValueLinesUpToTheBuffer)
{
  Write("[Models]\r\n; a comment\r\n\r\n0A1B2C=Model A\r\nbare\r\n 112233 = Model B \r\n"
        "[Next]\r\nX=1\r\n");
  std::vector<std::string> const lines = PrivateProfile::GetSection("models", 32767, m_Path);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "0A1B2C=Model A");
  EXPECT_EQ(lines[1], "bare");
  EXPECT_EQ(lines[2], "112233 = Model B");
  // 16 characters: "0A1B2C=Model A" and its NUL take 15, one is left for
  // the closing NUL.
  EXPECT_EQ(PrivateProfile::GetSection("Models", 17, m_Path).size(), 1u);
  EXPECT_TRUE(PrivateProfile::GetSection("Missing", 32767, m_Path).empty());
}

TEST_F(PrivateProfileTest, WritesKeepOtherLinesAndComments)
{
  Write("; head\r\n[A]\r\nx=1\r\n; about y\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
  EXPECT_TRUE(PrivateProfile::WriteString("a", "Y", "20", m_Path));
  EXPECT_TRUE(PrivateProfile::WriteString("A", "w", "new", m_Path));
  EXPECT_TRUE(PrivateProfile::WriteString("C", "k", "v", m_Path));
  EXPECT_EQ(Read(), "; head\r\n[A]\r\nx=1\r\n; about y\r\nY=20\r\nw=new\r\n\r\n[B]\r\nz=3\r\n"
                    "[C]\r\nk=v\r\n");
  EXPECT_TRUE(PrivateProfile::DeleteKey("A", "x", m_Path));
  EXPECT_TRUE(PrivateProfile::DeleteKey("A", "missing", m_Path));
  EXPECT_EQ(PrivateProfile::GetString("A", "x", "gone", 256, m_Path), "gone");
  EXPECT_EQ(PrivateProfile::GetString("A", "y", "", 256, m_Path), "20");
}

TEST_F(PrivateProfileTest, WritesKeepLineEndsAndCreateFiles)
{
  Write("[A]\nx=1");
  EXPECT_TRUE(PrivateProfile::WriteString("A", "x", "2", m_Path));
  EXPECT_EQ(Read(), "[A]\nx=2");
  std::string const created = m_Folder + "/new.ini";
  EXPECT_TRUE(PrivateProfile::WriteString("S", "k", "v", created));
  EXPECT_EQ(PrivateProfile::GetString("S", "K", "", 256, created), "v");
  // A folder at the path is no file: nothing is written.
  EXPECT_FALSE(PrivateProfile::WriteString("S", "k", "v", m_Folder));
  EXPECT_FALSE(PrivateProfile::WriteString("S", "k", "v", m_Folder + "/no/such.ini"));
  EXPECT_TRUE(std::filesystem::is_directory(m_Folder));
}
} // namespace
