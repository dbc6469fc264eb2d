#include "kvxRegistry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using kvx::platform::Hive;
using kvx::platform::Registry;

namespace
{
char const *const Key = "Software\\Vyr Projector Toolchest\\Tandemtrim";

// A fresh registry folder for each test.
class RegistryTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/kvx-registry-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_Dir = pattern;
    setenv("KVX_REGISTRY_DIR", m_Dir.c_str(), 1);
  }
  void TearDown() override
  {
    unsetenv("KVX_REGISTRY_DIR");
    std::string const command = "rm -rf '" + m_Dir + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  std::string m_Dir;
};

// Runs fn in a child process and waits for it; true when it exited 0.
template <class Fn> pid_t Spawn(Fn fn)
{
  pid_t const pid = fork();
  if (pid == 0)
  {
    _exit(fn() ? 0 : 1);
  }
  return pid;
}

bool Waited(pid_t pid)
{
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace

TEST_F(RegistryTest, ValuesOfEachTypeRoundTripWithoutRegardToCase)
{
  EXPECT_TRUE(Registry::WriteString(Hive::CurrentUser, Key, "DesiredSpotSpacing", "1.75"));
  EXPECT_TRUE(Registry::WriteDword(Hive::CurrentUser, Key, "DesiredPixelX", 20));
  std::vector<uint8_t> const bytes = {0, 1, 0xfe, 0xff};
  EXPECT_TRUE(Registry::WriteBinary(Hive::CurrentUser, Key, "Blob", bytes));
  EXPECT_TRUE(Registry::WriteString(Hive::CurrentUser, Key, "Odd", "a \"quoted\"\\ line\nnext"));

  char const *const upper = "SOFTWARE\\VYR PROJECTOR TOOLCHEST\\TANDEMTRIM";
  EXPECT_TRUE(Registry::OpenKey(Hive::CurrentUser, upper));
  std::string s;
  EXPECT_TRUE(Registry::ReadString(Hive::CurrentUser, upper, "desiredspotspacing", s));
  EXPECT_EQ(s, "1.75");
  uint32_t n = 0;
  EXPECT_TRUE(Registry::ReadDword(Hive::CurrentUser, upper, "DESIREDPIXELX", n));
  EXPECT_EQ(n, 20u);
  std::vector<uint8_t> b;
  EXPECT_TRUE(Registry::ReadBinary(Hive::CurrentUser, Key, "blob", b));
  EXPECT_EQ(b, bytes);
  EXPECT_TRUE(Registry::ReadString(Hive::CurrentUser, Key, "Odd", s));
  EXPECT_EQ(s, "a \"quoted\"\\ line\nnext");

  // Rewriting under another spelling changes the one value.
  EXPECT_TRUE(Registry::WriteDword(Hive::CurrentUser, upper, "desiredpixelx", 30));
  EXPECT_TRUE(Registry::ReadDword(Hive::CurrentUser, Key, "DesiredPixelX", n));
  EXPECT_EQ(n, 30u);
  std::ifstream in(Registry::HiveFile(Hive::CurrentUser));
  std::string const text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("[Software\\Vyr Projector Toolchest\\Tandemtrim]\n"), std::string::npos);
  EXPECT_NE(text.find("\"DesiredPixelX\"=dword:0000001e\n"), std::string::npos);
  EXPECT_EQ(text.find("desiredpixelx"), std::string::npos);
}

TEST_F(RegistryTest, MissingKeysValuesAndTypesLeaveTheTargetUnchanged)
{
  uint32_t n = 7;
  std::string s = "kept";
  EXPECT_FALSE(Registry::OpenKey(Hive::CurrentUser, Key));
  EXPECT_FALSE(Registry::ReadDword(Hive::CurrentUser, Key, "DesiredPixelX", n));
  ASSERT_TRUE(Registry::WriteString(Hive::CurrentUser, Key, "DesiredPixelX", "12"));
  // A string is not a 32-bit value.
  EXPECT_FALSE(Registry::ReadDword(Hive::CurrentUser, Key, "DesiredPixelX", n));
  EXPECT_FALSE(Registry::ReadString(Hive::CurrentUser, Key, "Other", s));
  EXPECT_FALSE(Registry::ReadString(Hive::LocalMachine, Key, "DesiredPixelX", s));
  EXPECT_EQ(n, 7u);
  EXPECT_EQ(s, "kept");
}

