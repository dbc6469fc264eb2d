#include "kvxStandLib.h"

#include "kvxFormServices.h"
#include "kvxPrivateProfile.h"

#include <QRect>
#include <QWidget>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace kvx
{
namespace frontend
{
namespace
{
bool InArray(std::vector<uint8_t> const &array, int first, int count)
{
  return first >= 0 && count >= 0 && size_t(first) + size_t(count) <= array.size();
}

bool IsFolder(std::string const &path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string TrimBlanks(std::string const &text, char const *blanks)
{
  size_t const first = text.find_first_not_of(blanks);
  if (first == std::string::npos)
  {
    return "";
  }
  size_t const last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// A digit string as a number; false when it is empty or holds anything else.
bool DigitsValue(std::string const &digits, double &value)
{
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
  {
    return false;
  }
  value = std::strtod(digits.c_str(), nullptr);
  return true;
}

std::string Lower(std::string text)
{
  for (char &c : text)
  {
    if (c >= 'A' && c <= 'Z')
    {
      c = char(c - 'A' + 'a');
    }
  }
  return text;
}

std::vector<forms::Monitor> Monitors()
{
  return FormServices::MonitorList().Monitors();
}

int PrimaryIndex(std::vector<forms::Monitor> const &list)
{
  for (size_t i = 0; i < list.size(); ++i)
  {
    if (list[i].Primary)
    {
      return int(i);
    }
  }
  return list.empty() ? -1 : 0;
}

int16_t Clamp16(int value)
{
  return int16_t(std::min(std::max(value, -32768), 32767));
}
} // namespace

std::string GetSpecialFolderPath(int folderId)
{
  std::string root;
  if (char const *data = std::getenv("KVX_DATA_DIR"); data && *data)
  {
    root = data;
  }
  else if (char const *xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
  {
    root = xdg;
  }
  else if (char const *home = std::getenv("HOME"); home && *home)
  {
    root = std::string(home) + "/.local/share";
  }
  else
  {
    return "";
  }
  while (root.size() > 1 && root.back() == '/')
  {
    root.pop_back();
  }
  switch (folderId)
  {
  case CsidlAppData:
  case CsidlLocalAppData:
    return root;
  case CsidlCommonAppData:
    return root + "/Common";
  default:
    return "";
  }
}

namespace
{
std::string &ProgramFolderOverride()
{
  static std::string folder;
  return folder;
}
} // namespace

void SetProgramFolder(std::string const &folder)
{
  ProgramFolderOverride() = folder;
}

std::string ProgramFolderPath(std::string const &fileName)
{
  if (!ProgramFolderOverride().empty())
  {
    return ProgramFolderOverride() + "/" + fileName;
  }
  char buffer[4096];
  ssize_t const n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  std::string folder = n > 0 ? std::string(buffer, size_t(n)) : std::string("./program");
  folder.erase(folder.rfind('/') + 1);
  return folder + fileName;
}

std::string AddTrailingSeparator(std::string const &path)
{
  if (!path.empty() && (path.back() == '/' || path.back() == '\\'))
  {
    return path;
  }
  return path + "/";
}

void CreateDirectoryPath(std::string const &path)
{
  for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
  {
    std::string const prefix = path.substr(0, slash);
    if (prefix.empty() || IsFolder(prefix))
    {
      continue;
    }
    // A level that fails shows up as the failure of whoever writes below it.
    ::mkdir(prefix.c_str(), 0777);
  }
}

void CopyBytes(std::vector<uint8_t> &target, int16_t targetStart,
               std::vector<uint8_t> const &source, int16_t sourceStart, int16_t count)
{
  if (!InArray(target, targetStart, count) || !InArray(source, sourceStart, count))
  {
    return;
  }
  std::memmove(target.data() + targetStart, source.data() + sourceStart, size_t(count));
}

void PutInt16BigEndian(int16_t value, std::vector<uint8_t> &array, int16_t index)
{
  if (InArray(array, index, 2))
  {
    array[size_t(index)] = uint8_t((uint16_t(value) >> 8) & 0xFF);
    array[size_t(index) + 1] = uint8_t(uint16_t(value) & 0xFF);
  }
}

void PutInt16LittleEndian(int16_t value, std::vector<uint8_t> &array, int16_t index)
{
  if (InArray(array, index, 2))
  {
    array[size_t(index)] = uint8_t(uint16_t(value) & 0xFF);
    array[size_t(index) + 1] = uint8_t((uint16_t(value) >> 8) & 0xFF);
  }
}

void PutInt32BigEndian(int32_t value, std::vector<uint8_t> &array, int16_t index)
{
  if (InArray(array, index, 4))
  {
    uint32_t const v = uint32_t(value);
    for (int i = 0; i < 4; ++i)
    {
      array[size_t(index) + size_t(i)] = uint8_t((v >> (24 - 8 * i)) & 0xFF);
    }
  }
}

uint8_t SumBytes8(std::vector<uint8_t> const &array, int16_t first, int16_t last)
{
  unsigned sum = 0;
  for (int i = std::max<int>(first, 0); i <= last && size_t(i) < array.size(); ++i)
  {
    sum += array[size_t(i)];
  }
  return uint8_t(sum & 0xFF);
}

bool ReplaceFile(std::string const &path, std::string const &content)
{
  return platform::PrivateProfile::ReplaceFile(path, content);
}

bool WriteBytesToFile(std::string const &path, std::vector<uint8_t> const &array)
{
  return ReplaceFile(path, std::string(array.begin(), array.end()));
}

bool ToInteger16(std::string const &text, int16_t &value)
{
  static std::regex const number(R"(^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$)");
  std::string const trimmed = TrimBlanks(text, " \t");
  if (trimmed.size() > 64 || !std::regex_match(trimmed, number))
  {
    return false;
  }
  // Digits, a point and an exponent only, so the C conversion reads them
  // the same in every locale that uses "." (the C locale of this program).
  double const rounded = std::nearbyint(std::strtod(trimmed.c_str(), nullptr));
  if (!(rounded >= -32768.0 && rounded <= 32767.0))
  {
    return false;
  }
  value = int16_t(rounded);
  return true;
}

bool IsInteger16(std::string const &text)
{
  int16_t value = 0;
  return ToInteger16(text, value);
}

bool TryParseDecimal(std::string const &input, std::string const &separator, double &result)
{
  std::string text = input;
  bool const negative = !text.empty() && text[0] == '-';
  if (negative)
  {
    text.erase(0, 1);
  }
  std::string const lower = Lower(text);
  size_t const point = separator.empty() ? std::string::npos : lower.find(Lower(separator));
  size_t const mark = lower.find('e');
  size_t const integerEnd = point != std::string::npos  ? point
                            : mark != std::string::npos ? mark
                                                        : text.size();
  double value = 0;
  if (!DigitsValue(text.substr(0, integerEnd), value))
  {
    return false;
  }
  if (point != std::string::npos)
  {
    size_t const from = point + separator.size();
    size_t const to = mark != std::string::npos && mark > point ? mark : text.size();
    std::string const fraction = from < to ? text.substr(from, to - from) : "";
    double part = 0;
    if (!DigitsValue(fraction, part))
    {
      return false;
    }
    for (size_t i = 0; i < fraction.size(); ++i)
    {
      part /= 10;
    }
    value += part;
  }
  if (mark != std::string::npos)
  {
    int16_t exponent = 0;
    std::string const digits = text.substr(mark + 1);
    if (digits.empty() || !ToInteger16(digits, exponent))
    {
      return false;
    }
    for (int i = 0; i < exponent; ++i)
    {
      value *= 10;
    }
    for (int i = 0; i > exponent; --i)
    {
      value /= 10;
    }
  }
  result = negative ? -value : value;
  return true;
}

double ParseDecimal(std::string const &input, std::string const &separator)
{
  double value = 0;
  return TryParseDecimal(input, separator, value) ? value : 0;
}

std::string ReplacePlaceholder(std::string &text, std::string const &value)
{
  size_t const at = text.find("[@]");
  if (at != std::string::npos)
  {
    text = TrimBlanks(text.substr(0, at) + value + text.substr(at + 3), " ");
  }
  return text;
}

int16_t GetScreenWidthPixels()
{
  std::vector<forms::Monitor> const list = Monitors();
  int const primary = PrimaryIndex(list);
  return primary < 0 ? 0 : Clamp16(list[size_t(primary)].Area.Width());
}

int16_t GetScreenHeightPixels()
{
  std::vector<forms::Monitor> const list = Monitors();
  int const primary = PrimaryIndex(list);
  return primary < 0 ? 0 : Clamp16(list[size_t(primary)].Area.Height());
}

int32_t GetMonitorCount()
{
  return int32_t(Monitors().size());
}

int32_t GetMonitorForWindow(QRect const &window, MonitorInfo &info, uint32_t flags)
{
  std::vector<forms::Monitor> const list = Monitors();
  int found = -1;
  long best = 0;
  for (size_t i = 0; i < list.size(); ++i)
  {
    forms::MonitorRect const &a = list[i].Area;
    QRect const overlap = window.intersected(QRect(a.Left, a.Top, a.Width(), a.Height()));
    long const area = overlap.isEmpty() ? 0 : long(overlap.width()) * overlap.height();
    if (area > best)
    {
      best = area;
      found = int(i);
    }
  }
  if (found < 0 && flags == MonitorDefaultToPrimary)
  {
    found = PrimaryIndex(list);
  }
  else if (found < 0 && flags == MonitorDefaultToNearest && !list.empty())
  {
    // The monitor whose rectangle lies closest to the window's centre.
    QPoint const c = window.center();
    long nearest = -1;
    for (size_t i = 0; i < list.size(); ++i)
    {
      forms::MonitorRect const &a = list[i].Area;
      long const dx = c.x() < a.Left ? a.Left - c.x() : c.x() >= a.Right ? c.x() - a.Right + 1 : 0;
      long const dy = c.y() < a.Top ? a.Top - c.y() : c.y() >= a.Bottom ? c.y() - a.Bottom + 1 : 0;
      long const d = dx * dx + dy * dy;
      if (nearest < 0 || d < nearest)
      {
        nearest = d;
        found = int(i);
      }
    }
  }
  if (found < 0)
  {
    return 0;
  }
  forms::Monitor const &m = list[size_t(found)];
  info.Size = 72;
  info.Monitor = m.Area;
  info.Work = m.WorkArea;
  info.Flags = m.Primary ? 1 : 0;
  info.Device = m.Name;
  return found + 1;
}

int32_t CenterFormOnMonitor(QWidget &form, QWidget const *window)
{
  MonitorInfo info;
  int32_t const monitor = GetMonitorForWindow(window ? window->frameGeometry() : QRect(), info,
                                              MonitorDefaultToPrimary);
  if (monitor == 0)
  {
    return 0;
  }
  // In twips, as the form's position is kept; the halves are integer
  // divisions.
  forms::MonitorList const &monitors = FormServices::MonitorList();
  int const tx = std::max(monitors.TwipsPerPixelX(), 1);
  int const ty = std::max(monitors.TwipsPerPixelY(), 1);
  long const width = long(info.Monitor.Width()) * tx;
  long const height = long(info.Monitor.Height()) * ty;
  QRect const frame = form.frameGeometry();
  long const left = long(info.Monitor.Left) * tx + width / 2 - long(frame.width()) * tx / 2;
  long const top = long(info.Monitor.Top) * ty + height / 2 - long(frame.height()) * ty / 2;
  form.move(int(left / tx), int(top / ty));
  return monitor;
}
} // namespace frontend
} // namespace kvx
