#include "kvxErrorHelper.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

using kvx::ErrorHelper;

TEST(ErrorHelper, CustomMessageFlag)
{
  kvx::testing::LogCapture log;
  int const code = ErrorHelper::ErrorWithCustomMessage(23, "the disk is full");
  EXPECT_EQ(code, 32791);
  EXPECT_STREQ(ErrorHelper::GetErrorMessage(code), "the disk is full");
  EXPECT_EQ(log.CountContaining("the disk is full"), 1);
  EXPECT_EQ(ErrorHelper::GetErrorWithoutCustomMessageFlag(code), 23);
  EXPECT_EQ(ErrorHelper::AreErrorsTheSame(32791, 23), 1);
  EXPECT_EQ(ErrorHelper::AreErrorsTheSame(22, 23), 0);
  EXPECT_NE(ErrorHelper::DoesErrorHaveCustomMessage(code), 0);
  // A null text keeps the earlier one.
  EXPECT_EQ(ErrorHelper::ErrorWithCustomMessage(23, nullptr), 32791);
  EXPECT_STREQ(ErrorHelper::GetErrorMessage(32791), "the disk is full");
}

TEST(ErrorHelper, LongCustomTextIsCut)
{
  std::string const longText(700, 'x');
  ErrorHelper::ErrorWithCustomMessage(1, longText.c_str());
  EXPECT_EQ(std::string(ErrorHelper::GetErrorMessage(1 | 0x8000)).size(), 511u);
}

TEST(ErrorHelper, LookupLogsOnlyCodesWithText)
{
  kvx::testing::LogCapture log;
  EXPECT_STREQ(ErrorHelper::GetErrorMessage(0), "All is Good");
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].rfind("ERROR:", 0), 0u);
  log.Clear();
  for (int code : {19, 82, 150, 201, 57, 64, 77, 91, 206, -1, 19 | 0x8000})
  {
    EXPECT_STREQ(ErrorHelper::GetErrorMessage(code), "Unknown Error Message") << code;
  }
  EXPECT_TRUE(log.Lines().empty());
}

TEST(ErrorHelper, Succeeded)
{
  EXPECT_TRUE(ErrorHelper::Succeeded(0));
  EXPECT_FALSE(ErrorHelper::Succeeded(0x8000));
  EXPECT_FALSE(ErrorHelper::Succeeded(1));
}
