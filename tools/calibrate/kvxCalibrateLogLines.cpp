#include "kvxCalibrateLogLines.h"

#include "kvxOutputFile.h"

#include <cctype>
#include <fstream>

namespace kvx
{
namespace calibrate
{
std::string LogLines::WithoutHead(std::string const &line)
{
  // "<KIND>:<source>, <line>: <text>"
  std::string::size_type const comma = line.find(", ");
  if (line.find(':') == std::string::npos || comma == std::string::npos)
  {
    return line;
  }
  std::string::size_type at = comma + 2;
  std::string::size_type const digits = at;
  while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])))
  {
    ++at;
  }
  if (at == digits || line.compare(at, 2, ": ") != 0)
  {
    return line;
  }
  return line.substr(at + 2);
}

std::vector<std::string> LogLines::Containing(std::string const &text)
{
  std::vector<std::string> lines;
  std::ifstream in(OutputFile::GetFileName());
  for (std::string line; std::getline(in, line);)
  {
    if (!line.empty() && line.back() == '\r')
    {
      line.pop_back();
    }
    if (line.find(text) != std::string::npos)
    {
      lines.push_back(WithoutHead(line));
    }
  }
  return lines;
}
} // namespace calibrate
} // namespace kvx
