// kvx::lanscout::AdapterList lists the network connections a selection can
// search on: the IPv4 adapters that are up, without loopback, at most 50,
// from getifaddrs. Each is handed over as a 640-byte record of our own fixed
// layout (callers treat it as opaque bytes): the description (the interface
// name) at offset 8, the first address at 432 and its mask at 448, as
// zero-terminated texts, the rest zero. A test setting, or KVX_SEARCH_LOOPBACK=1
// in the environment (to search simulated projectors on 127.0.0.x), adds
// 127.0.0.1/8 first.
//
//   for (AdapterRecord const &a : AdapterList::List()) ... AdapterList::Address(a);
#ifndef kvxAdapterList_h
#define kvxAdapterList_h

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kvx
{
namespace lanscout
{
using AdapterRecord = std::array<uint8_t, 640>;

class AdapterList
{
public:
  static constexpr int MaxAdapters = 50;
  static constexpr std::size_t DescriptionOffset = 8;
  static constexpr std::size_t AddressOffset = 432;
  static constexpr std::size_t MaskOffset = 448;

  static std::vector<AdapterRecord> List();
  static AdapterRecord Make(std::string const &description, std::string const &address,
                            std::string const &mask);
  static std::string Description(uint8_t const *record);
  static std::string Address(uint8_t const *record);
  static std::string Mask(uint8_t const *record);
  // Test setting: the loopback adapter 127.0.0.1/8 is listed first (as with
  // KVX_SEARCH_LOOPBACK=1).
  static void SetIncludeLoopback(bool include);
  // Whether loopback is searched: the test setting or KVX_SEARCH_LOOPBACK=1.
  static bool LoopbackSearched();
};
} // namespace lanscout
} // namespace kvx

#endif