TEST_F(RegistryTest, DeletesValuesAndKeysWithWhatLiesBelow)
{
  ASSERT_TRUE(Registry::WriteDword(Hive::CurrentUser, Key, "A", 1));
  ASSERT_TRUE(Registry::WriteDword(Hive::CurrentUser, Key, "B", 2));
  ASSERT_TRUE(Registry::WriteDword(Hive::CurrentUser, "Software\\Vyr Projector Toolchest", "C", 3));
  ASSERT_TRUE(Registry::WriteDword(Hive::CurrentUser, "Software\\Vyr Projector", "D", 4));
  EXPECT_TRUE(Registry::DeleteValue(Hive::CurrentUser, Key, "a"));
  EXPECT_FALSE(Registry::DeleteValue(Hive::CurrentUser, Key, "a"));
  uint32_t n = 0;
  EXPECT_FALSE(Registry::ReadDword(Hive::CurrentUser, Key, "A", n));
  EXPECT_TRUE(Registry::ReadDword(Hive::CurrentUser, Key, "B", n));
  EXPECT_TRUE(Registry::DeleteKey(Hive::CurrentUser, "software\\vyr projector toolchest"));
  EXPECT_FALSE(Registry::OpenKey(Hive::CurrentUser, Key));
  EXPECT_FALSE(Registry::OpenKey(Hive::CurrentUser, "Software\\Vyr Projector Toolchest"));
  // A key whose name only begins the same stays.
  EXPECT_TRUE(Registry::ReadDword(Hive::CurrentUser, "Software\\Vyr Projector", "D", n));
  EXPECT_EQ(n, 4u);
}

TEST_F(RegistryTest, DamagedLinesReadAsNothingAndStayInTheFileAndCrLfIsRead)
{
  {
    std::ofstream out(m_Dir + "/HKCU.reg", std::ios::binary);
    out << "; hand-written\r\n\"orphan\"=dword:00000001\r\n[Software\\Vyr]\r\n"
           "\"Good\"=dword:0000000a\r\n\"Bad\"=dword:zz\r\n\"Unclosed=sz:\"x\"\r\n"
           "\"Hex\"=hex:0a,0\r\n[Broken\r\n\"S\"=sz:\"ok\"\r\n";
  }
  uint32_t n = 0;
  EXPECT_TRUE(Registry::ReadDword(Hive::CurrentUser, "Software\\Vyr", "Good", n));
  EXPECT_EQ(n, 10u);
  EXPECT_FALSE(Registry::ReadDword(Hive::CurrentUser, "Software\\Vyr", "Bad", n));
  std::vector<uint8_t> b;
  EXPECT_FALSE(Registry::ReadBinary(Hive::CurrentUser, "Software\\Vyr", "Hex", b));
  std::string s;
  EXPECT_TRUE(Registry::ReadString(Hive::CurrentUser, "Software\\Vyr", "S", s));
  EXPECT_EQ(s, "ok");

  // A change rewrites the file: what could not be read goes back as it was.
  ASSERT_TRUE(Registry::WriteDword(Hive::CurrentUser, "Software\\Vyr", "New", 7));
  std::ifstream in(m_Dir + "/HKCU.reg", std::ios::binary);
  std::string const text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (char const *line : {"; hand-written\n", "\"orphan\"=dword:00000001\n", "\"Bad\"=dword:zz\n",
                           "\"Unclosed=sz:\"x\"\n", "\"Hex\"=hex:0a,0\n", "[Broken\n"})
  {
    EXPECT_NE(text.find(line), std::string::npos) << line << " missing from\n" << text;
  }
  EXPECT_TRUE(Registry::ReadDword(Hive::CurrentUser, "Software\\Vyr", "Good", n));
  EXPECT_EQ(n, 10u);
  EXPECT_TRUE(Registry::ReadDword(Hive::CurrentUser, "Software\\Vyr", "New", n));
  EXPECT_EQ(n, 7u);
  // The lines before the first key belong to no key.
  EXPECT_FALSE(Registry::ReadDword(Hive::CurrentUser, "", "orphan", n));
}

