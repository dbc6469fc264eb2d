#include "kvxCalibrateOutputWriter.h"

#include <gtest/gtest.h>

using kvx::calibrate::OutputWriter;

namespace
{
TEST(CalibrateOutputWriter, OnlyTidyTasksMayFollowTheWriterWhileItsOutputsAreMeasured)
{
  std::string const writer = OutputWriter::TaskName;
  struct Case
  {
    std::vector<std::string> Tasks;
    int Expected;
  } const cases[] = {
      // The shipped run's end.
      {{"CorrectAndProcessResults", "FormConnectivityFromGeometry", writer, "ClearDisplay",
        "DisplayDefaultImage", "ReturnDelayedError", "DeleteCalibrationLockFile",
        "ServicePreparations"},
       2},
      {{"CreateCalibrationLockFile", writer, "ClearDisplay", "ReturnDelayedError",
        "DeleteCalibrationLockFile", "ServicePreparations", "AutomaticFinish"},
       1},
      {{writer}, 0},
      // The last writer counts.
      {{writer, "ClearDisplay", writer, "ClearDisplay"}, 2},
      // A picture taken after the outputs, or a colour step that may
      // rewrite them: only at the end.
      {{writer, "ClearDisplay", "ReturnDelayedError", "TakePicture", "DeleteCalibrationLockFile"},
       -1},
      {{writer, "BalanceColors", "ClearDisplay"}, -1},
      // No writer at all.
      {{"CreateCalibrationLockFile", "ClearDisplay", "DeleteCalibrationLockFile"}, -1},
      {{}, -1},
  };
  for (Case const &c : cases)
  {
    EXPECT_EQ(OutputWriter::LastBeforeOnlyTidyTasks(c.Tasks), c.Expected)
        << ::testing::PrintToString(c.Tasks);
  }
}
} // namespace
