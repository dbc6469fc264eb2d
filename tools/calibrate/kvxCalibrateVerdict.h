// Whether a simulated run's result meets its targets, in one line: a list
// of named checks, each reading its figures from the truth report's lines
// as printed (so the verdict judges what the user reads) and holding them
// to a bound. A check whose figures the report does not carry is not
// judged; an output the report could not measure misses.
//
//   std::vector<std::string> lines = ...; // the truth report
//   print(kvx::calibrate::Verdict::Line(lines, kvx::calibrate::Verdict::Targets()));
#ifndef kvxCalibrateVerdict_h
#define kvxCalibrateVerdict_h

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kvx
{
namespace calibrate
{
class Verdict
{
public:
  // One figure found: what it is of ("result file", "camera 0") and its value.
  struct Figure
  {
    std::string Subject;
    double Value = 0.0;
  };
  using Reader = std::function<std::vector<Figure>(std::vector<std::string> const &lines)>;
  struct Check
  {
    std::string Name; // "misregistration max"
    Reader Figures;
    bool AtMost = true; // else at least
    double Bound = 0.0;
    std::string Unit; // "px", "%", "deg"; may be empty
  };

  // The figures of every line that `pattern` matches whole: group 1 the
  // subject, group `group` the value.
  static Reader Matching(std::string const &pattern, int const &group);

  // The targets of the result on the simulated scene.
  static std::vector<Check> const &Targets();

  // "Truth, verdict: meets the targets (n figures checked)", or "Truth,
  // verdict: misses the targets: <subject> <check> <value> <unit> above
  // <bound>; ...".
  static std::string Line(std::vector<std::string> const &lines, std::vector<Check> const &checks);
};
} // namespace calibrate
} // namespace kvx

#endif
