#include "kvxSearchDll.h"

#include "kvxSettingsRecord.h"
#include "kvxVMKsub.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace kvx
{
namespace frontend
{
namespace
{
constexpr size_t AddressOffset = 32;
constexpr size_t AddressWidth = 64;
constexpr size_t NameWidth = 32;
constexpr size_t SelectableOffset = 104;
constexpr size_t FirstValueOffset = 108;
constexpr size_t SecondValueOffset = 112;

std::string TextAt(uint8_t const *p, size_t width)
{
  size_t n = 0;
  while (n < width && p[n] != 0)
  {
    ++n;
  }
  return std::string(reinterpret_cast<char const *>(p), n);
}

int32_t Int32At(uint8_t const *p)
{
  int32_t value = 0;
  std::memcpy(&value, p, sizeof value);
  return value;
}

int32_t EntryCount(uint8_t const *head)
{
  int32_t const count = Int32At(head + ResultCountOffset);
  return count < 0 ? 0 : count > ResultSlots ? ResultSlots : count;
}

// The four parts of a dotted address as numbers; false unless there are
// exactly four, each a number.
bool Parts(std::string const &text, long (&parts)[4])
{
  if (text.empty())
  {
    return false;
  }
  int n = 0;
  size_t start = 0;
  while (true)
  {
    size_t const dot = text.find('.', start);
    std::string const part = text.substr(start, dot == std::string::npos ? dot : dot - start);
    if (n == 4 || part.empty() || part.size() > 9 ||
        part.find_first_not_of("0123456789") != std::string::npos)
    {
      return false;
    }
    parts[n++] = std::stol(part);
    if (dot == std::string::npos)
    {
      break;
    }
    start = dot + 1;
  }
  return n == 4;
}

void PutText(std::vector<uint8_t> &record, size_t at, std::string const &text, size_t width)
{
  std::memcpy(record.data() + at, text.data(), std::min(text.size(), width - 1));
}
} // namespace

SearchValues &Search()
{
  static SearchValues values;
  return values;
}

std::vector<uint8_t> CopyEventData(int event, void const *data)
{
  auto const *p = static_cast<uint8_t const *>(data);
  if (p == nullptr)
  {
    return {};
  }
  if (event == SearchEventConnect)
  {
    size_t const size = ResultHeadSize + size_t(EntryCount(p)) * EntrySize;
    return std::vector<uint8_t>(p, p + size);
  }
  if (event == SearchEventAdapter)
  {
    return std::vector<uint8_t>(p, p + AdapterRecordSize);
  }
  return {};
}

bool IsLowerAddress(std::string const &a, std::string const &b)
{
  long pa[4] = {};
  long pb[4] = {};
  if (!Parts(a, pa) || !Parts(b, pb))
  {
    return false;
  }
  for (int i = 0; i < 4; ++i)
  {
    if (pa[i] != pb[i])
    {
      return pa[i] < pb[i];
    }
  }
  return false;
}

std::vector<ChosenProjector> OrderedProjectors(std::vector<uint8_t> const &record)
{
  if (record.size() < ResultHeadSize)
  {
    return {};
  }
  int32_t const count = EntryCount(record.data());
  std::vector<uint8_t const *> entries;
  for (int32_t i = 0; i < count; ++i)
  {
    size_t const at = ResultHeadSize + size_t(i) * EntrySize;
    if (at + EntrySize <= record.size())
    {
      entries.push_back(record.data() + at);
    }
  }
  auto address = [](uint8_t const *e) { return TextAt(e + AddressOffset, AddressWidth); };
  for (bool swapped = true; swapped;)
  {
    swapped = false;
    for (size_t i = 0; i + 1 < entries.size(); ++i)
    {
      if (IsLowerAddress(address(entries[i + 1]), address(entries[i])))
      {
        std::swap(entries[i], entries[i + 1]);
        swapped = true;
      }
    }
  }
  std::vector<ChosenProjector> ordered;
  for (uint8_t const *e : entries)
  {
    ChosenProjector p;
    p.Address = Int32At(e + SelectableOffset) != 0 ? address(e) : std::string();
    p.Name = TextAt(e, NameWidth);
    p.FirstValue = Int32At(e + FirstValueOffset);
    p.SecondValue = Int32At(e + SecondValueOffset);
    ordered.push_back(p);
  }
  return ordered;
}

void FillRowsFromResult(std::vector<uint8_t> const &record)
{
  std::vector<ChosenProjector> const ordered = OrderedProjectors(record);
  for (size_t r = 0; r < size_t(RowCount); ++r)
  {
    ProjectorRow &row = Settings().Rows[r];
    ChosenProjector const p = r < ordered.size() ? ordered[r] : ChosenProjector();
    row.IPAddress = p.Address;
    row.ProjectorName = p.Name;
    row.PanelWidth = p.FirstValue;
    row.PanelHeight = p.SecondValue;
  }
}

int32_t BuildProjectorsInUse()
{
  std::vector<uint8_t> &list = Search().InUse;
  std::fill(list.begin(), list.end(), 0);
  int32_t count = 0;
  for (ProjectorRow const &row : Settings().Rows)
  {
    if (!row.IPAddress.empty() && IsValidIPv4(row.IPAddress))
    {
      PutText(list, 4 + size_t(count) * LastPJSlotSize, row.IPAddress, LastPJSlotSize);
      ++count;
    }
  }
  if (Settings().DemoMode == 1)
  {
    count = 0;
  }
  std::memcpy(list.data(), &count, sizeof count);
  return count;
}

std::optional<std::vector<uint8_t>> FirstAdapterRecord()
{
  // With the loopback switch the search starts on loopback and sends on no
  // other connection unless the operator chooses one.
  if (char const *loopback = std::getenv("KVX_SEARCH_LOOPBACK");
      loopback != nullptr && std::string(loopback) == "1")
  {
    std::vector<uint8_t> record(AdapterRecordSize);
    PutText(record, 8, "lo", 256);
    PutText(record, 432, "127.0.0.1", 16);
    PutText(record, 448, "255.0.0.0", 16);
    return record;
  }
  ifaddrs *all = nullptr;
  if (::getifaddrs(&all) != 0)
  {
    return std::nullopt;
  }
  std::optional<std::vector<uint8_t>> found;
  for (ifaddrs const *a = all; a != nullptr && !found; a = a->ifa_next)
  {
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET || a->ifa_netmask == nullptr ||
        (a->ifa_flags & IFF_UP) == 0 || (a->ifa_flags & IFF_LOOPBACK) != 0)
    {
      continue;
    }
    char address[INET_ADDRSTRLEN] = {};
    char mask[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in const *>(a->ifa_addr)->sin_addr, address,
                sizeof address);
    ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in const *>(a->ifa_netmask)->sin_addr, mask,
                sizeof mask);
    std::vector<uint8_t> record(AdapterRecordSize);
    PutText(record, 8, a->ifa_name ? a->ifa_name : "", 256);
    PutText(record, 432, address, 16);
    PutText(record, 448, mask, 16);
    found = record;
  }
  ::freeifaddrs(all);
  return found;
}
} // namespace frontend
} // namespace kvx
