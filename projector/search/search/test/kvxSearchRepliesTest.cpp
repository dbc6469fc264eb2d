#include "kvxSearchReplies.h"
#include "kvxSearchTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace kvx::lanscout;

TEST(SearchReplies, FullTextsNeedNoTerminatorAndUnlistedBytesStayZero)
{
  std::vector<uint8_t> reply(256, 0xAB);
  SearchReplies::PutMagic(reply.data());
  uint8_t record[256];
  SearchReplies::ReadOrdinary(reply.data(), record);
  EXPECT_EQ(SearchReplies::Text(record, 32, 16), std::string(16, '\xAB'));
  EXPECT_EQ(SearchReplies::Text(record, 96, 32), std::string(32, '\xAB'));
  for (std::size_t o : {48u, 55u, 80u, 87u, 128u, 135u, 140u, 159u, 224u, 255u})
    EXPECT_EQ(record[o], 0) << o;
  EXPECT_EQ(record[91], 0xAB);
  EXPECT_EQ(record[223], 0xAB);
}

TEST(SearchReplies, ExtendedFormMovesItsFields)
{
  std::vector<uint8_t> reply = test::ExtendedReply("10.0.0.7");
  SearchReplies::Put32(reply.data(), 16, 0x88);
  SearchReplies::Put32(reply.data(), 184, 7);
  SearchReplies::Put32(reply.data(), 188, 9);
  std::memcpy(reply.data() + 84, "10.0.0.8", 8);
  uint8_t record[256];
  SearchReplies::ReadExtended(reply.data(), record);
  EXPECT_EQ(SearchReplies::Get32(record, 16), 8u);
  EXPECT_EQ(SearchReplies::Get32(record, 20), 32u);
  EXPECT_EQ(SearchReplies::Get32(record, 24), 7u);
  EXPECT_EQ(SearchReplies::Get32(record, 28), 9u);
  EXPECT_EQ(SearchReplies::Text(record, 32, 16), "10.0.0.7");
  EXPECT_EQ(SearchReplies::Text(record, 64, 16), "10.0.0.8");
  EXPECT_EQ(SearchReplies::Text(record, 96, 32), "LATE");
  EXPECT_EQ(record[91], 0);
}

TEST(SearchReplies, MagicAndSilentRecord)
{
  EXPECT_FALSE(SearchReplies::HasMagic(reinterpret_cast<uint8_t const *>("QZP"), 3));
  EXPECT_TRUE(SearchReplies::HasMagic(reinterpret_cast<uint8_t const *>("QZPJ"), 4));
  uint8_t record[256];
  SearchReplies::ReadSilent(3, test::Address("192.168.0.10"), record);
  EXPECT_EQ(SearchReplies::Get32(record, 0), 0u);
  EXPECT_EQ(SearchReplies::Get32(record, 16), 3u);
  EXPECT_EQ(SearchReplies::Get32(record, 20), 255u);
  EXPECT_EQ(SearchReplies::Text(record, 32, 16), "192.168.0.10");
}
} // namespace
