// kvx::CalibrationTimer measures the wait between two calibration tasks. The
// task sequence arms it after every task and polls Done() on each Update;
// nothing blocks. Times are single-precision seconds of kvx::Clock, so far
// from the clock's origin they move in coarse steps (2^-7 s near a day).
//
//   timer->SetDuration(2.0f);
//   timer->Reset();
//   timer->Start();
//   if (timer->Done()) ...   // latched until the next Reset
#ifndef kvxCalibrationTimer_h
#define kvxCalibrationTimer_h

#include "kvxObject.h"

namespace kvx
{
class CalibrationTimer : public Object
{
public:
  kvxTypeMacro(CalibrationTimer, Object);
  static CalibrationTimer *New();
  void PrintSelf(std::ostream &os, Indent indent) const override;

  void SetDuration(float const &seconds) { m_Duration = seconds; }
  float GetDuration() const { return m_Duration; }
  // Start time 0, not done, not running.
  void Reset();
  // Counts from the clock's time now.
  void Start();
  // True once the duration is exceeded (then until Reset). A timer that was
  // never started counts from time 0.
  bool Done();
  // The seconds until Done() turns true; 0 once it has.
  float GetSecondsLeft() const;
  bool Running() const { return m_Running; }

  // The clock's absolute time in seconds, in single precision.
  static float GetAbsoluteTime();

protected:
  CalibrationTimer() = default;
  ~CalibrationTimer() override = default;

  float m_StartTime = 0.0f;
  float m_Duration = 0.0f;
  bool m_Done = false;
  bool m_Running = false;

private:
  kvxNoCopyMacro(CalibrationTimer);
};
} // namespace kvx

#endif
