// kvx::lanscout::SelectionEntries is the list of projectors a selection has
// found: up to 100 128-byte ProjectorEntry records made from search results,
// a result from a known address updating its entry, and the 12956-byte
// ConnectSelectResult built from the chosen ones. Which statuses may be
// chosen and the string shown for a status follow the option word.
//
//   SelectionEntries entries(options);
//   entries.TakeResult(record);  ...  auto result = entries.Result(chosen, user, password);
#ifndef kvxSelectionEntries_h
#define kvxSelectionEntries_h

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kvx
{
namespace lanscout
{
using ProjectorEntry = std::array<uint8_t, 128>;

class SelectionEntries
{
public:
  static constexpr int MaxEntries = 100;
  static constexpr std::size_t ResultSize = 12956;
  static constexpr std::size_t LastListSize = 6404;
  static constexpr uint32_t OptionSingle = 0x4;
  static constexpr uint32_t OptionNoBusy = 0x8;
  static constexpr uint32_t OptionCompact = 0x80;
  static constexpr uint32_t OptionStandbySelectable = 0x1000;

  explicit SelectionEntries(uint32_t options) : options_(options) {}

  static bool Selectable(uint32_t status, uint32_t options);
  // The Japanese string ID of a status text (English: ID + 1).
  static int StatusStringId(uint32_t status);
  // A 256-byte search result as an entry.
  static ProjectorEntry MakeEntry(uint8_t const *result, uint32_t options);
  static std::string AddressOf(ProjectorEntry const &entry);
  static uint32_t StatusOf(ProjectorEntry const &entry);
  // The addresses of a LastPJList (6404 bytes; a count above 100 is 100).
  static std::vector<std::string> LastList(uint8_t const *list);

  // 0 a new entry, 1 the entry of its address updated, -1 dropped (100 entries).
  int TakeResult(uint8_t const *result);
  void Clear() { entries_.clear(); }
  std::vector<ProjectorEntry> const &Entries() const { return entries_; }

  // The record of event 2000 from the entries at `chosen` (list order, the
  // selectable ones only, at most 100); the single-selection modes send the
  // user name "ruder" and no password.
  std::vector<uint8_t> Result(std::vector<int> const &chosen, std::string const &userName,
                              std::string const &password) const;

private:
  uint32_t options_;
  std::vector<ProjectorEntry> entries_;
};
} // namespace lanscout
} // namespace kvx

#endif
