#include "kvxFindColorInformation.h"
#include "kvxSmartPointer.h"
#include "kvxStripedImageSource.h"
#include "kvxThinStripedImage.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
using Rgb = kvx::Data2D<unsigned char, 3>;
using Gray16 = kvx::Data2D<unsigned short, 1>;
} // namespace

TEST(StripedImageSource, EightBitStripesHaveEqualWidthsAndCappedLevels)
{
  auto s = kvx::MakeNew<kvx::StripedImageSource<Rgb>>();
  ASSERT_EQ(s->SetOutputImageSize(100, 4), 0);
  s->SetNumberOfStripes(3);
  s->SetChannel(-1);
  ASSERT_EQ(s->Update(), 0);
  struct Column
  {
    int x;
    int level;
  };
  for (Column const &c : {Column{0, 0}, Column{32, 0}, Column{33, 128}, Column{65, 128},
                          Column{66, 255}, Column{99, 255}})
  {
    for (int k = 0; k < 3; ++k)
    {
      EXPECT_EQ(s->GetOutput()->GetPixel(c.x, 3)[k], c.level) << c.x;
    }
  }
  // One channel: the others stay black; 32 stripes step by 8.
  s->SetNumberOfStripes(32);
  s->SetChannel(1);
  ASSERT_EQ(s->Update(), 0);
  EXPECT_EQ(s->GetOutput()->GetPixel(99, 0)[1], 248);
  EXPECT_EQ(s->GetOutput()->GetPixel(99, 0)[0], 0);
  EXPECT_EQ(s->GetOutput()->GetPixel(3, 0)[1], 8);
  std::ostringstream os;
  s->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find("Number of stripes: 32"), std::string::npos);
  s->SetNumberOfStripes(1);
  EXPECT_EQ(s->Update(), 149);
}

TEST(ThinStripedImage, SixteenBitStripesBecomeLabelsWithGaps)
{
  auto s = kvx::MakeNew<kvx::StripedImageSource<Gray16>>();
  ASSERT_EQ(s->SetOutputImageSize(10, 2), 0);
  s->SetNumberOfStripes(2);
  s->SetChannel(0);
  ASSERT_EQ(s->Update(), 0);
  EXPECT_EQ(*s->GetOutput()->GetPixel(0, 0), 0);
  EXPECT_EQ(*s->GetOutput()->GetPixel(9, 1), 65535);
  auto t = kvx::MakeNew<kvx::ThinStripedImage<Gray16, Gray16>>();
  t->SetInput(s->GetOutput());
  t->SetNumberOfStripes(2);
  t->SetLabelFactor(20);
  ASSERT_EQ(t->Update(), 0);
  Gray16 const *labels = t->GetOutput();
  ASSERT_EQ(labels->GetWidth(), 10);
  for (int x = 0; x < 10; ++x)
  {
    int const expected = x < 4 ? 20 : x == 4 ? 0 : 40;
    EXPECT_EQ(*labels->GetPixel(x, 1), expected) << x;
  }
  // 32 stripes: every stripe keeps its own label, the last 640.
  s->SetOutputImageSize(64, 1);
  s->SetNumberOfStripes(32);
  s->Update();
  t->SetNumberOfStripes(32);
  ASSERT_EQ(t->Update(), 0);
  EXPECT_EQ(*t->GetOutput()->GetPixel(2, 0), 40);
  EXPECT_EQ(*t->GetOutput()->GetPixel(3, 0), 0);
  EXPECT_EQ(*t->GetOutput()->GetPixel(63, 0), 640);
}

TEST(FindColorInformation, PrimariesAndGreysGiveTheirChromaticities)
{
  struct Case
  {
    unsigned char in[3];
    int out[3];
  };
  // Samples are blue, green, red.
  for (Case const &c : {Case{{0, 0, 255}, {187, 67, 0}}, Case{{255, 0, 0}, {42, 2, 210}},
                        Case{{0, 0, 0}, {0, 0, 0}}})
  {
    auto picture = kvx::MakeNew<Rgb>();
    picture->SetWidth(1);
    picture->SetHeight(1);
    picture->Allocate();
    std::copy_n(c.in, 3, picture->GetDataPointer());
    auto f = kvx::MakeNew<kvx::FindColorInformation<Rgb, Rgb>>();
    f->SetInput(picture.Get());
    ASSERT_EQ(f->SetOutputImageSizeToInputImageSize(), 0);
    ASSERT_EQ(f->Update(), 0);
    for (int k = 0; k < 3; ++k)
    {
      EXPECT_EQ(f->GetOutput()->GetDataPointer()[k], c.out[k]) << k;
    }
  }
  for (int level : {1, 120, 255})
  {
    auto grey = kvx::MakeNew<Rgb>();
    grey->SetWidth(1);
    grey->SetHeight(1);
    grey->Allocate();
    std::fill_n(grey->GetDataPointer(), 3, (unsigned char)level);
    auto f = kvx::MakeNew<kvx::FindColorInformation<Rgb, Rgb>>();
    f->SetInput(grey.Get());
    f->SetOutputImageSizeToInputImageSize();
    ASSERT_EQ(f->Update(), 0);
    unsigned char const *p = f->GetOutput()->GetDataPointer();
    EXPECT_EQ(p[0], 85) << level;
    EXPECT_EQ(p[1], 85) << level;
    EXPECT_EQ(p[2], 85) << level;
  }
}