TEST_F(RegistryTest, AKeptLineEndingInCarriageReturnsStaysTheSameThroughEveryWrite)
{
  {
    std::ofstream out(m_Dir + "/HKCU.reg", std::ios::binary);
    out << "; note\r\r\n[Software\\Vyr]\r\n\"Bad\"=dword:zz\r\r\r\n";
  }
  auto file = [&]
  {
    std::ifstream in(m_Dir + "/HKCU.reg", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  ASSERT_TRUE(Registry::WriteDword(Hive::CurrentUser, "Software\\Vyr", "New", 7));
  std::string const first = file();
  for (int i = 0; i < 3; ++i)
  {
    ASSERT_TRUE(Registry::WriteDword(Hive::CurrentUser, "Software\\Vyr", "New", 7));
    EXPECT_EQ(file(), first) << "write " << i + 2;
  }
  EXPECT_NE(first.find("; note\r\r\n"), std::string::npos) << first;
  EXPECT_NE(first.find("\"Bad\"=dword:zz"), std::string::npos) << first;
}

TEST_F(RegistryTest, AValueWrittenByOneProcessIsReadByAnother)
{
  ASSERT_TRUE(Waited(Spawn([] { return Registry::WriteDword(Hive::CurrentUser, Key, "X", 40); })));
  uint32_t n = 0;
  EXPECT_TRUE(Registry::ReadDword(Hive::CurrentUser, Key, "X", n));
  EXPECT_EQ(n, 40u);
  ASSERT_TRUE(Registry::WriteDword(Hive::CurrentUser, Key, "Y", 41));
  EXPECT_TRUE(Waited(Spawn(
      []
      {
        uint32_t v = 0;
        return Registry::ReadDword(Hive::CurrentUser, Key, "Y", v) && v == 41;
      })));
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNoValue)
{
  int const perProcess = 40;
  auto writer = [&](char tag)
  {
    return [tag, perProcess]
    {
      bool ok = true;
      for (int i = 0; i < perProcess; ++i)
      {
        ok = Registry::WriteDword(Hive::CurrentUser, Key, std::string(1, tag) + std::to_string(i),
                                  uint32_t(i)) &&
             ok;
      }
      return ok;
    };
  };
  pid_t const a = Spawn(writer('a'));
  pid_t const b = Spawn(writer('b'));
  EXPECT_TRUE(Waited(a));
  EXPECT_TRUE(Waited(b));
  for (char tag : {'a', 'b'})
  {
    for (int i = 0; i < perProcess; ++i)
    {
      uint32_t n = 999;
      EXPECT_TRUE(
          Registry::ReadDword(Hive::CurrentUser, Key, std::string(1, tag) + std::to_string(i), n));
      EXPECT_EQ(n, uint32_t(i));
    }
  }
}

TEST_F(RegistryTest, QueryKeepsTheByteBudgetOfTheOriginalCall)
{
  ASSERT_TRUE(Registry::WriteString(Hive::CurrentUser, Key, "One", "7"));
  ASSERT_TRUE(Registry::WriteString(Hive::CurrentUser, Key, "Two", "12"));
  ASSERT_TRUE(Registry::WriteDword(Hive::CurrentUser, Key, "Number", 0x01020304u));
  ASSERT_TRUE(Registry::WriteString(Hive::CurrentUser, Key, "Wide", "\xC3\xA9\xF0\x9F\x98\x80"));
  using Q = Registry::QueryResult;
  Registry::ValueType type = Registry::ValueType::Binary;
  std::vector<uint8_t> bytes;
  // One character and its terminator fit four bytes; two characters do not.
  EXPECT_EQ(Registry::QueryValue(Hive::CurrentUser, Key, "ONE", 4, type, bytes), Q::Success);
  EXPECT_EQ(type, Registry::ValueType::String);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{'7', 0, 0, 0}));
  bytes.clear();
  EXPECT_EQ(Registry::QueryValue(Hive::CurrentUser, Key, "Two", 4, type, bytes), Q::MoreData);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(Registry::QueryValue(Hive::CurrentUser, Key, "Two", 6, type, bytes), Q::Success);
  EXPECT_EQ(Registry::QueryValue(Hive::CurrentUser, Key, "Number", 4, type, bytes), Q::Success);
  EXPECT_EQ(type, Registry::ValueType::Dword);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{4, 3, 2, 1}));
  EXPECT_EQ(Registry::QueryValue(Hive::CurrentUser, Key, "Missing", 4, type, bytes), Q::NotFound);
  // A character outside the basic plane takes a surrogate pair.
  EXPECT_EQ(Registry::QueryValue(Hive::CurrentUser, Key, "Wide", 100, type, bytes), Q::Success);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0}));
}

