// The front end's side of the projector search that needs no form: the
// values kept for one search (the selection handle, the connected flag, the
// projectors in use), the copy of an event's data the callback takes, the
// order of the chosen projectors (ascending IPv4, a bubble sort over
// neighbours) and the rows they fill, and the first network adapter's
// record handed to the library.
//
//   std::vector<uint8_t> data = kvx::frontend::CopyEventData(2000, record);
//   kvx::frontend::FillRowsFromResult(data);
#ifndef kvxSearchDll_h
#define kvxSearchDll_h

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvx
{
namespace frontend
{
// The creation options: no user-name group, an Exit button captioned
// "C&lose", and two bits the library keeps without meaning.
constexpr uint32_t SearchCreateOptions = 0x01400810;
constexpr intptr_t SearchApplicationValue = 512;

constexpr int SearchEventConnect = 2000;
constexpr int SearchEventExit = 2001;
constexpr int SearchEventFrameClose = 2002;
constexpr int SearchEventHelp = 2003;
constexpr int SearchEventAdapter = 2007;

// Record layouts of the library.
constexpr size_t ResultHeadSize = 156;
constexpr size_t ResultCountOffset = 152;
constexpr size_t EntrySize = 128;
// What one connect record holds: the front end reads no further.
constexpr int ResultSlots = 100;
constexpr size_t AdapterRecordSize = 640;
constexpr size_t LastPJSlotSize = 64;
constexpr int LastPJSlots = 2000;
constexpr size_t LastPJListSize = 4 + LastPJSlots * LastPJSlotSize;

struct SearchValues
{
  void *Handle = nullptr;
  bool Connected = false;
  std::vector<uint8_t> InUse = std::vector<uint8_t>(LastPJListSize);
};
// The process's values.
SearchValues &Search();

// The event's data as the callback copies it before it returns: the head
// and the counted entries of a connect record (the count held to what the
// record has room for), the adapter record of event 2007, nothing else.
std::vector<uint8_t> CopyEventData(int event, void const *data);

// One chosen projector as the rows take it.
struct ChosenProjector
{
  std::string Address; // empty when the entry is not selectable
  std::string Name;
  int32_t FirstValue = 0;
  int32_t SecondValue = 0;
};
// True when `a` is a lower IPv4 address than `b`; a text that is empty or
// has not exactly four parts is never lower.
bool IsLowerAddress(std::string const &a, std::string const &b);
// The entries of a copied connect record in ascending address order.
std::vector<ChosenProjector> OrderedProjectors(std::vector<uint8_t> const &record);
// Rows 1 to 4 from the first four of that order; rows beyond it emptied.
void FillRowsFromResult(std::vector<uint8_t> const &record);

// The projectors in use from the rows (valid IPv4 addresses only; none in
// demo mode), in Search().InUse; returns the count.
int32_t BuildProjectorsInUse();

// The first IPv4 adapter that is up and not the loopback, as the library's
// 640-byte record (interface name at 8, address at 432, mask at 448); none
// when there is no such adapter. With KVX_SEARCH_LOOPBACK=1 the loopback
// connection "lo" 127.0.0.1/8, as the library lists it first.
std::optional<std::vector<uint8_t>> FirstAdapterRecord();
} // namespace frontend
} // namespace kvx

#endif
