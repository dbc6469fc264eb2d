#include "kvxclsRegEdit.h"
#include "kvxRegistry.h"
#include "kvxTandemtrimTestSupport.h"

#include <gtest/gtest.h>

using kvx::frontend::clsRegEdit;

namespace
{
clsRegEdit Key(std::string const &path)
{
  clsRegEdit reg;
  reg.SetRegKey(clsRegEdit::HKeyCurrentUser);
  reg.SetSubKey(path);
  return reg;
}

std::string const g_Key = "Software\\Vyr Projector Toolchest\\Tandemtrim";
} // namespace

TEST(clsRegEdit, EnumerationsListNamesUntilOneDoesNotFit)
{
  kvx::frontend::test::ScratchFolder scratch;
  clsRegEdit const reg = Key(g_Key);
  std::vector<std::string> names = {"kept"};
  ASSERT_TRUE(kvx::platform::Registry::CreateKey(kvx::platform::Hive::CurrentUser, g_Key));
  EXPECT_EQ(reg.EnumValueName(names), 0); // a key with no values
  EXPECT_EQ(names, std::vector<std::string>{"kept"});

  ASSERT_TRUE(reg.SetDWORD("First", 1));
  ASSERT_TRUE(reg.SetString(std::string(79, 'a'), "fits"));
  ASSERT_TRUE(reg.SetString(std::string(80, 'b'), "too long a name"));
  ASSERT_TRUE(reg.SetString("Last", "after"));
  names = {"x", "y", "z", "w", "v"};
  EXPECT_EQ(reg.EnumValueName(names), 2);
  EXPECT_EQ(names, (std::vector<std::string>{"First", std::string(79, 'a')}));

  ASSERT_TRUE(Key(g_Key + "\\One\\Deeper").SetDWORD("v", 1));
  ASSERT_TRUE(Key(g_Key + "\\Two").SetDWORD("v", 1));
  std::vector<std::string> keys;
  EXPECT_EQ(Key(g_Key).EnumSubKey(keys), 2);
  EXPECT_EQ(keys, (std::vector<std::string>{"One", "Two"}));
  // A key that holds only deeper keys is there too.
  EXPECT_EQ(Key("Software\\Vyr Projector Toolchest").EnumSubKey(keys), 1);
  EXPECT_EQ(keys, std::vector<std::string>{"Tandemtrim"});
  EXPECT_EQ(Key("Software\\Missing").EnumSubKey(keys), 0);
  EXPECT_EQ(keys, std::vector<std::string>{"Tandemtrim"});
}

TEST(clsRegEdit, ReadsSeeTheDataWhateverItsType)
{
  kvx::frontend::test::ScratchFolder scratch;
  clsRegEdit const reg = Key(g_Key);
  ASSERT_TRUE(reg.SetString("Text", "12"));
  ASSERT_TRUE(reg.SetDWORD("Number", 0x00414243));
  ASSERT_TRUE(reg.SetBinary("Bytes", {1, 2, 3, 4, 5}, 5));
  EXPECT_EQ(reg.GetDWORD("Text", -1), 0x3231);
  EXPECT_EQ(reg.GetString("Number", "default"), "CBA");
  EXPECT_EQ(reg.GetDWORD("Number", -1), 0x00414243);
  EXPECT_EQ(reg.GetDWORD("Bytes", -1), -1); // more than four bytes
  EXPECT_EQ(reg.GetString("Missing", "default"), "default");
  EXPECT_EQ(reg.GetStringReadOnly("Text", "default"), "12");

  // An empty text is one zero byte: read back empty, not as the default.
  ASSERT_TRUE(reg.SetString("Empty", ""));
  EXPECT_EQ(reg.GetString("Empty", "default"), "");
  EXPECT_EQ(reg.GetDWORD("Empty", -1), 0);
  std::vector<uint8_t> bytes;
  EXPECT_EQ(reg.GetBinary("Empty", bytes), 1);

  std::string const japanese = "\xE6\x8E\xA5\xE7\xB6\x9A\xE5\x85\x88"; // double-byte texts
  ASSERT_TRUE(reg.SetString("Name", japanese));
  EXPECT_EQ(reg.GetString("Name", ""), japanese);

  // The read buffer is 4096 bytes, terminator included.
  ASSERT_TRUE(reg.SetString("Long", std::string(4095, 'x')));
  EXPECT_EQ(reg.GetString("Long", "default").size(), 4095u);
  ASSERT_TRUE(reg.SetString("Long", std::string(4096, 'x')));
  EXPECT_EQ(reg.GetString("Long", "default"), "default");
}