TEST_F(RegistryTest, ListsValueNamesAndDirectSubkeysAndKeepsTheParentOfADeletedKey)
{
  std::vector<std::string> names = {"kept"};
  EXPECT_FALSE(Registry::ListValueNames(Hive::CurrentUser, "Software\\Missing", names));
  EXPECT_FALSE(Registry::ListSubKeys(Hive::CurrentUser, "Software\\Missing", names));
  EXPECT_EQ(names, std::vector<std::string>{"kept"});
  ASSERT_TRUE(Registry::WriteDword(Hive::CurrentUser, "Software\\Top", "B", 1));
  ASSERT_TRUE(Registry::WriteString(Hive::CurrentUser, "Software\\Top", "A", "x"));
  ASSERT_TRUE(Registry::WriteDword(Hive::CurrentUser, "Software\\Top\\One\\Deep", "v", 1));
  ASSERT_TRUE(Registry::WriteDword(Hive::CurrentUser, "Software\\Top\\one\\Other", "v", 1));
  ASSERT_TRUE(Registry::WriteDword(Hive::CurrentUser, "Software\\Top\\Two", "v", 1));
  ASSERT_TRUE(Registry::ListValueNames(Hive::CurrentUser, "software\\top", names));
  EXPECT_EQ(names, (std::vector<std::string>{"B", "A"}));
  ASSERT_TRUE(Registry::ListSubKeys(Hive::CurrentUser, "Software\\Top", names));
  EXPECT_EQ(names, (std::vector<std::string>{"One", "Two"}));
  // "Software" holds nothing but deeper keys, and is there.
  ASSERT_TRUE(Registry::ListValueNames(Hive::CurrentUser, "Software", names));
  EXPECT_TRUE(names.empty());
  ASSERT_TRUE(Registry::ListSubKeys(Hive::CurrentUser, "Software", names));
  EXPECT_EQ(names, std::vector<std::string>{"Top"});

  EXPECT_TRUE(Registry::DeleteKey(Hive::CurrentUser, "Software\\Top\\Two"));
  EXPECT_TRUE(Registry::DeleteKey(Hive::CurrentUser, "Software\\Top\\One\\Deep"));
  EXPECT_TRUE(Registry::DeleteKey(Hive::CurrentUser, "Software\\Top\\One\\Other"));
  EXPECT_TRUE(Registry::OpenKey(Hive::CurrentUser, "Software\\Top\\One"));
  ASSERT_TRUE(Registry::ListSubKeys(Hive::CurrentUser, "Software\\Top", names));
  EXPECT_EQ(names, std::vector<std::string>{"One"});
}

// A batch is one change of the hive that leaves the file as the same writes
// one by one leave it: new and existing keys, a name given twice in other
// spellings, every type, over a hive that already holds values.
TEST_F(RegistryTest, ABatchLeavesTheHiveAsTheWritesOneByOne)
{
  using NewValue = Registry::NewValue;
  char const *const Other = "Software\\Vyr Projector Toolchest\\LAN Settings";
  std::vector<NewValue> const batch = {
      NewValue::Dword(Other, "NumberOfProjector", 3),
      NewValue::String(Other, "LanName1", "127.0.0.1"),
      NewValue::Dword(Key, "ResolutionX", 1024),
      NewValue::String(Key, "OutputDirectory", "/a/b/StackingData.vrx"),
      NewValue::Binary("software\\vyr projector toolchest\\tandemtrim", "Blob", {0, 1, 255}),
      NewValue::Dword(Key, "resolutionx", 1280),
      NewValue::String(Other, "LANNAME1", "127.0.0.9"),
  };
  auto const hive = [this]()
  {
    std::ifstream in(Registry::HiveFile(Hive::CurrentUser), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  std::string files[2];
  for (int way = 0; way < 2; ++way)
  {
    std::remove(Registry::HiveFile(Hive::CurrentUser).c_str());
    ASSERT_TRUE(Registry::WriteString(Hive::CurrentUser, Key, "Camera", "Simulator"));
    ASSERT_TRUE(Registry::WriteDword(Hive::CurrentUser, Key, "ResolutionX", 640));
    if (way == 0)
    {
      for (NewValue const &v : batch)
      {
        bool const written = v.Type == NewValue::Kind::String
                                 ? Registry::WriteString(Hive::CurrentUser, v.Key, v.Name, v.Text)
                             : v.Type == NewValue::Kind::Dword
                                 ? Registry::WriteDword(Hive::CurrentUser, v.Key, v.Name, v.Number)
                                 : Registry::WriteBinary(Hive::CurrentUser, v.Key, v.Name, v.Bytes);
        ASSERT_TRUE(written);
      }
    }
    else
    {
      ASSERT_TRUE(Registry::WriteValues(Hive::CurrentUser, batch));
    }
    files[way] = hive();
  }
  EXPECT_EQ(files[1], files[0]);
  uint32_t x = 0;
  EXPECT_TRUE(Registry::ReadDword(Hive::CurrentUser, Key, "ResolutionX", x));
  EXPECT_EQ(x, 1280u);

  // No batch changes nothing; an empty key path writes nothing of it.
  EXPECT_TRUE(Registry::WriteValues(Hive::CurrentUser, {}));
  EXPECT_FALSE(Registry::WriteValues(
      Hive::CurrentUser, {NewValue::Dword(Key, "Later", 1), NewValue::Dword("", "Name", 2)}));
  EXPECT_EQ(hive(), files[0]);
}
