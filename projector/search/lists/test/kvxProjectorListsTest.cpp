#include "kvxProjectorLists.h"
#include "kvxRegistry.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace
{
using kvx::lanscout::ListEntry;
using kvx::lanscout::ProjectorLists;
namespace fs = std::filesystem;

std::string Dotted(uint32_t a)
{
  char text[INET_ADDRSTRLEN];
  in_addr x{};
  x.s_addr = a;
  inet_ntop(AF_INET, &x, text, sizeof text);
  return text;
}

std::string ReadFile(std::string const &path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

class ProjectorListsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/kvx-lists-XXXXXX";
    root = mkdtemp(pattern);
    setenv("KVX_DATA_DIR", (root + "/data").c_str(), 1);
    setenv("KVX_REGISTRY_DIR", (root + "/registry").c_str(), 1);
    fs::create_directories(root + "/data/Vyr Projector Toolchest/Communication Settings");
  }
  void TearDown() override
  {
    ProjectorLists::FailCopiesForTest(false, false);
    unsetenv("KVX_DATA_DIR");
    unsetenv("KVX_REGISTRY_DIR");
    fs::remove_all(root);
  }
  void Write(int list, std::string const &text)
  {
    std::ofstream(ProjectorLists::ListPath(list), std::ios::binary) << text;
  }
  std::vector<std::string> TempFiles() const
  {
    std::vector<std::string> found;
    for (auto const &e : fs::directory_iterator(ProjectorLists::Folder()))
      if (e.path().string().find("lst.tmp") != std::string::npos)
        found.push_back(e.path().string());
    return found;
  }

  std::string root;
};

constexpr char HeaderText[] = "[Header Info]\r\nMagicCode=258-0017-686-1-5f\r\nRevCode=Rev.1.0\r\n";

TEST_F(ProjectorListsTest, MarkerIsCaseInsensitiveAndOtherMarkersGiveNothing)
{
  Write(2, std::string(HeaderText) + "[Setting 001]\r\nLanType=IP\r\nIPAddress=10.0.0.5\r\n");
  uint32_t values[100], ends[100];
  ASSERT_EQ(ProjectorLists::GetList(values, ends, 1, 2), 1);
  EXPECT_EQ(Dotted(values[0]), "10.0.0.5");
  Write(2, "[Header Info]\r\nMagicCode=258-0017-686-1-5E\r\n[Setting 001]\r\nLanType=IP\r\n"
           "IPAddress=10.0.0.5\r\n");
  EXPECT_EQ(ProjectorLists::GetList(values, ends, 1, 2), 0);
  EXPECT_EQ(ProjectorLists::GetList(values, ends, 1, 1), 0); // no group.lst
}

TEST_F(ProjectorListsTest, SectionsNeedThreeDigitsAndKindsReadTheirEntries)
{
  Write(2, std::string(HeaderText) +
               "[Setting 7]\r\nLanType=IP\r\nIPAddress=10.0.0.7\r\n"
               "[Setting 007]\r\nLanType=ip\r\nIPAddress=10.0.0.8\r\n"
               "[Setting 008]\r\nDeviceType=COM\r\nLanType=IP\r\nIPAddress=10.0.0.9\r\n"
               "[Setting 009]\r\nLanType=IP\r\nIPAddress=nonsense\r\n"
               "[Setting 010]\r\nLanType=Network\r\nNetwork=192.168.0.0/24\r\n"
               "[Setting 011]\r\nLanType=Range\r\nNetwork=192.168.1.10-40\r\n"
               "[Setting 012]\r\nLanType=Network\r\nNetwork=10.1.2.0/8\r\n"
               "[Setting 013]\r\nLanType=Network\r\nNetwork=192.168.0.0/25\r\n"
               "[Setting 014]\r\nLanType=Network\r\nNetwork=192.168.0.0\r\n"
               "[Setting 015]\r\nLanType=Range\r\nNetwork=192.168.1.10\r\n"
               "[Setting 016]\r\nIPAddress=10.0.0.10\r\n");
  uint32_t values[100], ends[100];
  ASSERT_EQ(ProjectorLists::GetList(values, nullptr, 1, 2), 2);
  EXPECT_EQ(Dotted(values[0]), "10.0.0.8");
  EXPECT_EQ(values[1], 0xFFFFFFFFu);

  ASSERT_EQ(ProjectorLists::GetList(values, ends, 2, 2), 4);
  EXPECT_EQ(Dotted(values[0]), "192.168.0.255");
  EXPECT_EQ(Dotted(ends[0]), "255.255.255.0");
  EXPECT_EQ(Dotted(values[1]), "10.255.255.255");
  EXPECT_EQ(Dotted(values[2]), "192.168.0.127");
  EXPECT_EQ(values[3], 0u);

  struct
  {
    char const *First, *Last;
  } const expected[] = {{"192.168.0.0", "192.168.0.254"}, {"192.168.1.10", "192.168.1.40"},
                        {"10.1.2.0", "10.1.2.254"},       {"192.168.0.0", "192.168.0.126"},
                        {"0.0.0.0", "0.0.0.0"},           {"0.0.0.0", "0.0.0.0"}};
  ASSERT_EQ(ProjectorLists::GetList(values, ends, 3, 2), 6);
  for (int i = 0; i < 6; ++i)
  {
    EXPECT_EQ(Dotted(values[i]), expected[i].First) << i;
    EXPECT_EQ(Dotted(ends[i]), expected[i].Last) << i;
  }
}

