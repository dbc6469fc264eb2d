#include "kvxCalibrationTimer.h"

#include "kvxClock.h"

#include <new>

namespace kvx
{
CalibrationTimer *CalibrationTimer::New()
{
  CalibrationTimer *timer = new (std::nothrow) CalibrationTimer;
  if (timer)
  {
    timer->Reset();
  }
  return timer;
}

float CalibrationTimer::GetAbsoluteTime()
{
  // Divided in double, kept in single precision as the timings always were.
  return static_cast<float>(static_cast<double>(Clock::Now()) / 1000.0);
}

void CalibrationTimer::Reset()
{
  m_StartTime = 0.0f;
  m_Done = false;
  m_Running = false;
}

void CalibrationTimer::Start()
{
  m_StartTime = GetAbsoluteTime();
  m_Running = true;
}

bool CalibrationTimer::Done()
{
  if (m_Done)
  {
    return true;
  }
  float const now = GetAbsoluteTime();
  if (m_Duration < now - m_StartTime)
  {
    m_Done = true;
  }
  return m_Done;
}

float CalibrationTimer::GetSecondsLeft() const
{
  if (m_Done)
  {
    return 0.0f;
  }
  float const left = m_Duration - (GetAbsoluteTime() - m_StartTime);
  return left > 0.0f ? left : 0.0f;
}

void CalibrationTimer::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "StartTime: " << m_StartTime << "\n";
  os << indent << "Duration:  " << m_Duration << "\n";
  os << indent << "Done: " << m_Done << "\n";
  os << indent << "Started: " << m_Running << "\n";
  if (m_Running)
  {
    os << indent << "Calculated Elapsed Time: " << GetAbsoluteTime() - m_StartTime << "\n";
  }
}
} // namespace kvx
