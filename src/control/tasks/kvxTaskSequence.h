// kvx::TaskSequence runs a calibration as an ordered list of timed tasks,
// without a thread of its own: the caller polls Update, and each call runs
// the tasks that are due and returns. After each task the sequence arms its
// kvx::CalibrationTimer with the task's duration; the next task starts only
// once that wait has run out. A derived sequence decides whether a run may
// begin (AreWeReadyToBegin) and builds the list (SetupTasks).
//
//   while (calibrating)
//   {
//     int const code = sequence->Update();   // 0 while all is well
//     if (code != 0 || sequence->IsDone()) break;
//     kvx::Clock::SleepFor(sequence->GetMillisecondsToNextTask());
//   }
#ifndef kvxTaskSequence_h
#define kvxTaskSequence_h

#include "kvxCalibrationTask.h"
#include "kvxObject.h"
#include "kvxStack.h"

#include <cstdint>

namespace kvx
{
class CalibrationTimer;

class TaskSequence : public Object
{
public:
  kvxTypeMacro(TaskSequence, Object);
  void PrintSelf(std::ostream &os, Indent indent) const override;

  // Back to the state before set-up: no tasks (the array keeps its room),
  // task 0, not done, status 0. The timer is not touched.
  virtual void Reset();

  // Runs the due tasks; returns the error status (19 is reported as 0).
  int Update();

  // How long a caller may sleep before Update has a task to run: 0 when one
  // is due now or the run is over, else the milliseconds until the wait
  // runs out, at least 1.
  int64_t GetMillisecondsToNextTask();

  int ComputeTotalTicks() const;
  int GetCurrentTaskNum() const { return m_CurrentTaskNum; }
  // 1 once the list is set up and the first task succeeded.
  int IsStarted() const;
  bool IsDone() const { return m_Done; }
  int GetErrorStatus() const { return m_ErrorStatus; }

  // The callback after every task (status 0) and on failures; a null
  // function means none.
  void SetErrorFunctionDataAndCommand(void *data, void (*fn)(void *, int const &));

  // The code by which a task asks to run again after its wait.
  static int MaintainControlReturnValue();

protected:
  TaskSequence();
  ~TaskSequence() override;

  // Fills the task list.
  virtual void SetupTasks() = 0;
  // 0 when a run may begin, else the reason.
  virtual int AreWeReadyToBegin() = 0;
  // Undoes what a failed task left behind; its result is not used.
  virtual int CleanUpTaskSequenceFromError() { return 0; }

  void AddTaskToEnd(CalibrationTask const &task);
  void CallErrorFunction();
  // 1 when the wait has run out and a task remains; sets done when none is
  // left.
  int ReadyToStartNextTask();
  // 0 for a task of all projectors, n + 1 for projector n; 1 without tasks.
  int GetSuggestedProjectorNumForErrorMessage() const;
  static bool DidWeSucceedOrMaintainControl(int const &code);
  // The default callback: "No Problems" for 0, the code's message otherwise.
  static void DisplayErrorMessage(void *data, int const &code);

  CalibrationTimer *m_Timer = nullptr;
  Stack<CalibrationTask> m_Tasks;
  void *m_ErrorFunctionData = nullptr;
  void (*m_ErrorFunction)(void *, int const &) = nullptr;
  int m_CurrentTaskNum = 0;
  bool m_Done = false;
  int m_ErrorStatus = 0;
  // Seconds; derived sequences give it to the tasks that show something.
  float m_DefaultTaskDuration = 0.05f;

private:
  kvxNoCopyMacro(TaskSequence);
};
} // namespace kvx

#endif
