// The task of a calibration sequence after which its outputs stand: the
// last task that writes the result file and the OPENMESH files, provided
// every task after it only shows pictures, reports or tidies up (writes no
// output, takes no picture, leaves the simulated scene as it is). The
// outputs may be measured while those later tasks run.
//
//   int const k = kvx::calibrate::OutputWriter::LastBeforeOnlyTidyTasks(names);
//   if (k >= 0 && sequence->GetCurrentTaskNum() > k) measure();
#ifndef kvxCalibrateOutputWriter_h
#define kvxCalibrateOutputWriter_h

#include <string>
#include <vector>

namespace kvx
{
namespace calibrate
{
class OutputWriter
{
public:
  // The task that writes the outputs.
  static char const *const TaskName;

  // The index of the last writer in `tasks` (the sequence's task names, in
  // order), or -1 when there is none or a task after it may change the
  // outputs or the scene.
  static int LastBeforeOnlyTidyTasks(std::vector<std::string> const &tasks);
};
} // namespace calibrate
} // namespace kvx

#endif
