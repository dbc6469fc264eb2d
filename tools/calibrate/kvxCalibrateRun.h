// One calibration run of kvx-calibrate on the simulated display and
// cameras: the sequence is polled until it is done or a task fails, every
// task is announced as it starts, and after success the spots are compared
// with where the simulator maps them and the results are moved into place.
// The outputs are measured against the simulated scene on threads of their
// own as soon as the task that writes them has passed, while the tasks after
// it run; their lines are printed after success, where they always were.
//
//   kvx::calibrate::Run run(workspace);
//   return run.Execute();   // 0 success, 1 a failed run
#ifndef kvxCalibrateRun_h
#define kvxCalibrateRun_h

#include "kvxCalibrateTruthReport.h"
#include "kvxCalibrateWorkspace.h"
#include "kvxSmartPointer.h"

#include <cstdint>
#include <exception>
#include <string>
#include <thread>
#include <vector>

namespace kvx
{
class CalibrationSequence;
class Simulator3D;

namespace calibrate
{
class Run
{
public:
  explicit Run(Workspace const &workspace);
  ~Run();
  Run(Run const &) = delete;
  Run &operator=(Run const &) = delete;

  // 0 when the run succeeded and its results are in place, else 1.
  int Execute();

private:
  // The front end's image boundary taken into the sequence's screen region.
  void TakeTheImageBoundary();
  void Announce(int const &k, int64_t const &startMs);
  static void TaskFinished(void *run, int const &code);
  void Report();
  // The written outputs measured against the simulated scene.
  void ReportTruth();
  // Starts measuring the outputs once the last task that writes them has
  // passed and none after it can change them or the scene.
  void MeasureEarlyWhenDue();
  // The measured lines, from the early measurement if one was started.
  std::vector<std::string> TruthLines(Simulator3D const &simulator,
                                      std::vector<TruthReport::Frame> const &frames);
  void JoinTruth();
  // The result files of the working folder, moved into the folder.
  bool PlaceResults(std::vector<std::string> &placed, std::string &problem) const;

  Workspace const &m_Workspace;
  SmartPointer<CalibrationSequence> m_Sequence;
  int64_t m_Start = 0;
  // The time the last task ended: a task the engine chains on starts then.
  int64_t m_LastEnd = 0;
  int m_Announced = -1;
  // The task after which the outputs stand: unknown (-2) until the tasks are
  // set up, -1 when they may change until the end.
  int m_OutputsStand = -2;
  bool m_TruthStarted = false;
  std::thread m_Truth;
  std::vector<std::string> m_TruthLines;
  std::exception_ptr m_TruthFailure;
};
} // namespace calibrate
} // namespace kvx

#endif
