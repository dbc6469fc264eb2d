#include "kvxclsLoadString.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kvx
{
namespace frontend
{
namespace
{
bool Unescape(std::string const &raw, std::string &text)
{
  text.clear();
  for (size_t i = 0; i < raw.size(); ++i)
  {
    if (raw[i] != '\\')
    {
      text += raw[i];
      continue;
    }
    if (++i == raw.size())
    {
      return false;
    }
    switch (raw[i])
    {
    case 'n':
      text += '\n';
      break;
    case 'r':
      text += '\r';
      break;
    case '\\':
      text += '\\';
      break;
    default:
      return false;
    }
  }
  return true;
}

// The first `count` characters of a UTF-8 text.
std::string FirstCharacters(std::string const &text, size_t count)
{
  size_t bytes = 0;
  for (size_t characters = 0; bytes < text.size() && characters < count; ++characters)
  {
    ++bytes;
    while (bytes < text.size() && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
    {
      ++bytes;
    }
  }
  return text.substr(0, bytes);
}
} // namespace

bool clsLoadString::ParseCatalog(std::string const &text, std::map<int32_t, std::string> &strings,
                                 int &badLine)
{
  strings.clear();
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line))
  {
    ++number;
    if (!line.empty() && line.back() == '\r')
    {
      line.pop_back();
    }
    if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0)
    {
      line.erase(0, 3);
    }
    if (line.empty() || line[0] == '#')
    {
      continue;
    }
    size_t const equals = line.find('=');
    std::string const id = line.substr(0, equals);
    std::string value;
    char *end = nullptr;
    errno = 0;
    long const n = equals == std::string::npos || id.empty() ||
                           id.find_first_not_of("0123456789") != std::string::npos
                       ? -1
                       : std::strtol(id.c_str(), &end, 10);
    if (n < 0 || errno != 0 || n > INT32_MAX || !Unescape(line.substr(equals + 1), value) ||
        !strings.emplace(int32_t(n), value).second)
    {
      badLine = number;
      strings.clear();
      return false;
    }
  }
  return true;
}

bool clsLoadString::LoadResDll(std::string const &path)
{
  std::ifstream file(path, std::ios::binary);
  if (!file)
  {
    return false;
  }
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad())
  {
    return false;
  }
  std::map<int32_t, std::string> strings;
  int badLine = 0;
  if (!ParseCatalog(content.str(), strings, badLine))
  {
    return false;
  }
  m_Strings.swap(strings);
  m_Loaded = true;
  return true;
}

bool clsLoadString::FreeResDll()
{
  m_Strings.clear();
  m_Loaded = false;
  return true;
}

std::string clsLoadString::LoadResString(int32_t id) const
{
  auto const found = m_Strings.find(id);
  if (!m_Loaded || found == m_Strings.end() || m_BufferSize <= 1)
  {
    return "";
  }
  return FirstCharacters(found->second, size_t(m_BufferSize) - 1);
}
} // namespace frontend
} // namespace kvx
