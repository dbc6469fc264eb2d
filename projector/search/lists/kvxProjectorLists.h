// kvx::lanscout::ProjectorLists keeps the lists that outlive a run: the list
// files "user.lst" (IP, Range and Network entries) and "group.lst" (Range and
// Network) in the data folder's "Vyr Projector Toolchest/Communication
// Settings/", read and written as ini files, the working copy through which
// the list editor changes one of them (made with mkstemp beside the list),
// and the projectors last chosen, under Software\SLC20\ in the registry.
//
//   uint32_t values[100], ends[100];
//   int n = ProjectorLists::GetList(values, ends, 3, ProjectorLists::UserList);
#ifndef kvxProjectorLists_h
#define kvxProjectorLists_h

#include <cstdint>
#include <string>
#include <vector>

namespace kvx
{
namespace lanscout
{
struct ListEntry
{
  int Number = 0; // its section, Setting 001 ... Setting 256
  std::string SettingName;
  std::string DeviceType;
  std::string LanType;
  std::string IPAddress;
  std::string Network;
  std::string Comment;
};

class ProjectorLists
{
public:
  static constexpr int GroupList = 1;
  static constexpr int UserList = 2;
  static constexpr int MaxEntries = 100;
  static constexpr int MaxSections = 256;
  static constexpr char MagicCode[] = "258-0017-686-1-5F";
  static constexpr std::size_t EntryRecordSize = 128;

  static std::string Folder();
  // group.lst for list 1, else user.lst.
  static std::string ListPath(int list);

  // Values of list entries: kind 1 the IP entries' addresses, 2 the Network
  // entries' broadcast addresses and masks, 3 the Network and Range entries'
  // first and last addresses; all in network byte order; the count.
  static int GetList(uint32_t *values, uint32_t *ends, int kind, int list);
  // First and last address of a Network text ("a.b.c.d/n") or a Range text
  // ("a.b.c.d-e"), network byte order; both 0 for a text that is neither.
  static void NetworkRange(std::string const &text, uint32_t &first, uint32_t &last);
  static void RangeRange(std::string const &text, uint32_t &first, uint32_t &last);
  // The hosts the editor shows for a Network text: the first host (the
  // network's address + 1 for prefixes of 24 or more, else the text's address
  // with last octet 1) and the last octet of the broadcast address - 1; false
  // for a text that is no network.
  static bool NetworkHosts(std::string const &text, uint32_t &first, int &lastOctet);

  // The editor's side, on one file (the working copy).
  static bool HasMarker(std::string const &path);
  static std::vector<ListEntry> LoadEntries(std::string const &path, int list);
  static bool CreateList(std::string const &path);
  // The section number the entry went into, or -1 when 100 sections are in
  // use (or the file cannot be written).
  static int AddEntry(std::string const &path, ListEntry const &entry);
  static bool UpdateEntry(std::string const &path, ListEntry const &entry);
  static bool DeleteEntry(std::string const &path, int number);

  // The working copy of a list: a new file beside it holding the list's
  // bytes; "" when it cannot be made or the copy fails.
  static std::string MakeWorkingCopy(std::string const &listPath);
  // The working copy over the list, by temporary file and rename; false (the
  // list unchanged) when that fails.
  static bool CopyBack(std::string const &workingPath, std::string const &listPath);
  // Test hook: make the next copies (out to the working copy, back to the
  // list) fail, as a full disk would.
  static void FailCopiesForTest(bool out, bool back);

  // The projectors last chosen: 128-byte records. 0, or -117 the key, -121
  // a value that cannot be written.
  static int WriteLastChosen(std::vector<uint8_t> const &records, int count);
  // The count (-117 when it cannot be read) and the records (up to `most`).
  static int ReadLastCount();
  static std::vector<uint8_t> ReadLastRecords(int most);
};
} // namespace lanscout
} // namespace kvx

#endif
