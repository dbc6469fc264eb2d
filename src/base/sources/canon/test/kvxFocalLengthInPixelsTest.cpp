#include "kvxFocalLengthInPixels.h"

#include "kvxTestSupport.h"

#include <gtest/gtest.h>

TEST(FocalLengthInPixels, ModelTableInItsOrder)
{
  struct Case
  {
    wchar_t const *model;
    int mm;
    float pixels;
  } const cases[] = {
      {L"Canon EOS 400D DIGITAL", 18, 3499.2f},
      {L"Canon EOS DIGITAL REBEL XTi", 10, 1944.0f}, // "XTi" before "XT"
      {L"Canon EOS DIGITAL REBEL XT", 10, 2023.0f},
      {L"Canon EOS 350D DIGITAL", 20, 4046.0f},
      {L"Canon EOS DIGITAL REBEL XSi", 18, 3731.4f},
      {L"Canon EOS 450D", 18, 3731.4f},
      {L"Canon EOS-1Ds Mark III", 14, 2245.48f},
      {L"Canon EOS 5D Mark III", 28, 4490.96f},
  };
  for (Case const &c : cases)
  {
    EXPECT_FLOAT_EQ(kvx::FocalLengthInPixels(c.model, c.mm), c.pixels);
  }
}

TEST(FocalLengthInPixels, UnknownModelsAndTheSetting)
{
  kvx::testing::LogCapture log;
  EXPECT_EQ(kvx::FocalLengthInPixels(L"Canon PowerShot G9", 18), -1.0f);
  EXPECT_EQ(log.CountContaining("Canon PowerShot G9"), 1);
  EXPECT_EQ(kvx::FocalLengthInPixels(nullptr, 18), -1.0f);
  kvx::testing::ScopedSettings settings("FocalLengthInPixels = 3000\n");
  EXPECT_EQ(kvx::FocalLengthInPixels(L"anything", 99), 3000.0f);
  EXPECT_EQ(kvx::FocalLengthInPixels(nullptr, 0), 3000.0f);
}

TEST(FocalLengthInPixels, AnUnknownFocalLengthStaysUnknown)
{
  kvx::testing::LogCapture log;
  EXPECT_EQ(kvx::FocalLengthInPixels(L"Canon EOS 400D DIGITAL", -1), -1.0f);
  EXPECT_EQ(log.CountContaining("WARNING"), 1);
  EXPECT_EQ(log.CountContaining("the focal length in pixels stays unknown"), 1);
  EXPECT_EQ(kvx::FocalLengthInPixels(L"Canon EOS 450D", 0), 0.0f); // no lens data: not known either
  // The configured value does not depend on the lens.
  kvx::testing::ScopedSettings settings("FocalLengthInPixels = 3000\n");
  EXPECT_EQ(kvx::FocalLengthInPixels(L"Canon EOS 400D DIGITAL", -1), 3000.0f);
}
