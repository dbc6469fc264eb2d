#include "kvxSelectionEntries.h"
#include "kvxAdapterList.h"
#include "kvxSearchReplies.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace kvx::lanscout;

std::vector<uint8_t> Result(char const *address, uint32_t status, uint8_t byte91 = 1)
{
  std::vector<uint8_t> r(256, 0);
  SearchReplies::PutMagic(r.data());
  SearchReplies::Put32(r.data(), 20, status);
  std::memcpy(r.data() + 32, address, std::strlen(address));
  std::memcpy(r.data() + 96, "NAME", 4);
  r[91] = byte91;
  return r;
}

TEST(SelectionEntries, SelectableStatusesFollowTheOptions)
{
  struct
  {
    uint32_t Status, Options;
    bool Selectable;
  } const cases[] = {{32, 0, true},    {16, 0x8, true},   {64, 0x8, true},    {1, 0, true},
                     {1, 0x8, false},  {1, 0x1008, true}, {2, 0x1008, false}, {33, 0, true},
                     {33, 0x8, false}, {65, 0x8, false},  {255, 0, false},    {0, 0, false}};
  for (auto const &c : cases)
    EXPECT_EQ(SelectionEntries::Selectable(c.Status, c.Options), c.Selectable)
        << c.Status << " " << c.Options;
  EXPECT_EQ(SelectionEntries::StatusStringId(32), 11200);
  EXPECT_EQ(SelectionEntries::StatusStringId(33), 11210);
  EXPECT_EQ(SelectionEntries::StatusStringId(255), 11220);
  EXPECT_EQ(SelectionEntries::StatusStringId(2), 11230);
  EXPECT_EQ(SelectionEntries::StatusStringId(48), 11240);
  EXPECT_EQ(SelectionEntries::StatusStringId(49), 11250);
}

TEST(SelectionEntries, HundredEntriesAndKnownAddressesUpdate)
{
  SelectionEntries entries(0);
  for (int i = 0; i < 101; ++i)
  {
    std::string address = "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
    EXPECT_EQ(entries.TakeResult(Result(address.c_str(), 32).data()), i < 100 ? 0 : -1);
  }
  EXPECT_EQ(entries.Entries().size(), 100u);
  EXPECT_EQ(entries.TakeResult(Result("10.0.0.5", 33).data()), 1);
  EXPECT_EQ(SelectionEntries::StatusOf(entries.Entries()[4]), 33u);
  EXPECT_EQ(entries.Entries().size(), 100u);
}

TEST(SelectionEntries, CompactVariantMarksRepliesWithoutFlagBitsSilent)
{
  ProjectorEntry e = SelectionEntries::MakeEntry(Result("10.0.0.1", 32, 0x4).data(), 0x80);
  EXPECT_EQ(SelectionEntries::StatusOf(e), 255u);
  EXPECT_EQ(e[104], 0);
  e = SelectionEntries::MakeEntry(Result("10.0.0.1", 32, 0x2).data(), 0x80);
  EXPECT_EQ(SelectionEntries::StatusOf(e), 32u);
  EXPECT_EQ(std::string(reinterpret_cast<char const *>(e.data())), "NAME");
  EXPECT_EQ(SearchReplies::Get32(e.data(), 124), 0xFFFFFFFFu);
}

TEST(SelectionEntries, ResultRecordCarriesTheChosenEntries)
{
  SelectionEntries entries(0);
  entries.TakeResult(Result("10.0.0.1", 32).data());
  entries.TakeResult(Result("10.0.0.2", 255).data());
  entries.TakeResult(Result("10.0.0.3", 33).data());
  auto r = entries.Result({0, 1, 2}, "operator", "secret");
  ASSERT_EQ(r.size(), 12956u);
  EXPECT_STREQ(reinterpret_cast<char const *>(r.data()), "secret");
  EXPECT_STREQ(reinterpret_cast<char const *>(r.data() + 19), "operator");
  EXPECT_EQ(SearchReplies::Get32(r.data(), 152), 2u);
  EXPECT_EQ(SearchReplies::Text(r.data(), 156 + 32, 16), "10.0.0.1");
  EXPECT_EQ(SearchReplies::Text(r.data(), 156 + 128 + 32, 16), "10.0.0.3");

  SelectionEntries single(0x4);
  single.TakeResult(Result("10.0.0.1", 32).data());
  r = single.Result({0}, "operator", "secret");
  EXPECT_EQ(r[0], 0);
  EXPECT_STREQ(reinterpret_cast<char const *>(r.data() + 19), "ruder");
  EXPECT_EQ(SearchReplies::Get32(r.data(), 152), 1u);
}

TEST(SelectionEntries, LastListCountIsCappedAtHundred)
{
  std::vector<uint8_t> list(SelectionEntries::LastListSize, 0);
  int32_t count = 500;
  std::memcpy(list.data(), &count, 4);
  std::memcpy(list.data() + 4 + 64, "10.0.0.2", 8);
  auto addresses = SelectionEntries::LastList(list.data());
  ASSERT_EQ(addresses.size(), 100u);
  EXPECT_EQ(addresses[1], "10.0.0.2");
}

TEST(AdapterList, RecordsAndTheLoopbackSetting)
{
  AdapterRecord r = AdapterList::Make("eth0", "192.168.0.10", "255.255.255.0");
  EXPECT_EQ(AdapterList::Description(r.data()), "eth0");
  EXPECT_EQ(AdapterList::Address(r.data()), "192.168.0.10");
  EXPECT_EQ(AdapterList::Mask(r.data()), "255.255.255.0");
  for (AdapterRecord const &a : AdapterList::List())
    EXPECT_NE(AdapterList::Address(a.data()).rfind("127.", 0), 0u);
  AdapterList::SetIncludeLoopback(true);
  auto listed = AdapterList::List();
  AdapterList::SetIncludeLoopback(false);
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(AdapterList::Address(listed[0].data()), "127.0.0.1");
  EXPECT_LE(listed.size(), 50u);
}
} // namespace
