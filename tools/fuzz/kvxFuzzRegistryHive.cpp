// Fuzz target: the registry stand-in's hive file. The input is the current
// user's hive; the values it holds are read, then one value of its own is
// written: every value read before must read the same after that write, and
// writing it again must leave the file as it was.
// Links: kvxPlatformRegistry
#include "kvxFuzzSupport.h"
#include "kvxRegistry.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using kvx::platform::Hive;
using kvx::platform::Registry;

char const *const OwnKey = "kvx fuzz\\written";
char const *const OwnName = "kvx fuzz value";

struct Probe
{
  std::string Key;
  std::string Name;
  Registry::QueryResult Result = Registry::QueryResult::NotFound;
  Registry::ValueType Type = Registry::ValueType::String;
  std::vector<std::uint8_t> Bytes;
};

std::string Lower(std::string s)
{
  for (char &c : s)
  {
    c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  }
  return s;
}

// The key of every "[...]" line and the name that opens every other line, as
// far as a plain scan sees them; the reader need not agree.
std::vector<Probe> ProbesOf(std::string_view text)
{
  std::vector<Probe> probes;
  std::string key = "Software\\Vyr";
  std::size_t start = 0;
  while (start < text.size() && probes.size() < 64)
  {
    std::size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end;
    std::string_view const line = text.substr(start, end - start);
    start = end + 1;
    if (line.size() > 1 && line[0] == '[')
    {
      std::size_t const close = line.rfind(']');
      key = std::string(line.substr(1, close == std::string_view::npos ? 0 : close - 1));
    }
    else if (line.size() > 1 && line[0] == '"')
    {
      std::size_t const quote = line.find('"', 1);
      std::string const name(line.substr(1, quote == std::string_view::npos ? 0 : quote - 1));
      if (Lower(key) != Lower(OwnKey) && Lower(name) != Lower(OwnName))
      {
        Probe probe;
        probe.Key = key;
        probe.Name = name;
        probes.push_back(probe);
      }
    }
  }
  return probes;
}

void Query(Probe &probe)
{
  probe.Bytes.clear();
  probe.Result = Registry::QueryValue(Hive::CurrentUser, probe.Key, probe.Name, std::size_t(-1),
                                      probe.Type, probe.Bytes);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  static bool const folder = []
  {
    std::string const dir = kvx::fuzz::File("registry");
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return setenv("KVX_REGISTRY_DIR", dir.c_str(), 1) == 0;
  }();
  (void)folder;
  std::string const text(reinterpret_cast<char const *>(data), size);
  kvx::fuzz::WriteInput(text, "registry/HKCU.reg");
  if (Registry::HiveFile(Hive::CurrentUser) != kvx::fuzz::File("registry/HKCU.reg"))
  {
    kvx::fuzz::Fail("the hive is not the input");
  }

  std::vector<Probe> probes = ProbesOf(text);
  for (Probe &probe : probes)
  {
    Query(probe);
    if (probe.Result == Registry::QueryResult::MoreData)
    {
      kvx::fuzz::Fail("a value larger than any budget");
    }
    std::string s;
    std::uint32_t n = 0;
    std::vector<std::uint8_t> b;
    Registry::ReadString(Hive::CurrentUser, probe.Key, probe.Name, s);
    Registry::ReadDword(Hive::CurrentUser, probe.Key, probe.Name, n);
    Registry::ReadBinary(Hive::CurrentUser, probe.Key, probe.Name, b);
    Registry::OpenKey(Hive::CurrentUser, probe.Key);
  }

  if (!Registry::WriteDword(Hive::CurrentUser, OwnKey, OwnName, 7))
  {
    kvx::fuzz::Fail("a value cannot be written");
  }
  std::string const once = kvx::fuzz::ReadFile(Registry::HiveFile(Hive::CurrentUser));
  std::uint32_t own = 0;
  if (!Registry::ReadDword(Hive::CurrentUser, OwnKey, OwnName, own) || own != 7)
  {
    kvx::fuzz::Fail("the value written does not read back");
  }
  for (Probe const &before : probes)
  {
    Probe after = before;
    Query(after);
    if (after.Result != before.Result || after.Type != before.Type || after.Bytes != before.Bytes)
    {
      kvx::fuzz::Fail("a value changed when another was written");
    }
  }
  if (!Registry::WriteDword(Hive::CurrentUser, OwnKey, OwnName, 7) ||
      kvx::fuzz::ReadFile(Registry::HiveFile(Hive::CurrentUser)) != once)
  {
    kvx::fuzz::Fail("writing the same value again changed the hive");
  }
  return 0;
}
