#include "kvxSearchResponder.h"
#include "kvxSearchCommandLine.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace
{
using namespace kvx::projsim;

std::vector<uint8_t> Request(uint16_t sequence)
{
  std::vector<uint8_t> r(128, 0);
  std::memcpy(r.data(), "QZPJ", 4);
  r[4] = 0x11;
  r[8] = static_cast<uint8_t>(sequence);
  r[9] = static_cast<uint8_t>(sequence >> 8);
  r[16] = 3;
  return r;
}

uint32_t Word(std::vector<uint8_t> const &b, std::size_t o)
{
  return b[o] | b[o + 1] << 8 | b[o + 2] << 16 | static_cast<uint32_t>(b[o + 3]) << 24;
}

TEST(SearchResponder, ReplyForms)
{
  SearchProjector p;
  p.Name = "PJ";
  p.Flags91 = 0xC0;
  auto request = Request(0x1234);
  auto ordinary = SearchResponder::Reply(p, "127.0.0.2", request.data());
  ASSERT_EQ(ordinary.size(), 256u);
  EXPECT_EQ(std::memcmp(ordinary.data(), "QZPJ", 4), 0);
  EXPECT_EQ(ordinary[8] | ordinary[9] << 8, 0x1234);
  EXPECT_EQ(Word(ordinary, 20), 32u);
  EXPECT_STREQ(reinterpret_cast<char const *>(ordinary.data() + 32), "127.0.0.2");
  EXPECT_EQ(ordinary[91], 0xC0);
  EXPECT_STREQ(reinterpret_cast<char const *>(ordinary.data() + 96), "PJ");

  p.Form = SearchReplyForm::Busy;
  EXPECT_EQ(Word(SearchResponder::Reply(p, "127.0.0.2", request.data()), 20), 33u);
  p.Form = SearchReplyForm::Extended;
  auto extended = SearchResponder::Reply(p, "127.0.0.2", request.data());
  EXPECT_EQ(extended[4], 0x5F);
  EXPECT_STREQ(reinterpret_cast<char const *>(extended.data() + 20), "127.0.0.2");
  EXPECT_STREQ(reinterpret_cast<char const *>(extended.data() + 148), "PJ");
  EXPECT_EQ(Word(extended, 180), 32u);
  p.Form = SearchReplyForm::Silent;
  EXPECT_TRUE(SearchResponder::Reply(p, "127.0.0.2", request.data()).empty());
}

TEST(SearchResponder, CommandLineOptions)
{
  SearchCommandLine search;
  int i = 0;
  EXPECT_TRUE(TakeSearchOption("--search-reply", "busy", i, search));
  EXPECT_EQ(search.Form, SearchReplyForm::Busy);
  EXPECT_TRUE(TakeSearchOption("--search-port", "0", i, search));
  EXPECT_EQ(search.Port, 0);
  EXPECT_EQ(i, 2);
  EXPECT_FALSE(TakeSearchOption("--search-reply", "loud", i, search));
  EXPECT_TRUE(search.Bad);
  SearchCommandLine other;
  EXPECT_FALSE(TakeSearchOption("--name", "x", i, other));
  EXPECT_FALSE(other.Bad);
  EXPECT_EQ(StartSearchAnswer(SearchCommandLine{0}, 1, "127.0.0.2"), nullptr);
}
// The local addresses of the UDP sockets on `port`, from /proc/net/udp.
std::set<std::string> BoundAddresses(int port)
{
  std::set<std::string> found;
  std::ifstream table("/proc/net/udp");
  std::string line;
  std::getline(table, line);
  while (std::getline(table, line))
  {
    std::istringstream fields(line);
    std::string slot, local;
    fields >> slot >> local;
    std::size_t colon = local.find(':');
    if (colon == std::string::npos || std::stoi(local.substr(colon + 1), nullptr, 16) != port)
      continue;
    in_addr address{};
    address.s_addr = static_cast<uint32_t>(std::stoul(local.substr(0, colon), nullptr, 16));
    found.insert(inet_ntoa(address));
  }
  return found;
}

TEST(SearchResponder, ListensOnlyOnTheSimulatedAddressesAndTheirBroadcast)
{
  SearchResponder responder({.Projectors = 2, .FirstAddress = "127.0.48.2", .Port = 0});
  std::string error;
  ASSERT_TRUE(responder.Start(&error)) << error;
  EXPECT_EQ(BoundAddresses(responder.Port()),
            (std::set<std::string>{"127.0.48.2", "127.0.48.3", "127.255.255.255"}));
}
} // namespace
