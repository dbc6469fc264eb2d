#include "kvxCalibrateSettings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace kvx
{
namespace calibrate
{
namespace
{
std::string Lower(std::string s)
{
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// A whole-word integer: no trailing text, no overflow.
bool ParseInt(std::string const &text, long &value)
{
  if (text.empty())
  {
    return false;
  }
  char *end = nullptr;
  errno = 0;
  value = std::strtol(text.c_str(), &end, 10);
  return errno == 0 && end && *end == '\0';
}

// One shipped key: its range and, when only some values work with the
// simulated hardware, the value it must have.
struct Rule
{
  char const *Key;
  long Minimum;
  long Maximum;
  char const *Reason;
};

// The numbers the simulated hardware can take. Four monitors and four
// cameras are the most the simulated scene places.
Rule const NumberRules[] = {
    {"UseSimulatorDisplay", 1, 1, "the simulated display is the only one here"},
    {"UseFakeDisplay", 0, 0, "it would replace the simulated display"},
    {"UseNetworkDisplay", 0, 0, "it would replace the simulated display"},
    {"UseRepeatedDisplay", 0, 0, "it would replace the simulated display"},
    {"NumCamera", 1, 4, "out of range 1..4"},
    {"FakeDisplayNumComponentDisplay", 1, 4, "out of range 1..4"},
    {"FakeDisplayComponentWidth", 64, 8192, "out of range 64..8192"},
    {"FakeDisplayComponentHeight", 64, 8192, "out of range 64..8192"},
    {"NumMonitorPerRow", 1, 4, "out of range 1..4"},
    {"NumMonitorPerColumn", 1, 4, "out of range 1..4"},
    {"ReadTheFile", 0, 1, "out of range 0..1"},
    {"KeystoneMeshCorners", 0, 1, "out of range 0..1"},
    {"QuaywardAWTScreenOverride", 0, 1, "out of range 0..1"},
    {"PushScreenSpaceToInputSpace", 0, 1, "out of range 0..1"},
    {"ReadCameraSpaceControlPoints", 1, 1, "the program writes the control points to be read"},
    // The front end's hand-over, which the program writes.
    {"ImageBoundary", 1, 3, "out of range 1..3"},
    {"RatioWidth", 1, 100000, "out of range 1..100000"},
    {"RatioHeight", 1, 100000, "out of range 1..100000"},
};
} // namespace

bool Settings::Read(std::string const &file, std::string &problem)
{
  std::ifstream in(file, std::ios::binary);
  if (!in)
  {
    problem = file + ": cannot be read: " + std::strerror(errno);
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  if (in.bad())
  {
    problem = file + ": cannot be read: " + std::strerror(errno);
    return false;
  }
  std::string const text = all.str();
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
  {
    std::istringstream words(line);
    std::vector<std::string> tokens;
    for (std::string w; words >> w;)
    {
      tokens.push_back(w);
    }
    if (tokens.empty() || tokens[0][0] == '#')
    {
      continue;
    }
    // "Key = v1 v2 ...": the second word is the "=".
    std::string value;
    for (size_t t = 2; t < tokens.size(); ++t)
    {
      value += (t > 2 ? " " : "") + tokens[t];
    }
    m_Entries[Lower(tokens[0])] = Entry{file, tokens[0], value};
  }
  m_Text += "# " + file + "\n" + text;
  if (!text.empty() && text.back() != '\n')
  {
    m_Text += "\n";
  }
  return true;
}

std::string Settings::Value(std::string const &key) const
{
  auto const it = m_Entries.find(Lower(key));
  return it == m_Entries.end() ? std::string() : it->second.Value;
}

int Settings::IntValue(std::string const &key, int const &fallback) const
{
  long v = 0;
  return ParseInt(Value(key), v) ? static_cast<int>(v) : fallback;
}

bool Settings::Check(std::string &problem) const
{
  auto fail = [&problem](Entry const &e, std::string const &reason)
  {
    problem = e.File + ": " + e.Key + " = " + e.Value + ": " + reason;
    return false;
  };
  for (Rule const &rule : NumberRules)
  {
    auto const it = m_Entries.find(Lower(rule.Key));
    if (it == m_Entries.end())
    {
      continue;
    }
    long v = 0;
    if (!ParseInt(it->second.Value, v))
    {
      return fail(it->second, "not a number");
    }
    if (v < rule.Minimum || v > rule.Maximum)
    {
      return fail(it->second, rule.Reason);
    }
  }
  if (auto const it = m_Entries.find(Lower("CameraName"));
      it != m_Entries.end() && it->second.Value != "Simulator")
  {
    return fail(it->second, "the simulated cameras are the only cameras here");
  }
  if (m_Entries.find(Lower("UseSimulatorDisplay")) == m_Entries.end())
  {
    problem = "UseSimulatorDisplay is not set: the simulated display is the only one here";
    return false;
  }
  return true;
}
} // namespace calibrate
} // namespace kvx
