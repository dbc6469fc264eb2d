#include "kvxCalibrationTimer.h"

#include "kvxFakeClock.h"
#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kvx
{
namespace
{
TEST(CalibrationTimer, NewTimerIsDoneOnceTheClockIsPastZero)
{
  auto clock = std::make_shared<FakeClock>(FakeClock::Manual, 1000);
  Clock::Scope scope(clock);
  auto timer = SmartPointer<CalibrationTimer>::Take(CalibrationTimer::New());
  EXPECT_FALSE(timer->Running());
  EXPECT_TRUE(timer->Done());
}

TEST(CalibrationTimer, WaitsItsDurationAndStaysDoneUntilReset)
{
  auto clock = std::make_shared<FakeClock>(FakeClock::Manual, 5000);
  Clock::Scope scope(clock);
  auto timer = SmartPointer<CalibrationTimer>::Take(CalibrationTimer::New());
  timer->SetDuration(2.0f);
  timer->Reset();
  timer->Start();
  EXPECT_TRUE(timer->Running());
  EXPECT_FALSE(timer->Done());
  clock->Advance(1000);
  EXPECT_FALSE(timer->Done());
  clock->Advance(1000); // exactly 2 s: not yet exceeded
  EXPECT_FALSE(timer->Done());
  clock->Advance(1);
  EXPECT_TRUE(timer->Done());
  EXPECT_TRUE(timer->Done());
  // A longer duration does not undo the latch; Reset does.
  timer->SetDuration(100.0f);
  EXPECT_TRUE(timer->Done());
  EXPECT_FLOAT_EQ(timer->GetDuration(), 100.0f);
  timer->Reset();
  timer->Start();
  EXPECT_FALSE(timer->Done());
}

TEST(CalibrationTimer, ReadingsADayFromTheOriginMoveInCoarseSteps)
{
  // Single-precision seconds near 86400 s step by 2^-7 s (7.8125 ms).
  auto clock = std::make_shared<FakeClock>(FakeClock::Manual, 86400000);
  Clock::Scope scope(clock);
  auto timer = SmartPointer<CalibrationTimer>::Take(CalibrationTimer::New());
  timer->SetDuration(0.0f);
  timer->Reset();
  timer->Start();
  EXPECT_FALSE(timer->Done());
  clock->Advance(1);
  EXPECT_FALSE(timer->Done());
  clock->Advance(7);
  EXPECT_TRUE(timer->Done());
}

TEST(CalibrationTimer, PrintsElapsedTimeOnlyWhileRunning)
{
  auto clock = std::make_shared<FakeClock>(FakeClock::Manual, 1000);
  Clock::Scope scope(clock);
  auto timer = SmartPointer<CalibrationTimer>::Take(CalibrationTimer::New());
  EXPECT_STREQ(timer->GetClassName(), "CalibrationTimer");
  std::ostringstream idle;
  timer->PrintSelf(idle, Indent());
  EXPECT_NE(idle.str().find("Duration:  0"), std::string::npos);
  EXPECT_EQ(idle.str().find("Calculated Elapsed Time: "), std::string::npos);
  timer->Start();
  clock->Advance(500);
  std::ostringstream running;
  timer->PrintSelf(running, Indent());
  EXPECT_NE(running.str().find("Calculated Elapsed Time: 0.5"), std::string::npos);
}
} // namespace
} // namespace kvx