TEST(clsRegEdit, BinaryValuesAndTheirFailures)
{
  kvx::frontend::test::ScratchFolder scratch;
  clsRegEdit const reg = Key(g_Key);
  EXPECT_FALSE(reg.SetBinary("Bytes", {1, 2}, 3));
  ASSERT_TRUE(reg.SetBinary("Bytes", {9, 8, 7}, 2));
  std::vector<uint8_t> bytes = {0xAA};
  EXPECT_EQ(reg.GetBinary("Bytes", bytes), 2);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{9, 8}));
  EXPECT_EQ(reg.GetBinary("Missing", bytes), 0);
  EXPECT_TRUE(bytes.empty());
  bytes = {0xAA};
  EXPECT_EQ(Key("Software\\Missing").GetBinary("Bytes", bytes), 0);
  EXPECT_EQ(bytes, std::vector<uint8_t>{0xAA}); // no key: the array stays
  ASSERT_TRUE(reg.SetBinary("Empty", {}, 0));
  EXPECT_EQ(reg.GetBinary("Empty", bytes), 0);
  EXPECT_TRUE(bytes.empty());

  clsRegEdit unset; // root never set: everything fails
  unset.SetSubKey(g_Key);
  EXPECT_EQ(unset.GetDWORD("Bytes", 5), 5);
  EXPECT_FALSE(unset.SetDWORD("Bytes", 5));
  EXPECT_FALSE(unset.DeleteValueName("Bytes"));
}

TEST(clsRegEdit, DeleteSubKeyTakesOnlyAKeyWithoutSubkeys)
{
  kvx::frontend::test::ScratchFolder scratch;
  clsRegEdit const reg = Key(g_Key);
  ASSERT_TRUE(Key(g_Key + "\\Parent\\Child").SetDWORD("v", 1));
  ASSERT_TRUE(reg.SetDWORD("Value", 3));
  EXPECT_FALSE(reg.DeleteSubKey("Parent"));
  EXPECT_EQ(Key(g_Key + "\\Parent\\Child").GetDWORD("v", 0), 1);
  EXPECT_FALSE(reg.DeleteSubKey("Value")); // a value, not a subkey
  EXPECT_EQ(reg.GetDWORD("Value", 0), 3);
  EXPECT_FALSE(reg.DeleteSubKey("Missing"));
  EXPECT_TRUE(Key(g_Key + "\\Parent").DeleteSubKey("Child"));
  EXPECT_TRUE(reg.DeleteSubKey("Parent"));
  std::vector<std::string> keys;
  EXPECT_EQ(reg.EnumSubKey(keys), 0);
  EXPECT_TRUE(reg.DeleteValueName("Value"));
  EXPECT_FALSE(reg.DeleteValueName("Value"));
}

TEST(clsRegEdit, TwoObjectsOnOneKeyDoNotInterfere)
{
  kvx::frontend::test::ScratchFolder scratch;
  clsRegEdit const first = Key(g_Key);
  clsRegEdit second = Key(g_Key);
  ASSERT_TRUE(first.SetString("A", "one"));
  ASSERT_TRUE(second.SetString("B", "two"));
  EXPECT_EQ(first.GetString("B", ""), "two");
  EXPECT_EQ(second.GetString("A", ""), "one");
  second.SetSubKey(g_Key + "\\Other"); // moving one object leaves the other
  EXPECT_TRUE(second.SetDWORD("C", 3));
  EXPECT_EQ(first.GetDWORD("C", -1), -1);
}
