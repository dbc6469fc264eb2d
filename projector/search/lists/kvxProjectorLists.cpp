#include "kvxProjectorLists.h"

#include "kvxPrivateProfile.h"
#include "kvxRegistry.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvx
{
namespace lanscout
{
namespace
{
using platform::PrivateProfile;
constexpr char Header[] = "Header Info";
constexpr char LastKey[] = "Software\\SLC20";
bool FailOut = false;
bool FailBack = false;

std::string Section(int number)
{
  char name[32];
  std::snprintf(name, sizeof name, "Setting %03d", number);
  return name;
}

bool Same(std::string const &a, char const *b)
{
  return strcasecmp(a.c_str(), b) == 0;
}

bool ParseAddress(std::string const &text, uint32_t &address)
{
  in_addr a{};
  if (inet_pton(AF_INET, text.c_str(), &a) != 1)
    return false;
  address = a.s_addr;
  return true;
}

uint32_t WithLastOctet(uint32_t address, uint32_t octet)
{
  return htonl((ntohl(address) & 0xFFFFFF00u) | (octet & 0xFF));
}

bool SectionEmpty(std::string const &path, int number)
{
  return PrivateProfile::GetSection(Section(number), 4096, path).empty();
}

bool MakeFolders(std::string const &path)
{
  for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
    mkdir(path.substr(0, at).c_str(), 0755);
  return true;
}

bool ReadAll(std::string const &path, std::string &bytes)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::ostringstream all;
  all << in.rdbuf();
  bytes = all.str();
  return true;
}

// Writes the bytes over `path` by a temporary file beside it and a rename.
bool WriteReplacing(std::string const &path, std::string const &bytes)
{
  std::string temporary = path + ".XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0)
    return false;
  bool good = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  good = fsync(fd) == 0 && good;
  good = close(fd) == 0 && good;
  if (good && std::rename(temporary.c_str(), path.c_str()) == 0)
    return true;
  unlink(temporary.c_str());
  return false;
}
} // namespace

std::string ProjectorLists::Folder()
{
  std::string root;
  if (char const *data = std::getenv("KVX_DATA_DIR"); data && *data)
    root = data;
  else if (char const *xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    root = xdg;
  else if (char const *home = std::getenv("HOME"))
    root = std::string(home) + "/.local/share";
  if (root.empty() || root.back() != '/')
    root += '/';
  return root + "Vyr Projector Toolchest/Communication Settings/";
}

std::string ProjectorLists::ListPath(int list)
{
  return Folder() + (list == GroupList ? "group.lst" : "user.lst");
}

bool ProjectorLists::HasMarker(std::string const &path)
{
  std::string code = PrivateProfile::GetString(Header, "MagicCode", "", 32, path);
  return Same(code, MagicCode);
}

void ProjectorLists::NetworkRange(std::string const &text, uint32_t &first, uint32_t &last)
{
  first = last = 0;
  std::size_t slash = text.find('/');
  if (slash == std::string::npos)
    return;
  char *end = nullptr;
  std::string prefixText = text.substr(slash + 1);
  long prefix = std::strtol(prefixText.c_str(), &end, 10);
  uint32_t address = 0;
  if (prefixText.empty() || *end != 0 || prefix < 1 || prefix > 31 ||
      !ParseAddress(text.substr(0, slash), address))
    return;
  uint32_t mask = 0xFFFFFFFFu << (32 - prefix);
  first = address;
  if (prefix >= 24)
  {
    // The last octet stays inside the network: its broadcast octet - 1.
    uint32_t broadcast = (ntohl(address) | ~mask) & 0xFF;
    last = WithLastOctet(address, broadcast - 1);
  }
  else
    last = WithLastOctet(address, (mask >> 24) - 1);
}

bool ProjectorLists::NetworkHosts(std::string const &text, uint32_t &first, int &lastOctet)
{
  uint32_t start = 0, last = 0;
  NetworkRange(text, start, last);
  if (start == 0)
    return false;
  long prefix = std::strtol(text.c_str() + text.find('/') + 1, nullptr, 10);
  uint32_t mask = 0xFFFFFFFFu << (32 - prefix);
  uint32_t host = ntohl(start);
  uint32_t low = prefix >= 24 ? ((host & mask) & 0xFF) + 1 : 1;
  first = WithLastOctet(start, low);
  lastOctet = prefix >= 24 ? static_cast<int>(ntohl(last) & 0xFF) : 254;
  return true;
}

void ProjectorLists::RangeRange(std::string const &text, uint32_t &first, uint32_t &last)
{
  first = last = 0;
  std::size_t dash = text.find('-');
  if (dash == std::string::npos)
    return;
  std::string octetText = text.substr(dash + 1);
  char *end = nullptr;
  long octet = std::strtol(octetText.c_str(), &end, 10);
  uint32_t address = 0;
  if (octetText.empty() || *end != 0 || octet < 0 || octet > 255 ||
      !ParseAddress(text.substr(0, dash), address))
    return;
  first = address;
  last = WithLastOctet(address, static_cast<uint32_t>(octet));
}

int ProjectorLists::GetList(uint32_t *values, uint32_t *ends, int kind, int list)
{
  std::string path = ListPath(list);
  if (values == nullptr || !HasMarker(path))
    return 0;
  int count = 0;
  for (int number = 1; number <= MaxSections && count < MaxEntries; ++number)
  {
    std::string section = Section(number);
    std::string device = PrivateProfile::GetString(section, "DeviceType", "", 8, path);
    std::string lan = PrivateProfile::GetString(section, "LanType", "", 8, path);
    if ((!device.empty() && !Same(device, "lan")) || lan.empty())
      continue;
    std::string network = PrivateProfile::GetString(section, "Network", "", 32, path);
    uint32_t value = 0, end = 0;
    if (kind == 1 && Same(lan, "ip"))
    {
      std::string ip = PrivateProfile::GetString(section, "IPAddress", "", 32, path);
      if (!ParseAddress(ip, value))
        value = 0xFFFFFFFFu;
    }
    else if (kind == 2 && Same(lan, "network"))
    {
      uint32_t first = 0, last = 0;
      NetworkRange(network, first, last);
      std::size_t slash = network.find('/');
      if (first != 0 && slash != std::string::npos)
      {
        long prefix = std::strtol(network.c_str() + slash + 1, nullptr, 10);
        uint32_t mask = 0xFFFFFFFFu << (32 - prefix);
        value = htonl(ntohl(first) | ~mask);
        end = htonl(mask);
      }
    }
    else if (kind == 3 && Same(lan, "network"))
      NetworkRange(network, value, end);
    else if (kind == 3 && Same(lan, "range"))
      RangeRange(network, value, end);
    else
      continue;
    values[count] = value;
    if (ends)
      ends[count] = end;
    ++count;
  }
  return count;
}

std::vector<ListEntry> ProjectorLists::LoadEntries(std::string const &path, int list)
{
  std::vector<ListEntry> entries;
  if (!HasMarker(path))
    return entries;
  for (int number = 1; number <= MaxSections && entries.size() < MaxEntries; ++number)
  {
    std::string section = Section(number);
    ListEntry e;
    e.Number = number;
    e.DeviceType = PrivateProfile::GetString(section, "DeviceType", "", 8, path);
    e.LanType = PrivateProfile::GetString(section, "LanType", "", 8, path);
    if ((!e.DeviceType.empty() && !Same(e.DeviceType, "lan")) || e.LanType.empty())
      continue;
    bool ip = Same(e.LanType, "ip");
    if (ip && list == GroupList)
      continue;
    if (!ip && !Same(e.LanType, "network") && !Same(e.LanType, "range"))
      continue;
    e.SettingName = PrivateProfile::GetString(section, "SettingName", "", 33, path);
    e.Comment = PrivateProfile::GetString(section, "Comment", "", 33, path);
    if (ip)
      e.IPAddress = PrivateProfile::GetString(section, "IPAddress", "", 32, path);
    else
      e.Network = PrivateProfile::GetString(section, "Network", "", 32, path);
    entries.push_back(e);
  }
  return entries;
}

bool ProjectorLists::CreateList(std::string const &path)
{
  MakeFolders(path);
  return PrivateProfile::WriteString(Header, "MagicCode", MagicCode, path) &&
         PrivateProfile::WriteString(Header, "RevCode", "Rev.1.0", path) &&
         PrivateProfile::WriteString(Header, "LastConnection", "Setting 001", path);
}

int ProjectorLists::AddEntry(std::string const &path, ListEntry const &entry)
{
  if (!HasMarker(path) && !CreateList(path))
    return -1;
  int used = 0;
  int free = 0;
  for (int number = 1; number <= MaxSections; ++number)
  {
    if (!SectionEmpty(path, number))
      ++used;
    else if (free == 0)
      free = number;
  }
  if (used >= MaxEntries || free == 0)
    return -1;
  ListEntry e = entry;
  e.Number = free;
  return UpdateEntry(path, e) ? free : -1;
}

bool ProjectorLists::UpdateEntry(std::string const &path, ListEntry const &e)
{
  if (e.Number < 1 || e.Number > MaxSections)
    return false;
  std::string section = Section(e.Number);
  std::pair<char const *, std::string const *> keys[] = {
      {"SettingName", &e.SettingName}, {"DeviceType", &e.DeviceType}, {"LanType", &e.LanType},
      {"Network", &e.Network},         {"IPAddress", &e.IPAddress},   {"Comment", &e.Comment}};
  bool good = true;
  for (auto const &[key, value] : keys)
    good = (value->empty() ? PrivateProfile::DeleteKey(section, key, path)
                           : PrivateProfile::WriteString(section, key, *value, path)) &&
           good;
  return good;
}

bool ProjectorLists::DeleteEntry(std::string const &path, int number)
{
  if (number < 1 || number > MaxSections || access(path.c_str(), F_OK) != 0)
    return false;
  // Every key of the section; an empty section counts as free.
  std::string section = Section(number);
  bool good = true;
  for (std::string const &line : PrivateProfile::GetSection(section, 65536, path))
    good = PrivateProfile::DeleteKey(section, line.substr(0, line.find('=')), path) && good;
  return good;
}

std::string ProjectorLists::MakeWorkingCopy(std::string const &listPath)
{
  MakeFolders(listPath);
  std::string working = listPath.substr(0, listPath.rfind('/') + 1) + "XXXXXXlst.tmp";
  int fd = mkstemps(working.data(), 7);
  if (fd < 0)
    return "";
  close(fd);
  std::string bytes;
  if (!ReadAll(listPath, bytes))
    return working; // no list yet: the copy is created empty
  if (FailOut || !WriteReplacing(working, bytes))
  {
    FailOut = false;
    unlink(working.c_str());
    return "";
  }
  return working;
}

bool ProjectorLists::CopyBack(std::string const &workingPath, std::string const &listPath)
{
  std::string bytes;
  if (!ReadAll(workingPath, bytes))
    return false;
  if (bytes.empty() && access(listPath.c_str(), F_OK) != 0)
    return true; // nothing was added to a list that did not exist
  if (FailBack)
  {
    FailBack = false;
    return false;
  }
  return WriteReplacing(listPath, bytes);
}

void ProjectorLists::FailCopiesForTest(bool out, bool back)
{
  FailOut = out;
  FailBack = back;
}

int ProjectorLists::WriteLastChosen(std::vector<uint8_t> const &records, int count)
{
  using platform::Hive;
  using platform::Registry;
  if (count < 1 || records.size() < static_cast<std::size_t>(count) * EntryRecordSize)
    return -121;
  if (!Registry::CreateKey(Hive::CurrentUser, LastKey))
    return -117;
  if (!Registry::WriteDword(Hive::CurrentUser, LastKey, "CS_PJ_NUM", static_cast<uint32_t>(count)))
    return -121;
  std::vector<uint8_t> data(records.begin(),
                            records.begin() + static_cast<std::ptrdiff_t>(count * EntryRecordSize));
  if (!Registry::WriteBinary(Hive::CurrentUser, LastKey, "CS_PJ_DATA", data))
    return -121;
  return 0;
}

int ProjectorLists::ReadLastCount()
{
  uint32_t count = 0;
  if (!platform::Registry::ReadDword(platform::Hive::CurrentUser, LastKey, "CS_PJ_NUM", count))
    return -117;
  return static_cast<int>(count);
}

std::vector<uint8_t> ProjectorLists::ReadLastRecords(int most)
{
  int count = ReadLastCount();
  if (count < 1)
    return {};
  if (count > most)
    count = most;
  std::vector<uint8_t> data;
  if (!platform::Registry::ReadBinary(platform::Hive::CurrentUser, LastKey, "CS_PJ_DATA", data))
    return {};
  // A value shorter than the count promises counts as a read failure.
  if (data.size() < static_cast<std::size_t>(count) * EntryRecordSize)
    return {};
  data.resize(static_cast<std::size_t>(count) * EntryRecordSize);
  return data;
}
} // namespace lanscout
} // namespace kvx
