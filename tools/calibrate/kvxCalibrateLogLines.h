// Lines of the process's log that kvx-calibrate repeats on its terminal:
// where the engine's own words say what the operator can change. Each
// process writes a log of its own, so the whole file is this run's.
//
//   for (std::string const &line : kvx::calibrate::LogLines::Containing("'s pose from"))
//     print(line);
#ifndef kvxCalibrateLogLines_h
#define kvxCalibrateLogLines_h

#include <string>
#include <vector>

namespace kvx
{
namespace calibrate
{
class LogLines
{
public:
  // The log's lines that contain `text`, in order, each without the head
  // the log gives it ("ERROR:.\kvxName, 12: "); none when there is no log.
  static std::vector<std::string> Containing(std::string const &text);
  // A log line's text after its head; the line as it is when it has none.
  static std::string WithoutHead(std::string const &line);
};
} // namespace calibrate
} // namespace kvx

#endif
