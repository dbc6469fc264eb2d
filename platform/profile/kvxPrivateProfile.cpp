#include "kvxPrivateProfile.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kvx
{
namespace platform
{
namespace
{
// One line of the file as it was read, with what it means.
struct Line
{
  std::string Text;       // without its line end
  bool IsSection = false; // "[name]"
  bool IsKey = false;     // "key=value" or a bare key
  std::string Name;       // the section's or the key's name
  std::string Value;
};

std::string Trim(std::string const &text)
{
  size_t const first = text.find_first_not_of(" \t");
  if (first == std::string::npos)
  {
    return std::string();
  }
  size_t const last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool SameName(std::string const &a, std::string const &b)
{
  if (a.size() != b.size())
  {
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i)
  {
    unsigned char const x = static_cast<unsigned char>(a[i]);
    unsigned char const y = static_cast<unsigned char>(b[i]);
    if (x != y && !(x < 128 && y < 128 && std::tolower(x) == std::tolower(y)))
    {
      return false;
    }
  }
  return true;
}

Line Parse(std::string text)
{
  Line line;
  if (!text.empty() && text.back() == '\r')
  {
    text.pop_back();
  }
  line.Text = text;
  std::string const trimmed = Trim(text);
  if (trimmed.empty() || trimmed[0] == ';')
  {
    return line;
  }
  if (trimmed[0] == '[')
  {
    size_t const close = trimmed.find(']');
    line.IsSection = true;
    line.Name = Trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return line;
  }
  line.IsKey = true;
  size_t const equal = trimmed.find('=');
  line.Name = Trim(trimmed.substr(0, equal));
  if (equal != std::string::npos)
  {
    line.Value = Trim(trimmed.substr(equal + 1));
    if (line.Value.size() >= 2 && line.Value.front() == '"' && line.Value.back() == '"')
    {
      line.Value = line.Value.substr(1, line.Value.size() - 2);
    }
  }
  return line;
}

// How the file ends its lines: kept when it is rewritten.
struct Shape
{
  bool FinalNewline = true;
  bool CrLf = true;
};

bool Load(std::string const &path, std::vector<Line> &lines, Shape &shape)
{
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
  {
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in)
  {
    return false;
  }
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad())
  {
    return false;
  }
  shape.FinalNewline = content.empty() || content.back() == '\n';
  size_t const first = content.find('\n');
  if (first != std::string::npos && (first == 0 || content[first - 1] != '\r'))
  {
    shape.CrLf = false;
  }
  size_t start = 0;
  while (start < content.size())
  {
    size_t end = content.find('\n', start);
    if (end == std::string::npos)
    {
      end = content.size();
    }
    lines.push_back(Parse(content.substr(start, end - start)));
    start = end + 1;
  }
  return true;
}

// The index of the section's header line, or -1.
long FindSection(std::vector<Line> const &lines, std::string const &section)
{
  for (size_t i = 0; i < lines.size(); ++i)
  {
    if (lines[i].IsSection && SameName(lines[i].Name, section))
    {
      return long(i);
    }
  }
  return -1;
}

// The index of the key's line in the section starting at header, or -1;
// end is set to the index after the section's last line.
long FindKey(std::vector<Line> const &lines, long header, std::string const &key, size_t &end)
{
  long found = -1;
  size_t i = size_t(header) + 1;
  for (; i < lines.size() && !lines[i].IsSection; ++i)
  {
    if (found < 0 && lines[i].IsKey && SameName(lines[i].Name, key))
    {
      found = long(i);
    }
  }
  end = i;
  return found;
}

bool FindValue(std::string const &section, std::string const &key, std::string const &path,
               std::string &value)
{
  std::vector<Line> lines;
  Shape shape;
  if (!Load(path, lines, shape))
  {
    return false;
  }
  long const header = FindSection(lines, section);
  if (header < 0)
  {
    return false;
  }
  size_t end = 0;
  long const at = FindKey(lines, header, key, end);
  if (at < 0)
  {
    return false;
  }
  value = lines[size_t(at)].Value;
  return true;
}

// Writes the content to a temporary file beside the path and renames it
// over the path, keeping the old file's mode.
bool Replace(std::string const &path, std::string const &content)
{
  mode_t mode = 0;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0)
  {
    if (!S_ISREG(st.st_mode))
    {
      return false;
    }
    mode = st.st_mode & 07777;
  }
  else
  {
    mode_t const mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  std::string temp = path + ".XXXXXX";
  int const fd = ::mkstemp(temp.data());
  if (fd < 0)
  {
    return false;
  }
  bool ok = true;
  size_t done = 0;
  while (ok && done < content.size())
  {
    ssize_t const n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR)
    {
      continue;
    }
    ok = n > 0;
    done += ok ? size_t(n) : 0;
  }
  ok = ok && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok)
  {
    ::unlink(temp.c_str());
  }
  return ok;
}

bool Store(std::string const &path, std::vector<Line> const &lines, Shape const &shape)
{
  std::string content;
  for (size_t i = 0; i < lines.size(); ++i)
  {
    content += lines[i].Text;
    if (i + 1 < lines.size() || shape.FinalNewline)
    {
      content += shape.CrLf ? "\r\n" : "\n";
    }
  }
  return Replace(path, content);
}

std::string Cut(std::string const &text, size_t size)
{
  if (size == 0)
  {
    return std::string();
  }
  std::string cut = text.substr(0, text.find('\0'));
  if (cut.size() > size - 1)
  {
    cut.resize(size - 1);
  }
  return cut;
}
} // namespace

