#include "kvxRegistry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kvx
{
namespace platform
{
namespace
{
enum class Type
{
  String,
  Dword,
  Binary
};

struct Value
{
  std::string Name;
  Type Kind = Type::String;
  std::string Text;
  uint32_t Number = 0;
  std::vector<uint8_t> Bytes;
};

struct Key
{
  std::string Path;
  std::vector<Value> Values;
  // Lines of the file that read as nothing (comments, damaged values), kept
  // as they were so that a change elsewhere never drops them.
  std::vector<std::string> Kept;
  // The lines before the first key: no key of the hive.
  bool Preamble = false;
};

std::string Lower(std::string s)
{
  for (char &c : s)
  {
    if (c >= 'A' && c <= 'Z')
    {
      c = char(c - 'A' + 'a');
    }
  }
  return s;
}

bool Same(std::string const &a, std::string const &b)
{
  return Lower(a) == Lower(b);
}

// "a\\b\" and "/a/b" are both "a\b".
std::string Normalise(std::string const &path)
{
  std::string out;
  for (char c : path)
  {
    char const d = c == '/' ? '\\' : c;
    if (d == '\\' && (out.empty() || out.back() == '\\'))
    {
      continue;
    }
    out += d;
  }
  while (!out.empty() && out.back() == '\\')
  {
    out.pop_back();
  }
  return out;
}

// Whether `path` is `key` or lies below it.
bool IsAtOrBelow(std::string const &path, std::string const &key)
{
  std::string const p = Lower(path);
  std::string const k = Lower(key);
  return p == k || (p.size() > k.size() && p.compare(0, k.size(), k) == 0 && p[k.size()] == '\\');
}

std::string Escape(std::string const &s)
{
  std::string out;
  for (char c : s)
  {
    switch (c)
    {
    case '\\':
      out += "\\\\";
      break;
    case '"':
      out += "\\\"";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    default:
      out += c;
    }
  }
  return out;
}

// Reads a quoted string starting at s[i] == '"'; i ends after the closing
// quote. False when it is not closed.
bool Unquote(std::string const &s, size_t &i, std::string &out)
{
  if (i >= s.size() || s[i] != '"')
  {
    return false;
  }
  out.clear();
  for (++i; i < s.size(); ++i)
  {
    char c = s[i];
    if (c == '"')
    {
      ++i;
      return true;
    }
    if (c == '\\' && i + 1 < s.size())
    {
      char const n = s[++i];
      c = n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    }
    out += c;
  }
  return false;
}

int HexDigit(char c)
{
  if (c >= '0' && c <= '9')
  {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f')
  {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F')
  {
    return c - 'A' + 10;
  }
  return -1;
}

// Lines that cannot be read give nothing, and are kept with the key they
// stand in (or before the first key) to be written back as they were.
std::vector<Key> Parse(std::string const &text)
{
  std::vector<Key> keys;
  std::istringstream in(text);
  std::string line;
  auto keep = [&keys](std::string const &kept)
  {
    if (keys.empty())
    {
      keys.emplace_back();
      keys.back().Preamble = true;
    }
    keys.back().Kept.push_back(kept);
  };
  while (std::getline(in, line))
  {
    if (!line.empty() && line.back() == '\r')
    {
      line.pop_back();
    }
    if (line.empty())
    {
      continue;
    }
    if (line[0] == ';' || line[0] == '#')
    {
      keep(line);
      continue;
    }
    if (line[0] == '[')
    {
      size_t const close = line.rfind(']');
      if (close == std::string::npos || close < 1)
      {
        keep(line);
        continue;
      }
      keys.emplace_back();
      keys.back().Path = Normalise(line.substr(1, close - 1));
      continue;
    }
    if (keys.empty() || keys.back().Preamble)
    {
      keep(line);
      continue;
    }
    size_t i = 0;
    Value v;
    if (!Unquote(line, i, v.Name) || i >= line.size() || line[i] != '=')
    {
      keep(line);
      continue;
    }
    std::string const rest = line.substr(i + 1);
    if (rest.compare(0, 3, "sz:") == 0)
    {
      size_t j = 3;
      if (!Unquote(rest, j, v.Text))
      {
        keep(line);
        continue;
      }
      v.Kind = Type::String;
    }
    else if (rest.compare(0, 6, "dword:") == 0)
    {
      std::string const digits = rest.substr(6);
      if (digits.empty() || digits.size() > 8)
      {
        keep(line);
        continue;
      }
      uint32_t n = 0;
      bool ok = true;
      for (char c : digits)
      {
        int const d = HexDigit(c);
        ok = ok && d >= 0;
        n = (n << 4) | uint32_t(d < 0 ? 0 : d);
      }
      if (!ok)
      {
        keep(line);
        continue;
      }
      v.Kind = Type::Dword;
      v.Number = n;
    }
    else if (rest.compare(0, 4, "hex:") == 0)
    {
      std::string digits;
      for (char c : rest.substr(4))
      {
        if (c != ',' && c != ' ')
        {
          digits += c;
        }
      }
      bool ok = digits.size() % 2 == 0;
      for (size_t k = 0; ok && k < digits.size(); k += 2)
      {
        int const hi = HexDigit(digits[k]);
        int const lo = HexDigit(digits[k + 1]);
        ok = hi >= 0 && lo >= 0;
        v.Bytes.push_back(uint8_t(ok ? hi * 16 + lo : 0));
      }
      if (!ok)
      {
        keep(line);
        continue;
      }
      v.Kind = Type::Binary;
    }
    else
    {
      keep(line);
      continue;
    }
    keys.back().Values.push_back(v);
  }
  return keys;
}

// A kept line as it was read: one that still ends in a carriage return gets
// the one the reader takes off again, so every write gives the same file.
void PutKept(std::ostream &out, std::string const &line)
{
  out << line << (!line.empty() && line.back() == '\r' ? "\r\n" : "\n");
}

std::string Format(std::vector<Key> const &keys)
{
  std::ostringstream out;
  for (Key const &k : keys)
  {
    if (k.Preamble)
    {
      for (std::string const &line : k.Kept)
      {
        PutKept(out, line);
      }
      out << "\n";
      continue;
    }
    out << "[" << k.Path << "]\n";
    for (Value const &v : k.Values)
    {
      out << "\"" << Escape(v.Name) << "\"=";
      if (v.Kind == Type::String)
      {
        out << "sz:\"" << Escape(v.Text) << "\"";
      }
      else if (v.Kind == Type::Dword)
      {
        char buffer[16];
        std::snprintf(buffer, sizeof(buffer), "%08x", v.Number);
        out << "dword:" << buffer;
      }
      else
      {
        out << "hex:";
        for (size_t i = 0; i < v.Bytes.size(); ++i)
        {
          char buffer[4];
          std::snprintf(buffer, sizeof(buffer), "%02x", v.Bytes[i]);
          out << (i ? "," : "") << buffer;
        }
      }
      out << "\n";
    }
    for (std::string const &line : k.Kept)
    {
      PutKept(out, line);
    }
    out << "\n";
  }
  return out.str();
}

bool MakeFolders(std::string const &path)
{
  std::string partial;
  for (size_t i = 0; i < path.size(); ++i)
  {
    partial += path[i];
    if ((path[i] == '/' && i > 0) || i + 1 == path.size())
    {
      if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
      {
        return false;
      }
    }
  }
  return true;
}

// Holds an open-file-description lock on the hive's ".lock" file.
class HiveLock
{
public:
  HiveLock(std::string const &hive, bool exclusive)
  {
    std::string const name = hive + ".lock";
    m_Fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_Fd < 0)
    {
      return;
    }
    struct flock l;
    std::memset(&l, 0, sizeof(l));
    l.l_type = exclusive ? F_WRLCK : F_RDLCK;
    l.l_whence = SEEK_SET;
    while (fcntl(m_Fd, F_OFD_SETLKW, &l) != 0)
    {
      if (errno != EINTR)
      {
        close(m_Fd);
        m_Fd = -1;
        return;
      }
    }
  }
  ~HiveLock()
  {
    if (m_Fd >= 0)
    {
      close(m_Fd); // closing the description releases the lock
    }
  }
  HiveLock(HiveLock const &) = delete;
  HiveLock &operator=(HiveLock const &) = delete;
  bool Held() const { return m_Fd >= 0; }

private:
  int m_Fd = -1;
};

std::vector<Key> Load(std::string const &file)
{
  std::ifstream in(file, std::ios::binary);
  if (!in)
  {
    return {};
  }
  std::ostringstream s;
  s << in.rdbuf();
  return Parse(s.str());
}

bool Store(std::string const &file, std::vector<Key> const &keys)
{
  std::string const temp = file + ".tmp." + std::to_string(getpid());
  int const fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
  {
    return false;
  }
  std::string const text = Format(keys);
  size_t done = 0;
  while (done < text.size())
  {
    ssize_t const n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
    {
      continue;
    }
    if (n <= 0)
    {
      close(fd);
      unlink(temp.c_str());
      return false;
    }
    done += size_t(n);
  }
  bool const synced = fsync(fd) == 0;
  close(fd);
  if (!synced || rename(temp.c_str(), file.c_str()) != 0)
  {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

Key *FindKey(std::vector<Key> &keys, std::string const &path)
{
  for (Key &k : keys)
  {
    if (!k.Preamble && Same(k.Path, path))
    {
      return &k;
    }
  }
  return nullptr;
}

Value *FindValue(Key &key, std::string const &name)
{
  for (Value &v : key.Values)
  {
    if (Same(v.Name, name))
    {
      return &v;
    }
  }
  return nullptr;
}

// Reads the value under a shared lock.
bool Read(Hive hive, std::string const &key, std::string const &name, Type type, Value &out)
{
  std::string const file = Registry::HiveFile(hive);
  std::vector<Key> keys;
  {
    HiveLock lock(file, false);
    keys = Load(file);
  }
  Key *k = FindKey(keys, Normalise(key));
  Value *v = k ? FindValue(*k, name) : nullptr;
  if (!v || v->Kind != type)
  {
    return false;
  }
  out = *v;
  return true;
}

// Changes the hive under the exclusive lock; change returns whether
// anything is to be written.
template <class Change> bool Modify(Hive hive, Change change)
{
  std::string const folder = Registry::Folder();
  if (!MakeFolders(folder))
  {
    return false;
  }
  std::string const file = Registry::HiveFile(hive);
  HiveLock lock(file, true);
  if (!lock.Held())
  {
    return false;
  }
  std::vector<Key> keys = Load(file);
  if (!change(keys))
  {
    return false;
  }
  return Store(file, keys);
}

// The value into key `path` (normalised) of the loaded hive, the key made
// when missing; a value there of that name keeps its spelling.
void Put(std::vector<Key> &keys, std::string const &path, Value const &value)
{
  Key *k = FindKey(keys, path);
  if (!k)
  {
    keys.push_back(Key{path, {}, {}, false});
    k = &keys.back();
  }
  if (Value *v = FindValue(*k, value.Name))
  {
    std::string const spelling = v->Name;
    *v = value;
    v->Name = spelling;
  }
  else
  {
    k->Values.push_back(value);
  }
}

bool Write(Hive hive, std::string const &key, Value const &value)
{
  std::string const path = Normalise(key);
  if (path.empty())
  {
    return false;
  }
  return Modify(hive,
                [&](std::vector<Key> &keys)
                {
                  Put(keys, path, value);
                  return true;
                });
}
} // namespace

std::string Registry::Folder()
{
  auto withSlash = [](std::string s) { return s.empty() || s.back() == '/' ? s : s + "/"; };
  if (char const *dir = std::getenv("KVX_REGISTRY_DIR"); dir && *dir)
  {
    return withSlash(dir);
  }
  if (char const *config = std::getenv("XDG_CONFIG_HOME"); config && *config)
  {
    return withSlash(config) + "kvx/registry/";
  }
  char const *home = std::getenv("HOME");
  return withSlash(home && *home ? home : "/tmp") + ".config/kvx/registry/";
}

std::string Registry::HiveFile(Hive hive)
{
  return Folder() + (hive == Hive::CurrentUser ? "HKCU.reg" : "HKLM.reg");
}

bool Registry::OpenKey(Hive hive, std::string const &key)
{
  std::string const file = HiveFile(hive);
  std::vector<Key> keys;
  {
    HiveLock lock(file, false);
    keys = Load(file);
  }
  return FindKey(keys, Normalise(key)) != nullptr;
}

bool Registry::CreateKey(Hive hive, std::string const &key)
{
  std::string const path = Normalise(key);
  if (path.empty())
  {
    return false;
  }
  if (OpenKey(hive, path))
  {
    return true;
  }
  return Modify(hive,
                [&](std::vector<Key> &keys)
                {
                  if (!FindKey(keys, path))
                  {
                    keys.push_back(Key{path, {}, {}, false});
                  }
                  return true;
                });
}

std::vector<uint8_t> Registry::ToUtf16Bytes(std::string const &text)
{
  std::vector<uint8_t> out;
  auto unit = [&out](uint32_t u)
  {
    out.push_back(static_cast<uint8_t>(u & 0xFF));
    out.push_back(static_cast<uint8_t>((u >> 8) & 0xFF));
  };
  size_t i = 0;
  while (i < text.size())
  {
    auto const c = static_cast<unsigned char>(text[i]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    uint32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
    if (c >= 0x80 && c < 0xC0)
    {
      // A stray continuation byte: the replacement character.
      cp = 0xFFFD;
      extra = 0;
    }
    ++i;
    for (int k = 0; k < extra && i < text.size(); ++k, ++i)
    {
      cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    if (cp >= 0x10000)
    {
      cp -= 0x10000;
      unit(0xD800 + (cp >> 10));
      unit(0xDC00 + (cp & 0x3FF));
    }
    else
    {
      unit(cp);
    }
  }
  unit(0);
  return out;
}

Registry::QueryResult Registry::QueryValue(Hive hive, std::string const &key,
                                           std::string const &name, size_t budget, ValueType &type,
                                           std::vector<uint8_t> &bytes)
{
  std::string const file = HiveFile(hive);
  std::vector<Key> keys;
  {
    HiveLock lock(file, false);
    keys = Load(file);
  }
  Key *k = FindKey(keys, Normalise(key));
  Value *v = k ? FindValue(*k, name) : nullptr;
  if (!v)
  {
    return QueryResult::NotFound;
  }
  std::vector<uint8_t> data;
  switch (v->Kind)
  {
  case Type::String:
    type = ValueType::String;
    data = ToUtf16Bytes(v->Text);
    break;
  case Type::Dword:
    type = ValueType::Dword;
    for (int b = 0; b < 4; ++b)
    {
      data.push_back(static_cast<uint8_t>((v->Number >> (8 * b)) & 0xFF));
    }
    break;
  case Type::Binary:
    type = ValueType::Binary;
    data = v->Bytes;
    break;
  }
  if (data.size() > budget)
  {
    return QueryResult::MoreData;
  }
  bytes = std::move(data);
  return QueryResult::Success;
}

bool Registry::ReadString(Hive hive, std::string const &key, std::string const &name,
                          std::string &value)
{
  Value v;
  if (!Read(hive, key, name, Type::String, v))
  {
    return false;
  }
  value = v.Text;
  return true;
}

bool Registry::ReadDword(Hive hive, std::string const &key, std::string const &name,
                         uint32_t &value)
{
  Value v;
  if (!Read(hive, key, name, Type::Dword, v))
  {
    return false;
  }
  value = v.Number;
  return true;
}

bool Registry::ReadBinary(Hive hive, std::string const &key, std::string const &name,
                          std::vector<uint8_t> &value)
{
  Value v;
  if (!Read(hive, key, name, Type::Binary, v))
  {
    return false;
  }
  value = v.Bytes;
  return true;
}

bool Registry::WriteString(Hive hive, std::string const &key, std::string const &name,
                           std::string const &value)
{
  Value v;
  v.Name = name;
  v.Kind = Type::String;
  v.Text = value;
  return Write(hive, key, v);
}

bool Registry::WriteDword(Hive hive, std::string const &key, std::string const &name,
                          uint32_t value)
{
  Value v;
  v.Name = name;
  v.Kind = Type::Dword;
  v.Number = value;
  return Write(hive, key, v);
}

bool Registry::WriteBinary(Hive hive, std::string const &key, std::string const &name,
                           std::vector<uint8_t> const &value)
{
  Value v;
  v.Name = name;
  v.Kind = Type::Binary;
  v.Bytes = value;
  return Write(hive, key, v);
}

Registry::NewValue Registry::NewValue::String(std::string const &key, std::string const &name,
                                              std::string const &text)
{
  NewValue v;
  v.Key = key;
  v.Name = name;
  v.Type = Kind::String;
  v.Text = text;
  return v;
}

Registry::NewValue Registry::NewValue::Dword(std::string const &key, std::string const &name,
                                             uint32_t number)
{
  NewValue v;
  v.Key = key;
  v.Name = name;
  v.Type = Kind::Dword;
  v.Number = number;
  return v;
}

Registry::NewValue Registry::NewValue::Binary(std::string const &key, std::string const &name,
                                              std::vector<uint8_t> const &bytes)
{
  NewValue v;
  v.Key = key;
  v.Name = name;
  v.Type = Kind::Binary;
  v.Bytes = bytes;
  return v;
}

bool Registry::WriteValues(Hive hive, std::vector<NewValue> const &values)
{
  if (values.empty())
  {
    return true; // no change
  }
  std::vector<std::string> paths;
  for (NewValue const &n : values)
  {
    paths.push_back(Normalise(n.Key));
    if (paths.back().empty())
    {
      return false;
    }
  }
  return Modify(hive,
                [&](std::vector<Key> &keys)
                {
                  for (size_t k = 0; k < values.size(); ++k)
                  {
                    NewValue const &n = values[k];
                    Value v;
                    v.Name = n.Name;
                    v.Kind = n.Type == NewValue::Kind::String  ? Type::String
                             : n.Type == NewValue::Kind::Dword ? Type::Dword
                                                               : Type::Binary;
                    v.Text = n.Text;
                    v.Number = n.Number;
                    v.Bytes = n.Bytes;
                    Put(keys, paths[k], v);
                  }
                  return true;
                });
}

bool Registry::ListValueNames(Hive hive, std::string const &key, std::vector<std::string> &names)
{
  std::string const file = HiveFile(hive);
  std::vector<Key> keys;
  {
    HiveLock lock(file, false);
    keys = Load(file);
  }
  std::string const path = Normalise(key);
  Key *k = FindKey(keys, path);
  if (!k)
  {
    std::vector<std::string> below;
    if (path.empty() || !ListSubKeys(hive, path, below))
    {
      return false;
    }
    names.clear();
    return true;
  }
  names.clear();
  for (Value const &v : k->Values)
  {
    names.push_back(v.Name);
  }
  return true;
}

bool Registry::ListSubKeys(Hive hive, std::string const &key, std::vector<std::string> &names)
{
  std::string const file = HiveFile(hive);
  std::vector<Key> keys;
  {
    HiveLock lock(file, false);
    keys = Load(file);
  }
  std::string const path = Normalise(key);
  if (path.empty())
  {
    return false;
  }
  bool exists = false;
  std::vector<std::string> found;
  for (Key const &k : keys)
  {
    if (k.Preamble || !IsAtOrBelow(k.Path, path))
    {
      continue;
    }
    exists = true;
    if (k.Path.size() == path.size())
    {
      continue;
    }
    std::string const rest = k.Path.substr(path.size() + 1);
    std::string const child = rest.substr(0, rest.find('\\'));
    bool known = false;
    for (std::string const &name : found)
    {
      known = known || Same(name, child);
    }
    if (!known)
    {
      found.push_back(child);
    }
  }
  if (exists)
  {
    names = found;
  }
  return exists;
}

bool Registry::DeleteValue(Hive hive, std::string const &key, std::string const &name)
{
  std::string const path = Normalise(key);
  return Modify(hive,
                [&](std::vector<Key> &keys)
                {
                  Key *k = FindKey(keys, path);
                  if (!k)
                  {
                    return false;
                  }
                  for (size_t i = 0; i < k->Values.size(); ++i)
                  {
                    if (Same(k->Values[i].Name, name))
                    {
                      k->Values.erase(k->Values.begin() + long(i));
                      return true;
                    }
                  }
                  return false;
                });
}

bool Registry::DeleteKey(Hive hive, std::string const &key)
{
  std::string const path = Normalise(key);
  if (path.empty())
  {
    return false;
  }
  return Modify(hive,
                [&](std::vector<Key> &keys)
                {
                  size_t const before = keys.size();
                  std::vector<Key> kept;
                  for (Key &k : keys)
                  {
                    if (k.Preamble || !IsAtOrBelow(k.Path, path))
                    {
                      kept.push_back(std::move(k));
                    }
                  }
                  keys.swap(kept);
                  if (keys.size() == before)
                  {
                    return false;
                  }
                  // The parent stays, as in the registry, also when it held
                  // nothing but the deleted key.
                  size_t const slash = path.rfind('\\');
                  std::string const parent =
                      slash == std::string::npos ? "" : path.substr(0, slash);
                  bool parentKept = parent.empty();
                  for (Key const &k : keys)
                  {
                    parentKept = parentKept || (!k.Preamble && IsAtOrBelow(k.Path, parent));
                  }
                  if (!parentKept)
                  {
                    keys.push_back(Key{parent, {}, {}, false});
                  }
                  return true;
                });
}
} // namespace platform
} // namespace kvx
