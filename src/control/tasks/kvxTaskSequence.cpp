#include "kvxTaskSequence.h"

#include "kvxCalibrationTimer.h"
#include "kvxErrorHelper.h"

#include <algorithm>
#include <cmath>

namespace kvx
{
TaskSequence::TaskSequence() : m_Tasks(10)
{
  m_Timer = CalibrationTimer::New();
  m_ErrorFunction = &TaskSequence::DisplayErrorMessage;
  m_ErrorFunctionData = this;
}

TaskSequence::~TaskSequence()
{
  ReleaseCountedObject(m_Timer);
}

void TaskSequence::Reset()
{
  m_Done = false;
  m_CurrentTaskNum = 0;
  m_Tasks.Clear();
  m_ErrorStatus = 0;
}

int TaskSequence::MaintainControlReturnValue()
{
  return KVX_TASK_SEQUENCE_MAINTAIN_CONTROL;
}

bool TaskSequence::DidWeSucceedOrMaintainControl(int const &code)
{
  return code == KVX_SUCCESS || code == KVX_TASK_SEQUENCE_MAINTAIN_CONTROL;
}

void TaskSequence::AddTaskToEnd(CalibrationTask const &task)
{
  if (m_Tasks.TryPush(task) != KVX_SUCCESS)
  {
    kvxErrorMacro(<< "Unable to add task " << m_Tasks.GetNumElements() << " to the sequence");
  }
}

int TaskSequence::ComputeTotalTicks() const
{
  int total = 0;
  for (int i = 0; i < m_Tasks.GetNumElements(); ++i)
  {
    total += static_cast<int>(m_Tasks[i].uiProgressTicks);
  }
  return total;
}

int TaskSequence::IsStarted() const
{
  return m_Tasks.GetNumElements() != 0 && m_CurrentTaskNum != 0 ? 1 : 0;
}

void TaskSequence::SetErrorFunctionDataAndCommand(void *data, void (*fn)(void *, int const &))
{
  m_ErrorFunctionData = data;
  m_ErrorFunction = fn;
}

void TaskSequence::CallErrorFunction()
{
  if (!DidWeSucceedOrMaintainControl(m_ErrorStatus))
  {
    CleanUpTaskSequenceFromError();
  }
  if (m_ErrorFunction)
  {
    m_ErrorFunction(m_ErrorFunctionData, m_ErrorStatus);
  }
}

int TaskSequence::ReadyToStartNextTask()
{
  if (!m_Timer || !m_Timer->Done())
  {
    return 0;
  }
  if (m_CurrentTaskNum >= m_Tasks.GetNumElements())
  {
    m_Done = true;
    return 0;
  }
  return 1;
}

int64_t TaskSequence::GetMillisecondsToNextTask()
{
  if (m_Done || m_Tasks.IsEmpty() || !m_Timer || m_Timer->Done())
  {
    return 0;
  }
  // The timer fires only once the duration is exceeded, so never less than
  // one tick of the clock.
  double const ms = std::ceil(static_cast<double>(m_Timer->GetSecondsLeft()) * 1000.0);
  return std::max<int64_t>(1, static_cast<int64_t>(ms));
}

int TaskSequence::GetSuggestedProjectorNumForErrorMessage() const
{
  int const count = m_Tasks.GetNumElements();
  if (count == 0)
  {
    return 1;
  }
  // Once the last task has run, the last task is the one to name.
  int const task = std::min(m_CurrentTaskNum, count - 1);
  return std::max(m_Tasks[task].ProjectorNum, -1) + 1;
}

void TaskSequence::DisplayErrorMessage(void *, int const &code)
{
  if (code == KVX_SUCCESS)
  {
    kvxMessageMacro(<< "No Problems");
    return;
  }
  kvxErrorMacro(<< ErrorHelper::GetErrorMessage(code));
}

int TaskSequence::Update()
{
  if (m_Tasks.IsEmpty())
  {
    m_ErrorStatus = AreWeReadyToBegin();
    if (m_ErrorStatus != KVX_SUCCESS)
    {
      CallErrorFunction();
      return m_ErrorStatus;
    }
    SetupTasks();
  }
  while (ReadyToStartNextTask())
  {
    CalibrationTask const task = m_Tasks[m_CurrentTaskNum];
    m_ErrorStatus = task.Command ? task.Command(task.Data) : KVX_INVALID_PARAMETERS;
    if (!DidWeSucceedOrMaintainControl(m_ErrorStatus))
    {
      CallErrorFunction();
      break;
    }
    m_Timer->SetDuration(task.TimerDuration);
    m_Timer->Reset();
    m_Timer->Start();
    bool const waits = task.TimerDuration > 0.0f;
    if (m_ErrorStatus == KVX_SUCCESS)
    {
      CallErrorFunction();
      ++m_CurrentTaskNum;
    }
    else
    {
      m_ErrorStatus = KVX_SUCCESS;
      CallErrorFunction();
    }
    if (waits)
    {
      break;
    }
  }
  return m_ErrorStatus;
}

void TaskSequence::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "CalibrationTask: " << m_CurrentTaskNum << "\n";
  os << indent << "Done: " << m_Done << "\n";
  os << indent << "ErrorStatus: " << m_ErrorStatus << "\n";
  PrintObjectField(os, indent, "Timer: ", m_Timer);
  os << indent << "Tasks: " << m_Tasks.GetNumElements() << "\n";
}
} // namespace kvx
