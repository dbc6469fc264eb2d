#include "kvxSelectionEntries.h"

#include "kvxSearchReplies.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>

namespace kvx
{
namespace lanscout
{
namespace
{
// The built-in user name the maker's projectors accept without password.
constexpr char SingleUser[] = "ruder";
} // namespace

bool SelectionEntries::Selectable(uint32_t status, uint32_t options)
{
  switch (status)
  {
  case 16:
  case 32:
  case 48:
  case 64:
    return true;
  case 1:
    return (options & OptionStandbySelectable) != 0 || (options & OptionNoBusy) == 0;
  case 2:
  case 17:
  case 33:
  case 49:
  case 65:
    return (options & OptionNoBusy) == 0;
  default:
    return false;
  }
}

int SelectionEntries::StatusStringId(uint32_t status)
{
  switch (status)
  {
  case 1:
  case 2:
    return 11230;
  case 16:
  case 48:
  case 64:
    return 11240;
  case 17:
  case 49:
  case 65:
    return 11250;
  case 32:
    return 11200;
  case 33:
    return 11210;
  default:
    return 11220;
  }
}

ProjectorEntry SelectionEntries::MakeEntry(uint8_t const *r, uint32_t options)
{
  ProjectorEntry e{};
  uint32_t status = SearchReplies::Get32(r, 20);
  if ((options & OptionCompact) != 0 && (r[91] & 0x3) == 0)
    status = 255;
  std::string name = SearchReplies::Text(r, 96, 32);
  std::memcpy(e.data(), name.data(), name.size() < 31 ? name.size() : 31);
  std::memcpy(e.data() + 32, r + 32, 64);
  SearchReplies::Put32(e.data(), 96, status);
  SearchReplies::Put32(e.data(), 100, SearchReplies::Get32(r, 88));
  e[104] = Selectable(status, options) ? 1 : 0;
  SearchReplies::Put32(e.data(), 108, SearchReplies::Get32(r, 24));
  SearchReplies::Put32(e.data(), 112, SearchReplies::Get32(r, 28));
  SearchReplies::Put32(e.data(), 116, SearchReplies::Get32(r, 56));
  SearchReplies::Put16(e.data(), 120, SearchReplies::Get16(r, 60));
  in_addr second{};
  std::string text = SearchReplies::Text(r, 64, 16);
  uint32_t address = inet_pton(AF_INET, text.c_str(), &second) == 1 ? second.s_addr : 0xFFFFFFFFu;
  std::memcpy(e.data() + 124, &address, 4);
  return e;
}

std::string SelectionEntries::AddressOf(ProjectorEntry const &entry)
{
  return SearchReplies::Text(entry.data(), 32, 16);
}

uint32_t SelectionEntries::StatusOf(ProjectorEntry const &entry)
{
  return SearchReplies::Get32(entry.data(), 96);
}

std::vector<std::string> SelectionEntries::LastList(uint8_t const *list)
{
  std::vector<std::string> addresses;
  int32_t count = 0;
  std::memcpy(&count, list, 4);
  count = std::clamp(count, 0, MaxEntries);
  for (int i = 0; i < count; ++i)
    addresses.push_back(SearchReplies::Text(list, 4 + 64 * static_cast<std::size_t>(i), 63));
  return addresses;
}

int SelectionEntries::TakeResult(uint8_t const *result)
{
  std::string address = SearchReplies::Text(result, 32, 16);
  for (ProjectorEntry &e : entries_)
    if (AddressOf(e) == address)
    {
      e = MakeEntry(result, options_);
      return 1;
    }
  if (entries_.size() >= MaxEntries)
    return -1;
  entries_.push_back(MakeEntry(result, options_));
  return 0;
}

std::vector<uint8_t> SelectionEntries::Result(std::vector<int> const &chosen,
                                              std::string const &userName,
                                              std::string const &password) const
{
  std::vector<uint8_t> out(ResultSize, 0);
  bool single = (options_ & (OptionSingle | OptionCompact)) != 0;
  std::string user = single ? SingleUser : userName.substr(0, 64);
  if (!single)
    std::memcpy(out.data(), password.data(), std::min<std::size_t>(password.size(), 16));
  std::memcpy(out.data() + 19, user.data(), user.size());
  int32_t count = 0;
  for (int index : chosen)
  {
    if (index < 0 || index >= static_cast<int>(entries_.size()) || count >= MaxEntries)
      continue;
    ProjectorEntry const &e = entries_[static_cast<std::size_t>(index)];
    if (e[104] == 0)
      continue;
    std::memcpy(out.data() + 156 + 128 * static_cast<std::size_t>(count), e.data(), 128);
    ++count;
    if (single)
      break;
  }
  std::memcpy(out.data() + 152, &count, 4);
  return out;
}
} // namespace lanscout
} // namespace kvx
