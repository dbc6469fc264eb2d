#include "kvxTaskSequence.h"

#include "kvxErrorCode.h"
#include "kvxFakeClock.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace kvx
{
namespace
{
// One scripted task: the results it gives call after call (the last repeats).
struct ScriptedStep
{
  std::deque<int> Results;
  int Calls = 0;

  static int Run(void *data)
  {
    auto *step = static_cast<ScriptedStep *>(data);
    ++step->Calls;
    int const result = step->Results.front();
    if (step->Results.size() > 1)
    {
      step->Results.pop_front();
    }
    return result;
  }
};

class ScriptedSequence : public TaskSequence
{
public:
  kvxTypeMacro(ScriptedSequence, TaskSequence);
  kvxNewMacro(ScriptedSequence);

  std::vector<CalibrationTask> Planned;
  int Ready = 0;
  int ReadyCalls = 0;
  int SetupCalls = 0;
  int CleanUps = 0;
  std::vector<int> Callbacks;

  using TaskSequence::AddTaskToEnd;
  using TaskSequence::GetSuggestedProjectorNumForErrorMessage;
  int Capacity() const { return m_Tasks.GetCapacity(); }
  CalibrationTask const &Task(int i) const { return m_Tasks[i]; }

  void Record()
  {
    SetErrorFunctionDataAndCommand(
        this, [](void *data, int const &code)
        { static_cast<ScriptedSequence *>(data)->Callbacks.push_back(code); });
  }

protected:
  void SetupTasks() override
  {
    ++SetupCalls;
    for (CalibrationTask const &t : Planned)
    {
      AddTaskToEnd(t);
    }
  }
  int AreWeReadyToBegin() override
  {
    ++ReadyCalls;
    return Ready;
  }
  int CleanUpTaskSequenceFromError() override
  {
    ++CleanUps;
    return 0;
  }
};

class TaskSequenceTest : public ::testing::Test
{
protected:
  std::shared_ptr<FakeClock> m_Clock = std::make_shared<FakeClock>(FakeClock::Manual, 10000);
  Clock::Scope m_Scope{m_Clock};
  SmartPointer<ScriptedSequence> m_Sequence = MakeNew<ScriptedSequence>();

  CalibrationTask Task(ScriptedStep &step, float duration, int projector = -1, unsigned ticks = 1)
  {
    return CalibrationTask{&ScriptedStep::Run, &step, projector, duration, ticks};
  }
};

TEST_F(TaskSequenceTest, EmptySetupIsDoneAtOnceAndAsksAgainEveryCall)
{
  EXPECT_EQ(m_Sequence->Update(), 0);
  EXPECT_TRUE(m_Sequence->IsDone());
  EXPECT_EQ(m_Sequence->IsStarted(), 0);
  EXPECT_EQ(m_Sequence->Update(), 0);
  EXPECT_EQ(m_Sequence->Update(), 0);
  EXPECT_EQ(m_Sequence->ReadyCalls, 3);
  EXPECT_EQ(m_Sequence->SetupCalls, 3);
}

TEST_F(TaskSequenceTest, NotReadyReportsLikeAFailureAndSetsNothingUp)
{
  m_Sequence->Ready = KVX_NO_CANON_CAMERA_FOUND;
  m_Sequence->Record();
  EXPECT_EQ(m_Sequence->Update(), KVX_NO_CANON_CAMERA_FOUND);
  EXPECT_EQ(m_Sequence->SetupCalls, 0);
  EXPECT_EQ(m_Sequence->CleanUps, 1);
  EXPECT_EQ(m_Sequence->Callbacks, std::vector<int>{KVX_NO_CANON_CAMERA_FOUND});
  EXPECT_FALSE(m_Sequence->IsDone());
}

TEST_F(TaskSequenceTest, StartedOnlyAfterTheFirstTaskSucceeded)
{
  ScriptedStep first{{KVX_FAILURE, 0}};
  ScriptedStep second{{0}};
  m_Sequence->Planned = {Task(first, 1.0f), Task(second, 0.0f)};
  m_Sequence->Record();
  EXPECT_EQ(m_Sequence->Update(), KVX_FAILURE);
  EXPECT_EQ(m_Sequence->IsStarted(), 0);
  EXPECT_EQ(m_Sequence->CleanUps, 1);
  EXPECT_EQ(m_Sequence->Update(), 0);
  EXPECT_EQ(m_Sequence->IsStarted(), 1);
  EXPECT_EQ(m_Sequence->Callbacks, (std::vector<int>{KVX_FAILURE, 0}));
}

TEST_F(TaskSequenceTest, MaintainControlRunsAtMostOncePerWaitAndReportsZero)
{
  ScriptedStep repeat{{19, 19, 0}};
  ScriptedStep last{{0}};
  m_Sequence->Planned = {Task(repeat, 0.5f), Task(last, 0.0f)};
  m_Sequence->Record();
  EXPECT_EQ(m_Sequence->Update(), 0);
  EXPECT_EQ(repeat.Calls, 1);
  EXPECT_EQ(m_Sequence->GetErrorStatus(), 0);
  EXPECT_EQ(m_Sequence->GetCurrentTaskNum(), 0);
  m_Clock->Advance(400);
  EXPECT_EQ(m_Sequence->Update(), 0);
  EXPECT_EQ(repeat.Calls, 1);
  m_Clock->Advance(101);
  EXPECT_EQ(m_Sequence->Update(), 0);
  EXPECT_EQ(repeat.Calls, 2);
  m_Clock->Advance(501);
  EXPECT_EQ(m_Sequence->Update(), 0);
  EXPECT_EQ(repeat.Calls, 3);
  EXPECT_EQ(m_Sequence->GetCurrentTaskNum(), 1);
  EXPECT_EQ(m_Sequence->Callbacks, (std::vector<int>{0, 0, 0}));
  m_Clock->Advance(501);
  EXPECT_EQ(m_Sequence->Update(), 0);
  EXPECT_EQ(last.Calls, 1);
  EXPECT_FALSE(m_Sequence->IsDone()); // the clock has not moved since
  m_Clock->Advance(1);
  EXPECT_EQ(m_Sequence->Update(), 0);
  EXPECT_TRUE(m_Sequence->IsDone());
}

TEST_F(TaskSequenceTest, FailedTaskStaysCurrentAndRunsAgainWithoutWaiting)
{
  ScriptedStep first{{0}};
  ScriptedStep failing{{KVX_FILE_NOT_FOUND, KVX_FILE_NOT_FOUND, 0}};
  m_Sequence->Planned = {Task(first, 2.0f), Task(failing, 2.0f)};
  m_Sequence->Update();
  m_Clock->Advance(2001);
  EXPECT_EQ(m_Sequence->Update(), KVX_FILE_NOT_FOUND);
  EXPECT_EQ(m_Sequence->GetCurrentTaskNum(), 1);
  EXPECT_EQ(m_Sequence->GetErrorStatus(), KVX_FILE_NOT_FOUND);
  EXPECT_FALSE(m_Sequence->IsDone());
  // No time passes: the failed task's wait was never re-armed.
  EXPECT_EQ(m_Sequence->Update(), KVX_FILE_NOT_FOUND);
  EXPECT_EQ(m_Sequence->Update(), 0);
  EXPECT_EQ(failing.Calls, 3);
  EXPECT_EQ(m_Sequence->CleanUps, 2);
  EXPECT_EQ(m_Sequence->GetCurrentTaskNum(), 2);
}

TEST_F(TaskSequenceTest, ZeroLengthTasksChainOnlyWhileTheClockMoves)
{
  ScriptedStep a{{0}}, b{{0}};
  m_Sequence->Planned = {Task(a, 0.0f), Task(b, 0.0f)};
  EXPECT_EQ(m_Sequence->Update(), 0);
  EXPECT_EQ(a.Calls, 1);
  EXPECT_EQ(b.Calls, 0);
  m_Clock->Advance(1);
  m_Sequence->Update();
  EXPECT_EQ(b.Calls, 1);
}

TEST_F(TaskSequenceTest, SleepLastsUntilTheNextTaskIsDue)
{
  ScriptedStep a{{0}}, b{{0}}, c{{0}};
  m_Sequence->Planned = {Task(a, 0.25f), Task(b, 0.0f), Task(c, 0.5f)};
  EXPECT_EQ(m_Sequence->GetMillisecondsToNextTask(), 0); // nothing set up yet
  m_Sequence->Update();
  EXPECT_EQ(m_Sequence->GetMillisecondsToNextTask(), 250);
  m_Clock->Advance(100);
  EXPECT_NEAR(m_Sequence->GetMillisecondsToNextTask(), 150, 1); // single-precision seconds
  m_Clock->Advance(150);
  // The wait fires only once exceeded: one more tick, then due at once.
  EXPECT_EQ(m_Sequence->GetMillisecondsToNextTask(), 1);
  m_Clock->Advance(1);
  EXPECT_EQ(m_Sequence->GetMillisecondsToNextTask(), 0);
  m_Sequence->Update();
  EXPECT_EQ(b.Calls, 1);
  // A zero-length wait still needs the clock to move.
  EXPECT_EQ(m_Sequence->GetMillisecondsToNextTask(), 1);
  m_Clock->Advance(1);
  m_Sequence->Update();
  EXPECT_EQ(c.Calls, 1);
  // The last task's wait still holds the end of the run.
  EXPECT_EQ(m_Sequence->GetMillisecondsToNextTask(), 500);
  m_Clock->Advance(501);
  EXPECT_EQ(m_Sequence->GetMillisecondsToNextTask(), 0);
  m_Sequence->Update();
  EXPECT_TRUE(m_Sequence->IsDone());
  EXPECT_EQ(m_Sequence->GetMillisecondsToNextTask(), 0);
}

TEST_F(TaskSequenceTest, TicksAndGrowthKeepEveryTask)
{
  std::vector<ScriptedStep> steps(11, ScriptedStep{{0}});
  for (int i = 0; i < 5; ++i)
  {
    m_Sequence->AddTaskToEnd(Task(steps[i], 0.0f, i));
  }
  EXPECT_EQ(m_Sequence->ComputeTotalTicks(), 5);
  for (int i = 5; i < 10; ++i)
  {
    m_Sequence->AddTaskToEnd(Task(steps[i], 0.0f, i));
  }
  EXPECT_EQ(m_Sequence->Capacity(), 10);
  m_Sequence->AddTaskToEnd(Task(steps[10], 0.0f, 10, 3));
  EXPECT_EQ(m_Sequence->Capacity(), 20);
  for (int i = 0; i < 11; ++i)
  {
    EXPECT_EQ(m_Sequence->Task(i).Data, &steps[i]);
    EXPECT_EQ(m_Sequence->Task(i).ProjectorNum, i);
  }
  EXPECT_EQ(m_Sequence->ComputeTotalTicks(), 13);
  m_Sequence->Reset();
  EXPECT_EQ(m_Sequence->ComputeTotalTicks(), 0);
  EXPECT_EQ(m_Sequence->Capacity(), 20);
}

TEST_F(TaskSequenceTest, SuggestedProjectorForTheErrorMessage)
{
  EXPECT_EQ(m_Sequence->GetSuggestedProjectorNumForErrorMessage(), 1);
  ScriptedStep step{{0}};
  struct Case
  {
    int Projector;
    int Suggested;
  } const cases[] = {{-1, 0}, {-7, 0}, {0, 1}, {2, 3}};
  for (Case const &c : cases)
  {
    m_Sequence->Reset();
    m_Sequence->AddTaskToEnd(Task(step, 0.0f, c.Projector));
    EXPECT_EQ(m_Sequence->GetSuggestedProjectorNumForErrorMessage(), c.Suggested) << c.Projector;
  }
}

TEST_F(TaskSequenceTest, DefaultCallbackLogsNoProblemsAndTheFailure)
{
  testing::LogCapture log;
  ScriptedStep ok{{0}};
  ScriptedStep bad{{KVX_FILE_NOT_FOUND}};
  m_Sequence->Planned = {Task(ok, 1.0f), Task(bad, 0.0f)};
  m_Sequence->Update();
  EXPECT_EQ(log.CountContaining("Message:.\\kvxTaskSequence, "), 1);
  EXPECT_TRUE(log.Contains(": No Problems"));
  m_Clock->Advance(1001);
  m_Sequence->Update();
  EXPECT_GE(log.CountContaining("ERROR:.\\kvxTaskSequence, "), 1);
}

TEST_F(TaskSequenceTest, NullCallbackAndNullCommand)
{
  m_Sequence->SetErrorFunctionDataAndCommand(nullptr, nullptr);
  m_Sequence->Planned = {CalibrationTask{}};
  EXPECT_EQ(m_Sequence->Update(), KVX_INVALID_PARAMETERS);
  EXPECT_EQ(m_Sequence->GetCurrentTaskNum(), 0);
}

TEST_F(TaskSequenceTest, PrintsItsState)
{
  std::ostringstream os;
  m_Sequence->PrintSelf(os, Indent());
  EXPECT_NE(os.str().find("Timer:  Not Null"), std::string::npos);
  EXPECT_NE(os.str().find("Tasks: 0"), std::string::npos);
  EXPECT_EQ(TaskSequence::MaintainControlReturnValue(), 19);
}
} // namespace
} // namespace kvx
