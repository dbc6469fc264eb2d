#include "kvxclsRegEdit.h"

#include "kvxRegistry.h"

namespace kvx
{
namespace frontend
{
namespace
{
using platform::Hive;
using platform::Registry;

bool HiveOf(uint32_t root, Hive &hive)
{
  switch (root)
  {
  case clsRegEdit::HKeyCurrentUser:
    hive = Hive::CurrentUser;
    return true;
  case clsRegEdit::HKeyLocalMachine:
    hive = Hive::LocalMachine;
    return true;
  default:
    return false;
  }
}

size_t Characters(std::string const &text)
{
  size_t count = 0;
  for (char const c : text)
  {
    count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }
  return count;
}
} // namespace

bool clsRegEdit::KeyExists() const
{
  Hive hive;
  std::vector<std::string> below;
  return HiveOf(m_RegKey, hive) && !m_SubKey.empty() &&
         (Registry::OpenKey(hive, m_SubKey) || Registry::ListSubKeys(hive, m_SubKey, below));
}

clsRegEdit::Read clsRegEdit::ReadData(std::string const &name, std::vector<uint8_t> &data) const
{
  Hive hive;
  if (!KeyExists() || !HiveOf(m_RegKey, hive))
  {
    return Read::NoKey;
  }
  std::string text;
  uint32_t number = 0;
  if (Registry::ReadString(hive, m_SubKey, name, text))
  {
    data.assign(text.begin(), text.end());
    data.push_back(0);
  }
  else if (Registry::ReadDword(hive, m_SubKey, name, number))
  {
    data = {uint8_t(number & 0xFF), uint8_t((number >> 8) & 0xFF), uint8_t((number >> 16) & 0xFF),
            uint8_t((number >> 24) & 0xFF)};
  }
  else if (!Registry::ReadBinary(hive, m_SubKey, name, data))
  {
    return Read::NoValue;
  }
  return Read::Done;
}

int32_t clsRegEdit::Enumerate(bool subKeys, std::vector<std::string> &names) const
{
  Hive hive;
  std::vector<std::string> found;
  if (!HiveOf(m_RegKey, hive) || m_SubKey.empty() ||
      !(subKeys ? Registry::ListSubKeys(hive, m_SubKey, found)
                : (KeyExists() && Registry::ListValueNames(hive, m_SubKey, found))))
  {
    return 0;
  }
  // A name that does not fit the name buffer ends the listing there.
  size_t count = 0;
  while (count < found.size() && Characters(found[count]) < NameBufferSize)
  {
    ++count;
  }
  if (count > 0)
  {
    found.resize(count);
    names = found;
  }
  return int32_t(count);
}

int32_t clsRegEdit::EnumValueName(std::vector<std::string> &names) const
{
  return Enumerate(false, names);
}

int32_t clsRegEdit::EnumSubKey(std::vector<std::string> &names) const
{
  return Enumerate(true, names);
}

bool clsRegEdit::DeleteSubKey(std::string const &name) const
{
  Hive hive;
  if (name.empty() || !KeyExists() || !HiveOf(m_RegKey, hive))
  {
    return false;
  }
  std::string const path = m_SubKey + "\\" + name;
  std::vector<std::string> below;
  // Only a subkey without subkeys of its own goes, as the registry deletes.
  if (!Registry::ListSubKeys(hive, path, below) || !below.empty())
  {
    return false;
  }
  return Registry::DeleteKey(hive, path);
}

bool clsRegEdit::DeleteValueName(std::string const &name) const
{
  Hive hive;
  return KeyExists() && HiveOf(m_RegKey, hive) && Registry::DeleteValue(hive, m_SubKey, name);
}

std::string clsRegEdit::GetString(std::string const &name, std::string const &defaultText) const
{
  std::vector<uint8_t> data;
  if (ReadData(name, data) != Read::Done || data.size() > ReadBufferSize)
  {
    return defaultText;
  }
  std::string text(data.begin(), data.end());
  return text.substr(0, text.find('\0'));
}

std::string clsRegEdit::GetStringReadOnly(std::string const &name,
                                          std::string const &defaultText) const
{
  // The stand-in has no rights on keys: reading needs no more than reading.
  return GetString(name, defaultText);
}

bool clsRegEdit::SetString(std::string const &name, std::string const &text) const
{
  Hive hive;
  return HiveOf(m_RegKey, hive) && Registry::WriteString(hive, m_SubKey, name, text);
}

int32_t clsRegEdit::GetDWORD(std::string const &name, int32_t defaultValue) const
{
  std::vector<uint8_t> data;
  if (ReadData(name, data) != Read::Done || data.size() > 4)
  {
    return defaultValue;
  }
  uint32_t value = 0;
  for (size_t i = 0; i < data.size(); ++i)
  {
    value |= uint32_t(data[i]) << (8 * i);
  }
  return int32_t(value);
}

bool clsRegEdit::SetDWORD(std::string const &name, int32_t value) const
{
  Hive hive;
  return HiveOf(m_RegKey, hive) && Registry::WriteDword(hive, m_SubKey, name, uint32_t(value));
}

int32_t clsRegEdit::GetBinary(std::string const &name, std::vector<uint8_t> &bytes) const
{
  std::vector<uint8_t> data;
  Read const read = ReadData(name, data);
  if (read == Read::NoKey)
  {
    return 0;
  }
  if (read == Read::NoValue || data.size() > ReadBufferSize)
  {
    bytes.clear();
    return 0;
  }
  bytes = data;
  return int32_t(bytes.size());
}

bool clsRegEdit::SetBinary(std::string const &name, std::vector<uint8_t> const &bytes,
                           int32_t count) const
{
  Hive hive;
  if (count < 0 || size_t(count) > bytes.size() || !HiveOf(m_RegKey, hive))
  {
    return false;
  }
  return Registry::WriteBinary(hive, m_SubKey, name,
                               std::vector<uint8_t>(bytes.begin(), bytes.begin() + count));
}
} // namespace frontend
} // namespace kvx
