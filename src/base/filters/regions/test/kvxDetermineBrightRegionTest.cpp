#include "kvxDetermineBrightRegion.h"
#include "kvxErrorHelper.h"
#include "kvxSmartPointer.h"
#include "kvxSyntheticPictures.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using kvx::testing::Picture;
using kvx::testing::Point;
using Filter = kvx::DetermineBrightRegion<kvx::Data2D<unsigned char, 3>>;

// Three lit pieces on a dark, noisy scene: two strips of a bezel
// (60 x 20 and 20 x 100 pixels) and a speck of 8 x 8.
kvx::SmartPointer<Picture> Pieces()
{
  auto p = kvx::testing::MakePicture(320, 240, 15, 6);
  int const colour[3] = {210, 210, 210};
  kvx::testing::FillConvex(p.Get(), {{40, 20}, {100, 20}, {100, 40}, {40, 40}}, colour, 4);
  kvx::testing::FillConvex(p.Get(), {{250, 100}, {270, 100}, {270, 200}, {250, 200}}, colour, 4);
  kvx::testing::FillConvex(p.Get(), {{150, 150}, {158, 150}, {158, 158}, {150, 158}}, colour, 4);
  return p;
}

kvx::SmartPointer<Filter> EveryRegion(Picture *picture, int minimum)
{
  auto f = kvx::SmartPointer<Filter>::Take(Filter::New());
  f->SetInput(picture);
  EXPECT_EQ(f->SetOutputImageSizeToInputImageSize(), 0);
  f->SetColorChannelShown(-1);
  f->SetRelativeSize(0.05f);
  f->SetDoLowThresholdByColor(0);
  f->SetRegionSetting(-1);
  f->SetMinimumBrightRegionSize(minimum);
  return f;
}

unsigned char At(Filter const *f, int x, int y)
{
  return f->GetOutput()->GetDataPointer()[size_t(y) * 320 + size_t(x)];
}
} // namespace

TEST(DetermineBrightRegion, EveryRegionOfTheMinimumSizeIsKept)
{
  kvx::testing::LogCapture log;
  auto picture = Pieces();
  auto f = EveryRegion(picture.Get(), 200);
  ASSERT_EQ(f->Update(), 0) << log.Text();
  EXPECT_EQ(At(f.Get(), 70, 30), 200);
  EXPECT_EQ(At(f.Get(), 260, 150), 200);
  // The speck is below the minimum, the dark scene no region.
  EXPECT_EQ(At(f.Get(), 154, 154), 0);
  EXPECT_EQ(At(f.Get(), 10, 220), 0);
  EXPECT_GT(f->GetAverageIntensity(), 3u * 150u);
  EXPECT_EQ(f->GetNotFound(), 0);

  // A smaller minimum still leaves out the speck: it holds less than 5 %
  // of the largest strip. Without the relative bound it is kept.
  auto small = EveryRegion(picture.Get(), 20);
  ASSERT_EQ(small->Update(), 0);
  EXPECT_EQ(At(small.Get(), 154, 154), 0);
  auto all = EveryRegion(picture.Get(), 20);
  all->SetRelativeSize(0.0f);
  ASSERT_EQ(all->Update(), 0);
  EXPECT_EQ(At(all.Get(), 154, 154), 200);
  EXPECT_EQ(At(all.Get(), 70, 30), 200);
}

TEST(DetermineBrightRegion, TheOneRegionModeStillKeepsOnlyTheLargest)
{
  kvx::testing::LogCapture log;
  auto picture = Pieces();
  auto f = EveryRegion(picture.Get(), 200);
  f->SetRegionSetting(0);
  f->SetInitialHighThreshold(0.5f);
  ASSERT_EQ(f->Update(), 0) << log.Text();
  EXPECT_EQ(At(f.Get(), 260, 150), 200);
  EXPECT_EQ(At(f.Get(), 70, 30), 0);
}

TEST(DetermineBrightRegion, NoRegionBigEnoughIsCode12)
{
  kvx::testing::LogCapture log;
  auto picture = Pieces();
  auto f = EveryRegion(picture.Get(), 100000);
  EXPECT_EQ(f->Update(), kvx::KVX_COULD_NOT_FIND_BRIGHT_REGION);
  EXPECT_EQ(f->GetNotFound(), 1);
  EXPECT_TRUE(log.Contains("kvxDetermineBrightRegion, 371: Did not find any bright regions!"))
      << log.Text();
}