TEST_F(ProjectorListsTest, NetworkEndsStayInsideShortNetworks)
{
  struct
  {
    char const *Text, *Last;
  } const cases[] = {{"192.168.0.0/24", "192.168.0.254"},   {"192.168.0.0/25", "192.168.0.126"},
                     {"192.168.0.128/25", "192.168.0.254"}, {"192.168.0.4/30", "192.168.0.6"},
                     {"192.168.0.0/31", "192.168.0.0"},     {"10.0.0.0/16", "10.0.0.254"}};
  for (auto const &c : cases)
  {
    uint32_t first = 0, last = 0;
    ProjectorLists::NetworkRange(c.Text, first, last);
    EXPECT_EQ(Dotted(last), c.Last) << c.Text;
  }
  uint32_t first = 1, last = 1;
  ProjectorLists::NetworkRange("10.0.0.0/32", first, last);
  EXPECT_EQ(first, 0u);
  ProjectorLists::NetworkRange("10.0.0.0/0", first, last);
  EXPECT_EQ(last, 0u);
}

TEST_F(ProjectorListsTest, AddReusesTheLowestFreeSectionAndRefusesAtHundred)
{
  std::string path = ProjectorLists::ListPath(2);
  ListEntry e;
  e.SettingName = "one";
  e.DeviceType = "LAN";
  e.LanType = "IP";
  e.IPAddress = "10.0.0.1";
  EXPECT_EQ(ProjectorLists::AddEntry(path, e), 1);
  EXPECT_TRUE(ProjectorLists::HasMarker(path));
  EXPECT_EQ(ProjectorLists::AddEntry(path, e), 2);
  EXPECT_EQ(ProjectorLists::AddEntry(path, e), 3);
  EXPECT_EQ(ProjectorLists::AddEntry(path, e), 4);
  EXPECT_TRUE(ProjectorLists::DeleteEntry(path, 3));
  EXPECT_EQ(ProjectorLists::AddEntry(path, e), 3);
  EXPECT_EQ(ProjectorLists::LoadEntries(path, 2).size(), 4u);

  // 100 sections in use, some not LAN entries: no more.
  ListEntry serial = e;
  serial.DeviceType = "COM";
  for (int i = 5; i <= 100; ++i)
    ASSERT_EQ(ProjectorLists::AddEntry(path, i % 2 ? serial : e), i);
  EXPECT_EQ(ProjectorLists::AddEntry(path, e), -1);
  EXPECT_LE(ProjectorLists::LoadEntries(path, 2).size(), 100u);

  // Updating with an empty value deletes its key.
  ListEntry changed = ProjectorLists::LoadEntries(path, 2)[0];
  changed.Comment = "";
  changed.IPAddress = "";
  changed.LanType = "Range";
  changed.Network = "10.0.0.1-9";
  EXPECT_TRUE(ProjectorLists::UpdateEntry(path, changed));
  ListEntry back = ProjectorLists::LoadEntries(path, 2)[0];
  EXPECT_EQ(back.Network, "10.0.0.1-9");
  EXPECT_EQ(back.IPAddress, "");
}

