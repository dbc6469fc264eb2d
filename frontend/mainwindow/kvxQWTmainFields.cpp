#include "kvxQWTmainFields.h"

#include "kvxStandLib.h"

namespace kvx
{
namespace frontend
{
namespace
{
// The part as the box shows it: the decimal text of its value, or empty.
std::string BoxText(std::string const &part)
{
  int16_t value = 0;
  if (part.empty() || !CIntCheck(part) || !ToInteger16(part, value))
  {
    return "";
  }
  return std::to_string(value);
}
} // namespace

void LanIPAddressSprit(std::string const &s, std::string &p1, std::string &p2, std::string &p3,
                       std::string &p4)
{
  p1.clear();
  p2.clear();
  p3.clear();
  p4.clear();
  std::string parts[4];
  size_t const d1 = s.find('.');
  if (d1 != std::string::npos)
  {
    parts[0] = s.substr(0, d1);
    size_t dot = d1;
    bool complete = true;
    // Parts 2 and 3 each end at the next dot; a dot right after the last
    // one gives an empty part.
    for (int part = 1; part <= 2 && complete; ++part)
    {
      size_t const next = s.find('.', dot + 1);
      if (next == std::string::npos)
      {
        complete = false;
        break;
      }
      parts[part] = s.substr(dot + 1, next - dot - 1);
      dot = next;
    }
    if (complete)
    {
      parts[3] = s.substr(dot + 1);
    }
  }
  p1 = BoxText(parts[0]);
  p2 = BoxText(parts[1]);
  p3 = BoxText(parts[2]);
  p4 = BoxText(parts[3]);
}

bool CIntCheck(std::string const &text)
{
  return IsInteger16(text);
}

bool IPAddrInputKeyCheck(int16_t key)
{
  return (key >= '0' && key <= '9') || key == 8 || key == 13;
}

std::string ShortenToWidth(std::string const &name, int limit,
                           std::function<int(std::string const &)> const &width)
{
  if (width(name) < limit)
  {
    return name;
  }
  for (size_t k = 0; k <= name.size(); ++k)
  {
    std::string const candidate = name.substr(0, name.size() - k) + "...";
    if (width(candidate) < limit)
    {
      return candidate;
    }
  }
  return "...";
}
} // namespace frontend
} // namespace kvx
