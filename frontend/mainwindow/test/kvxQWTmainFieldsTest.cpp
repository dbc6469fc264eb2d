#include "kvxQWTmainFields.h"

#include <gtest/gtest.h>

#include <array>

namespace kvx
{
namespace frontend
{
namespace
{
TEST(QWTmainFields, LanIPAddressSpritCases)
{
  struct Case
  {
    char const *Address;
    std::array<char const *, 4> Parts;
  };
  for (Case const &c : std::vector<Case>{{"192.168.000.010", {"192", "168", "0", "10"}},
                                         {"10..5.7", {"10", "", "5", "7"}},
                                         {"10.20", {"10", "", "", ""}},
                                         {"abc.1.2.3", {"", "1", "2", "3"}},
                                         {"", {"", "", "", ""}},
                                         {"1.2.3.", {"1", "2", "3", ""}},
                                         {"1.2.3.99999", {"1", "2", "3", ""}}})
  {
    std::string p[4] = {"x", "x", "x", "x"};
    LanIPAddressSprit(c.Address, p[0], p[1], p[2], p[3]);
    for (int i = 0; i < 4; ++i)
    {
      EXPECT_EQ(p[i], c.Parts[i]) << c.Address << " part " << i + 1;
    }
  }
}

TEST(QWTmainFields, KeysAndIntegers)
{
  for (int key : {48, 53, 57, 8, 13})
  {
    EXPECT_TRUE(IPAddrInputKeyCheck(static_cast<int16_t>(key))) << key;
  }
  for (int key : {97, 46, 45, 32, 27})
  {
    EXPECT_FALSE(IPAddrInputKeyCheck(static_cast<int16_t>(key))) << key;
  }
  EXPECT_TRUE(CIntCheck("010"));
  EXPECT_TRUE(CIntCheck(" 12 "));
  EXPECT_FALSE(CIntCheck("40000"));
  EXPECT_FALSE(CIntCheck(""));
  EXPECT_FALSE(CIntCheck("abc"));
}

TEST(QWTmainFields, NameShortenedWithDots)
{
  // One unit a character.
  auto width = [](std::string const &text) { return static_cast<int>(text.size()); };
  EXPECT_EQ(ShortenToWidth("Projector1", 11, width), "Projector1");
  EXPECT_EQ(ShortenToWidth("Projector1", 10, width), "Projec...");
  EXPECT_EQ(ShortenToWidth("Projector1", 3, width), "...");
  EXPECT_EQ(ShortenToWidth("Projector1", 4, width), "...");
  EXPECT_EQ(ShortenToWidth("Projector1", 5, width), "P...");
}
} // namespace
} // namespace frontend
} // namespace kvx
