#include "kvxCalibrateSettings.h"

#include "kvxClassInitializer.h"
#include "kvxScreenRegion.h"
#include "kvxSetGet.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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
  // The whole text: a NUL inside ends the C string, not the value.
  return errno == 0 && end == text.c_str() + text.size();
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

// A line as a message shows it: at most 60 characters, bytes outside
// printable ASCII as \xNN.
std::string Shown(std::string const &line)
{
  std::string shown;
  for (size_t i = 0; i < line.size() && i < 60; ++i)
  {
    auto const c = static_cast<unsigned char>(line[i]);
    if (c >= 0x20 && c < 0x7F)
    {
      shown += static_cast<char>(c);
    }
    else
    {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    }
  }
  return line.size() > 60 ? shown + "..." : shown;
}
} // namespace

bool Settings::Read(std::string const &file, std::string &problem)
{
  std::error_code error;
  if (std::filesystem::exists(file, error) && !std::filesystem::is_regular_file(file, error))
  {
    problem = file + ": is not a regular file";
    return false;
  }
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
  for (int number = 1; std::getline(lines, line); ++number)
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
    // The configuration store splits at blanks and tabs only and stops at a
    // NUL: a line holding one of the bytes it reads otherwise is refused,
    // so that what is checked is what the store reads.
    bool const readOtherwise = line.find_first_of(std::string("\0\v\f", 3)) != std::string::npos;
    if (tokens.size() < 3 || tokens[1] != "=" || readOtherwise)
    {
      problem = file + ", line " + std::to_string(number) +
                ": neither \"key = value\" nor a comment: " + Shown(line);
      return false;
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
  if (auto const it = m_Entries.find(Lower("ScreenType"));
      it != m_Entries.end() && !ScreenRegion::IsScreenTypeName(it->second.Value))
  {
    return fail(it->second, "no screen type");
  }
  if (m_Entries.find(Lower("UseSimulatorDisplay")) == m_Entries.end())
  {
    problem = "UseSimulatorDisplay is not set: the simulated display is the only one here";
    return false;
  }
  return true;
}
std::string Settings::NearestKey(std::string const &key, std::vector<std::string> const &known)
{
  std::string const a = Lower(key);
  std::string nearest;
  size_t best = std::string::npos;
  for (std::string const &candidate : known)
  {
    std::string const b = Lower(candidate);
    // Edit distance, one row at a time.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
    {
      row[j] = j;
    }
    for (size_t i = 1; i <= a.size(); ++i)
    {
      size_t diagonal = row[0];
      row[0] = i;
      for (size_t j = 1; j <= b.size(); ++j)
      {
        size_t const above = row[j];
        row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
        diagonal = above;
      }
    }
    if (row[b.size()] < best)
    {
      best = row[b.size()];
      nearest = candidate;
    }
  }
  return nearest;
}

std::vector<std::string> Settings::Keys() const
{
  std::vector<std::string> keys;
  for (auto const &[lower, entry] : m_Entries)
  {
    keys.push_back(entry.Key);
  }
  return keys;
}

int Settings::WarnUnreadKeys(std::vector<std::string> const &quiet)
{
  std::vector<std::string> const asked = ClassInitializer::GetAskedKeys();
  std::map<std::string, bool> read;
  for (std::string const &key : asked)
  {
    read[Lower(key)] = true;
  }
  for (std::string const &key : quiet)
  {
    read[Lower(key)] = true;
  }
  int unread = 0;
  for (ClassInitializer::GivenKey const &given : ClassInitializer::GetGivenKeys())
  {
    if (read.count(Lower(given.Key)))
    {
      continue;
    }
    ++unread;
    std::string text = given.File + ": no part of the system reads the setting " + given.Key;
    std::string const nearest = NearestKey(given.Key, asked);
    if (!nearest.empty())
    {
      text += "; the nearest one read is " + nearest;
    }
    kvxWarningMacro(<< text);
    std::fprintf(stderr, "kvx-calibrate: warning: %s\n", text.c_str());
  }
  return unread;
}
} // namespace calibrate
} // namespace kvx
