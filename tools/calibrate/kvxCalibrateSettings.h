// The settings of a kvx-calibrate run: the file shipped beside the program,
// then the user's file, whose lines override. Each file must be a regular
// file of "key = value" lines, comments ("#") and blank lines. The keys the
// program ships are checked before anything is written: each must be a
// number in its range and usable with the simulated hardware, and a
// "ScreenType" must name a screen type. After the run, a key that no class
// asked the configuration store for is warned about with the nearest key
// that one did.
//
//   kvx::calibrate::Settings s;
//   std::string problem;
//   if (!s.Read(shipped, problem) || !s.Read(user, problem) || !s.Check(problem)) fail(problem);
//   write(s.Text());   // both files, one after the other
#ifndef kvxCalibrateSettings_h
#define kvxCalibrateSettings_h

#include <map>
#include <string>
#include <vector>

namespace kvx
{
namespace calibrate
{
class Settings
{
public:
  // Adds the lines of `file`; false (with the message) when it cannot be read,
  // is no regular file or holds a line that is neither "key = value" nor a
  // comment, or one holding a NUL, vertical tab or form feed (the message
  // names the line).
  bool Read(std::string const &file, std::string &problem);
  // True when every shipped key holds a usable value; otherwise the message
  // "<file>: <key> = <value>: <reason>" for the first that does not.
  bool Check(std::string &problem) const;

  // The value of a key as the last line gave it ("" when none did).
  std::string Value(std::string const &key) const;
  int IntValue(std::string const &key, int const &fallback) const;
  // The text of every file read, in order: what the configuration store is
  // to read.
  std::string const &Text() const { return m_Text; }

  // The keys read, as the files spell them.
  std::vector<std::string> Keys() const;

  // Logs a warning (and writes it to stderr) for every key the configuration
  // store's files give that no Get of the process asked for and that is not
  // one of `quiet` (case ignored), naming the nearest key one did; the
  // number of such keys.
  static int WarnUnreadKeys(std::vector<std::string> const &quiet = {});
  // The key of `known` nearest to `key` (fewest single-letter edits, case
  // ignored); "" when `known` is empty.
  static std::string NearestKey(std::string const &key, std::vector<std::string> const &known);

private:
  struct Entry
  {
    std::string File;
    std::string Key;
    std::string Value;
  };
  // By key in lower case, as the store compares them.
  std::map<std::string, Entry> m_Entries;
  std::string m_Text;
};
} // namespace calibrate
} // namespace kvx

#endif
