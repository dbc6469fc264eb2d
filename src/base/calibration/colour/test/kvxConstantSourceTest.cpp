#include "kvxConstantSource.h"

#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

#include <sstream>

using Source = kvx::ConstantSource<kvx::Data2D<unsigned char, 3>>;

TEST(ConstantSource, FillsEveryPixelOfTheSetSizeWithTheForeground)
{
  auto s = kvx::MakeNew<Source>();
  unsigned char const colour[3] = {0, 255, 7};
  s->SetForeground(colour);
  ASSERT_EQ(s->SetOutputImageSize(5, 3), 0);
  ASSERT_EQ(s->Update(), 0);
  unsigned char const *p = s->GetOutput()->GetDataPointer();
  for (int i = 0; i < 15; ++i)
  {
    EXPECT_EQ(p[3 * i], 0);
    EXPECT_EQ(p[3 * i + 1], 255);
    EXPECT_EQ(p[3 * i + 2], 7);
  }
  std::ostringstream os;
  s->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find("Foreground: 0 255 7"), std::string::npos);
  EXPECT_STREQ(s->GetClassName(), "ConstantSource");
}

TEST(ConstantSource, AnEmptySizeGivesAnEmptyPicture)
{
  auto s = kvx::MakeNew<Source>();
  EXPECT_EQ(s->Update(), 0);
  EXPECT_EQ(s->GetOutput()->GetWidth() * s->GetOutput()->GetHeight(), 0);
}
