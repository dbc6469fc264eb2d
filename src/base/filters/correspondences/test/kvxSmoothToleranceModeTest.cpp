#include "kvxReportNumericalError.h"
#include "kvxSmoothCorrespondencesSecondDeriv.h"

#include <gtest/gtest.h>

TEST(SmoothCorrespondencesSecondDeriv, OnlyToleranceModesOneToFourAreLegal)
{
  for (int mode : {1, 2, 3, 4})
  {
    kvx::NumericalErrorWatch watch;
    EXPECT_TRUE(kvx::SmoothCorrespondencesSecondDeriv::CheckToleranceMode(mode)) << mode;
    EXPECT_FALSE(watch.Failed()) << mode;
  }
  for (int mode : {0, 5, -1})
  {
    kvx::NumericalErrorWatch watch;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(kvx::SmoothCorrespondencesSecondDeriv::CheckToleranceMode(mode)) << mode;
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(watch.Failed()) << mode;
    EXPECT_EQ(kvx::GetLastNumericalError(), "illegal itol in linbcg");
  }
}