bool PrivateProfile::ReplaceFile(std::string const &path, std::string const &content)
{
  return Replace(path, content);
}

std::string PrivateProfile::GetString(std::string const &section, std::string const &key,
                                      std::string const &defaultText, size_t size,
                                      std::string const &path)
{
  std::string value;
  if (!FindValue(section, key, path, value))
  {
    value = defaultText;
  }
  return Cut(value, size);
}

bool PrivateProfile::HasKey(std::string const &section, std::string const &key,
                            std::string const &path)
{
  std::string value;
  return FindValue(section, key, path, value);
}

int32_t PrivateProfile::GetInt(std::string const &section, std::string const &key,
                               int32_t defaultValue, std::string const &path)
{
  std::string value;
  if (!FindValue(section, key, path, value))
  {
    return defaultValue;
  }
  size_t i = 0;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+'))
  {
    negative = value[i] == '-';
    ++i;
  }
  uint32_t number = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
  {
    number = number * 10u + uint32_t(value[i] - '0');
  }
  return int32_t(negative ? 0u - number : number);
}

std::vector<std::string> PrivateProfile::GetSection(std::string const &section, size_t size,
                                                    std::string const &path)
{
  std::vector<std::string> result;
  std::vector<Line> lines;
  Shape shape;
  if (!Load(path, lines, shape))
  {
    return result;
  }
  long const header = FindSection(lines, section);
  if (header < 0)
  {
    return result;
  }
  // Room for the lines, each with its NUL, and the closing NUL.
  size_t room = size >= 2 ? size - 2 : 0;
  for (size_t i = size_t(header) + 1; i < lines.size() && !lines[i].IsSection; ++i)
  {
    if (!lines[i].IsKey)
    {
      continue;
    }
    std::string const text = Trim(lines[i].Text);
    std::string item = text.substr(0, text.find('\0'));
    if (room == 0)
    {
      break;
    }
    if (item.size() + 1 > room)
    {
      item.resize(room - 1);
    }
    room -= item.size() + 1;
    result.push_back(item);
  }
  return result;
}

bool PrivateProfile::WriteString(std::string const &section, std::string const &key,
                                 std::string const &value, std::string const &path)
{
  std::vector<Line> lines;
  Shape shape;
  Load(path, lines, shape);
  Line item;
  item.IsKey = true;
  item.Name = key;
  item.Value = value;
  item.Text = key + "=" + value;
  long const header = FindSection(lines, section);
  if (header < 0)
  {
    shape.FinalNewline = true;
    Line head;
    head.IsSection = true;
    head.Name = section;
    head.Text = "[" + section + "]";
    lines.push_back(head);
    lines.push_back(item);
    return Store(path, lines, shape);
  }
  size_t end = 0;
  long const at = FindKey(lines, header, key, end);
  if (at >= 0)
  {
    lines[size_t(at)] = item;
  }
  else
  {
    // After the section's last non-empty line, so a blank line that parts
    // it from the next section stays between them.
    size_t place = end;
    while (place > size_t(header) + 1 && Trim(lines[place - 1].Text).empty())
    {
      --place;
    }
    lines.insert(lines.begin() + long(place), item);
  }
  shape.FinalNewline = shape.FinalNewline || at < 0;
  return Store(path, lines, shape);
}

bool PrivateProfile::DeleteKey(std::string const &section, std::string const &key,
                               std::string const &path)
{
  std::vector<Line> lines;
  Shape shape;
  if (!Load(path, lines, shape))
  {
    return true;
  }
  long const header = FindSection(lines, section);
  if (header < 0)
  {
    return true;
  }
  size_t end = 0;
  long const at = FindKey(lines, header, key, end);
  if (at < 0)
  {
    return true;
  }
  lines.erase(lines.begin() + at);
  return Store(path, lines, shape);
}
} // namespace platform
} // namespace kvx
