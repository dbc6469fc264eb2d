#include "kvxAdapterList.h"

#include "kvxSearchReplies.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace kvx
{
namespace lanscout
{
namespace
{
std::atomic<bool> IncludeLoopback{false};

void PutText(AdapterRecord &r, std::size_t offset, std::string const &text, std::size_t width)
{
  std::memcpy(r.data() + offset, text.data(), text.size() < width - 1 ? text.size() : width - 1);
}
} // namespace

AdapterRecord AdapterList::Make(std::string const &description, std::string const &address,
                                std::string const &mask)
{
  AdapterRecord r{};
  PutText(r, DescriptionOffset, description, 132);
  PutText(r, AddressOffset, address, 16);
  PutText(r, MaskOffset, mask, 16);
  return r;
}

std::string AdapterList::Description(uint8_t const *record)
{
  return SearchReplies::Text(record, DescriptionOffset, 132);
}

std::string AdapterList::Address(uint8_t const *record)
{
  return SearchReplies::Text(record, AddressOffset, 16);
}

std::string AdapterList::Mask(uint8_t const *record)
{
  return SearchReplies::Text(record, MaskOffset, 16);
}

void AdapterList::SetIncludeLoopback(bool include)
{
  IncludeLoopback = include;
}

bool AdapterList::LoopbackSearched()
{
  char const *loopback = std::getenv("KVX_SEARCH_LOOPBACK");
  return IncludeLoopback || (loopback && std::string(loopback) == "1");
}

std::vector<AdapterRecord> AdapterList::List()
{
  std::vector<AdapterRecord> adapters;
  if (LoopbackSearched())
    adapters.push_back(Make("lo", "127.0.0.1", "255.0.0.0"));
  ifaddrs *all = nullptr;
  if (getifaddrs(&all) != 0)
    return adapters;
  for (ifaddrs *a = all; a && adapters.size() < MaxAdapters; a = a->ifa_next)
  {
    if (a->ifa_addr == nullptr || a->ifa_netmask == nullptr || a->ifa_addr->sa_family != AF_INET ||
        (a->ifa_flags & IFF_UP) == 0 || (a->ifa_flags & IFF_LOOPBACK) != 0)
      continue;
    uint32_t address = 0, mask = 0;
    std::memcpy(&address, &reinterpret_cast<sockaddr_in const *>(a->ifa_addr)->sin_addr, 4);
    std::memcpy(&mask, &reinterpret_cast<sockaddr_in const *>(a->ifa_netmask)->sin_addr, 4);
    adapters.push_back(
        Make(a->ifa_name, SearchReplies::Dotted(address), SearchReplies::Dotted(mask)));
  }
  freeifaddrs(all);
  return adapters;
}
} // namespace lanscout
} // namespace kvx
