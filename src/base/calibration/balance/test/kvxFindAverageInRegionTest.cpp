#include "kvxFindAverageInRegion.h"

#include "kvxData2D.h"
#include "kvxMultiplyColorImageByFloatImage.h"
#include "kvxNormalizeImage.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

namespace kvx
{
namespace
{
using Mask = Data2D<unsigned char, 1>;
using Picture16 = Data2D<unsigned short, 3>;

template <class T> SmartPointer<T> Picture(int w, int h)
{
  auto p = MakeNew<T>();
  p->SetWidth(w);
  p->SetHeight(h);
  p->Allocate();
  p->Zero();
  return p;
}

TEST(FindAverageInRegion, AveragesPerLabelAndIgnoresLabelsBeyondTheCount)
{
  auto mask = Picture<Mask>(4, 1);
  auto picture = Picture<Picture16>(4, 1);
  unsigned char const labels[4] = {1, 1, 3, 9};
  unsigned short const values[4] = {10, 20, 300, 999};
  for (int x = 0; x < 4; ++x)
  {
    *mask->GetPixel(x, 0) = labels[x];
    std::fill_n(picture->GetPixel(x, 0), 3, values[x]);
  }
  auto f = MakeNew<FindAverageInRegion<Mask, Picture16>>();
  f->SetInput(mask.Get());
  f->SetOutput(picture.Get());
  f->SetNumberOfLabels(3);
  f->SetLabelDivisor(1);
  testing::LogCapture log;
  ASSERT_EQ(f->Update(), 0);
  EXPECT_FLOAT_EQ(f->GetRegionAverages()->GetTuple(0)[0], 15.0f);
  EXPECT_EQ(f->GetRegionAverages()->GetTuple(1)[1], 0.0f);
  EXPECT_EQ((*f->GetCounts())[1], 0);
  EXPECT_FLOAT_EQ(f->GetRegionAverages()->GetTuple(2)[2], 300.0f);
  EXPECT_FLOAT_EQ(f->GetMaxima()->GetTuple(0)[0], 300.0f);
  EXPECT_TRUE(log.Contains("1 mask pixels carry a label above 3"));
}

TEST(NormalizeImage, SixteenBitWhiteReadsAThirdOfHalfTheRangeAfterwards)
{
  auto picture = Picture<Picture16>(6, 4);
  picture->Fill(1000);
  auto mask = Picture<Mask>(6, 4);
  mask->Fill(1);
  auto factors = Picture<Data2D<float, 1>>(6, 4);
  auto filter = MakeNew<NormalizeImage<Picture16, Data2D<float, 1>>>();
  filter->SetInput(picture.Get());
  filter->SetOutput(factors.Get());
  filter->SetClearOutput(0);
  filter->SetTargetMode(2);
  ASSERT_EQ(filter->UpdateWithMask(*mask), 0);
  EXPECT_FLOAT_EQ(*factors->GetPixel(3, 2), 32767.0f / 3000.0f);
  auto later = Picture<Picture16>(6, 4);
  later->Fill(1000);
  MultiplyColorImageByFloatImage(later.Get(), factors.Get());
  EXPECT_EQ(later->GetPixel(3, 2)[1], 10922);
}

TEST(NormalizeImage, LoneBrightSampleIsSpreadOverItsNeighbours)
{
  auto picture = Picture<Picture16>(5, 1);
  std::fill_n(picture->GetPixel(2, 0), 3, 1001);
  auto mask = Picture<Mask>(5, 1);
  mask->Fill(1);
  auto factors = Picture<Data2D<float, 1>>(5, 1);
  auto filter = MakeNew<NormalizeImage<Picture16, Data2D<float, 1>>>();
  filter->SetInput(picture.Get());
  filter->SetOutput(factors.Get());
  filter->SetTargetMode(2);
  ASSERT_EQ(filter->UpdateWithMask(*mask), 0);
  // A one-row box is not smoothed down the columns.
  EXPECT_EQ(picture->GetPixel(2, 0)[0], 501); // floor(2 v / 4 + 0.5)
  EXPECT_EQ(picture->GetPixel(1, 0)[0], 250); // floor(v / 4 + 0.5)
  EXPECT_EQ(picture->GetPixel(3, 0)[0], 250);
  EXPECT_EQ(picture->GetPixel(0, 0)[0], 0);
}
} // namespace
} // namespace kvx