TEST_F(ProjectorListsTest, GroupListIgnoresIpEntries)
{
  Write(1, std::string(HeaderText) + "[Setting 001]\r\nLanType=IP\r\nIPAddress=10.0.0.5\r\n"
                                     "[Setting 002]\r\nLanType=Range\r\nNetwork=10.0.0.1-5\r\n");
  auto entries = ProjectorLists::LoadEntries(ProjectorLists::ListPath(1), 1);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Number, 2);
  EXPECT_EQ(entries[0].Network, "10.0.0.1-5");
}

TEST_F(ProjectorListsTest, WorkingCopyCancelledLeavesTheListUnchanged)
{
  std::string original = std::string(HeaderText) + "; a comment\r\n[Setting 001]\r\nLanType=IP\r\n"
                                                   "IPAddress=10.0.0.5\r\n";
  Write(2, original);
  std::string list = ProjectorLists::ListPath(2);
  std::string working = ProjectorLists::MakeWorkingCopy(list);
  ASSERT_FALSE(working.empty());
  EXPECT_EQ(working.substr(working.size() - 7), "lst.tmp");
  ListEntry e;
  e.LanType = "IP";
  e.IPAddress = "10.0.0.6";
  EXPECT_EQ(ProjectorLists::AddEntry(working, e), 2);
  unlink(working.c_str()); // cancel
  EXPECT_EQ(ReadFile(list), original);
  EXPECT_TRUE(TempFiles().empty());

  // OK copies the edit back.
  working = ProjectorLists::MakeWorkingCopy(list);
  EXPECT_EQ(ProjectorLists::AddEntry(working, e), 2);
  EXPECT_TRUE(ProjectorLists::CopyBack(working, list));
  unlink(working.c_str());
  EXPECT_EQ(ProjectorLists::LoadEntries(list, 2).size(), 2u);
}

TEST_F(ProjectorListsTest, FailedCopiesAreReported)
{
  std::string original = std::string(HeaderText);
  Write(2, original);
  std::string list = ProjectorLists::ListPath(2);
  ProjectorLists::FailCopiesForTest(true, false);
  EXPECT_EQ(ProjectorLists::MakeWorkingCopy(list), "");
  EXPECT_TRUE(TempFiles().empty());

  std::string working = ProjectorLists::MakeWorkingCopy(list);
  ListEntry e;
  e.LanType = "IP";
  e.IPAddress = "10.0.0.6";
  EXPECT_EQ(ProjectorLists::AddEntry(working, e), 1);
  ProjectorLists::FailCopiesForTest(false, true);
  EXPECT_FALSE(ProjectorLists::CopyBack(working, list));
  EXPECT_EQ(ReadFile(list), original);
  unlink(working.c_str());
}

TEST_F(ProjectorListsTest, LastChosenInTheRegistry)
{
  std::vector<uint8_t> records(3 * 128, 0);
  std::memcpy(records.data() + 128 + 32, "10.0.0.2", 8);
  EXPECT_EQ(ProjectorLists::ReadLastCount(), -117);
  EXPECT_EQ(ProjectorLists::WriteLastChosen(records, 3), 0);
  EXPECT_EQ(ProjectorLists::ReadLastCount(), 3);
  auto back = ProjectorLists::ReadLastRecords(100);
  ASSERT_EQ(back.size(), 3u * 128);
  EXPECT_EQ(std::string(reinterpret_cast<char const *>(back.data() + 128 + 32)), "10.0.0.2");
  EXPECT_EQ(ProjectorLists::ReadLastRecords(2).size(), 2u * 128);
  // A count promising more records than the value holds reads as nothing.
  EXPECT_EQ(ProjectorLists::WriteLastChosen(records, 2), 0);
  ASSERT_TRUE(kvx::platform::Registry::WriteDword(kvx::platform::Hive::CurrentUser,
                                                  "Software\\SLC20", "CS_PJ_NUM", 5));
  EXPECT_TRUE(ProjectorLists::ReadLastRecords(100).empty());
}
} // namespace
