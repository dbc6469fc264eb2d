#include "kvxCalibrateOutputWriter.h"

namespace kvx
{
namespace calibrate
{
namespace
{
// Tasks that show pictures, report and tidy up only.
bool LeavesOutputsAlone(std::string const &task)
{
  for (char const *name : {"ClearDisplay", "DisplayDefaultImage", "ReturnDelayedError",
                           "DeleteCalibrationLockFile", "ServicePreparations", "AutomaticFinish"})
  {
    if (task == name)
    {
      return true;
    }
  }
  return false;
}
} // namespace

char const *const OutputWriter::TaskName = "ProcessMonochromeSpatialCalibration";

int OutputWriter::LastBeforeOnlyTidyTasks(std::vector<std::string> const &tasks)
{
  for (size_t k = tasks.size(); k-- > 0;)
  {
    if (tasks[k] == TaskName)
    {
      return static_cast<int>(k);
    }
    if (!LeavesOutputsAlone(tasks[k]))
    {
      return -1;
    }
  }
  return -1;
}
} // namespace calibrate
} // namespace kvx
