// One calibration run of kvx-calibrate on the simulated display and
// cameras: the sequence is polled until it is done or a task fails, every
// task is announced as it starts, and after success the spots are compared
// with where the simulator maps them and the results are moved into place.
//
//   kvx::calibrate::Run run(workspace);
//   return run.Execute();   // 0 success, 1 a failed run
#ifndef kvxCalibrateRun_h
#define kvxCalibrateRun_h

#include "kvxCalibrateWorkspace.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvx
{
class CalibrationSequence;

namespace calibrate
{
class Run
{
public:
  explicit Run(Workspace const &workspace) : m_Workspace(workspace) {}

  // 0 when the run succeeded and its results are in place, else 1.
  int Execute();

private:
  void Announce(int const &k, int64_t const &startMs);
  static void TaskFinished(void *run, int const &code);
  void Report() const;
  // The written outputs measured against the simulated scene.
  void ReportTruth() const;
  // The result files of the working folder, moved into the folder.
  bool PlaceResults(std::vector<std::string> &placed, std::string &problem) const;

  Workspace const &m_Workspace;
  CalibrationSequence *m_Sequence = nullptr;
  int64_t m_Start = 0;
  // The time the last task ended: a task the engine chains on starts then.
  int64_t m_LastEnd = 0;
  int m_Announced = -1;
};
} // namespace calibrate
} // namespace kvx

#endif
