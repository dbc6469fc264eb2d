#include "kvxDetermineCandidateSpots.h"

#include "kvxDetermineBrightRegion.h"
#include "kvxErrorHelper.h"
#include "kvxIgnoreEdgeSpots.h"
#include "kvxSpotPatternPictures.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using kvx::testing::SpotScene;
using Candidates = kvx::DetermineCandidateSpots<kvx::Data2D<unsigned char, 3>>;

namespace
{
kvx::SmartPointer<Candidates> MakeFilter(kvx::testing::Picture *p,
                                         kvx::RunLengthEncodedImage<unsigned char> *bright,
                                         int channel = -1)
{
  auto f = kvx::SmartPointer<Candidates>::Take(new Candidates);
  f->SetInput(p);
  f->SetBrightImage(bright);
  f->SetColorChannelUsed(channel);
  return f;
}

int Code(int err)
{
  return kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(err);
}
} // namespace

TEST(DetermineCandidateSpots, FindsEverySpotOfAGridWithItsCentre)
{
  SpotScene scene;
  auto picture = scene.Draw();
  auto bright = scene.Bright();
  auto f = MakeFilter(picture.Get(), bright.Get());
  ASSERT_EQ(f->Update(), 0);
  kvx::Stack<kvx::ConnectedRegion> const *r = f->GetRegions();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->GetNumElements(), 16);
  for (int k = 0; k < 16; ++k)
  {
    kvx::ConnectedRegion const &c = (*r)[k];
    int const i = int(std::lround((c.Center[0] - scene.CentreX(0)) / scene.Pitch));
    int const j = int(std::lround((c.Center[1] - scene.CentreY(0)) / scene.Pitch));
    EXPECT_NEAR(c.Center[0], scene.CentreX(i), 0.3);
    EXPECT_NEAR(c.Center[1], scene.CentreY(j), 0.3);
    EXPECT_NEAR(double(c.NumPixels), 81.0, 8.0);
  }
  // Outside the bright region nothing is labelled.
  EXPECT_EQ(f->GetOutput()->GetDataPointer()[0], Candidates::ExcludedLabel);
}

TEST(DetermineCandidateSpots, DarkChannelsFailWithTheirCode)
{
  // Level 153 = trunc(0.6 * 255): one channel just below it darkens a white
  // pattern; a one-channel pattern needs only one channel there.
  struct Case
  {
    int spot[3];
    int channel;
    int code;
  } const cases[] = {
      {{210, 152, 210}, -1, kvx::KVX_COLOR_CHANNELS_TOO_DARK},
      {{153, 153, 153}, -1, 0},
      {{20, 153, 20}, 1, 0},
      {{20, 152, 20}, 1, kvx::KVX_COLOR_CHANNELS_TOO_DARK},
  };
  for (Case const &c : cases)
  {
    SpotScene scene;
    scene.Black = 12;
    std::copy(c.spot, c.spot + 3, scene.Spot);
    auto picture = scene.Draw();
    // No noise on the spots: the maxima are exactly the colours.
    for (int j = 0; j < scene.Numy; ++j)
    {
      for (int i = 0; i < scene.Numx; ++i)
      {
        for (int y = 0; y <= scene.SpotSize; ++y)
        {
          for (int x = 0; x <= scene.SpotSize; ++x)
          {
            unsigned char *px = picture->GetPixel(scene.FirstX + i * scene.Pitch + x,
                                                  scene.FirstY + j * scene.Pitch + y);
            for (int k = 0; k < 3; ++k)
            {
              px[k] = (unsigned char)c.spot[k];
            }
          }
        }
      }
    }
    auto bright = scene.Bright();
    auto f = MakeFilter(picture.Get(), bright.Get(), c.channel);
    int const err = f->Update();
    EXPECT_EQ(Code(err), c.code) << c.spot[0] << " " << c.spot[1] << " " << c.spot[2];
    if (c.code)
    {
      EXPECT_TRUE(kvx::ErrorHelper::DoesErrorHaveCustomMessage(err));
      EXPECT_EQ(f->GetRegions(), nullptr);
    }
  }
}

TEST(DetermineCandidateSpots, NoTwoPeaksIsRetriedOnceForTheLowThresholdOnly)
{
  // A picture of one flat level inside its bright region has no dark peak.
  SpotScene scene;
  scene.Numx = scene.Numy = 0;
  scene.Black = 200;
  auto picture = scene.Draw();
  auto bright = scene.Bright();
  kvx::testing::LogCapture log;
  auto f = MakeFilter(picture.Get(), bright.Get());
  EXPECT_EQ(Code(f->Update()), kvx::KVX_COULD_NOT_DISTIGUISH_BRIGHT_FROM_BACKGROUND);
  EXPECT_EQ(log.CountContaining("ERROR:src\\base\\filters\\kvxDetermineCandidateSpots, 77: Unable "
                                "to find histogram shapes from DetermineBrightRegion"),
            1);
  EXPECT_EQ(log.CountContaining("kvxDetermineCandidateSpots, 81: Trying again on histogram -- "
                                "just low thresh"),
            1);
  EXPECT_EQ(log.CountContaining("MaxIntensity"), 2);
}

TEST(DetermineCandidateSpots, OverrideMultiplierStrictlyBetweenZeroAndOne)
{
  SpotScene scene;
  auto picture = scene.Draw();
  auto bright = scene.Bright();
  struct Case
  {
    float override;
    bool histogram;
  } const cases[] = {{0.0f, true}, {1.0f, true}, {-1.0f, true}, {0.5f, false}, {0.3f, false}};
  for (Case const &c : cases)
  {
    kvx::testing::LogCapture log;
    auto f = MakeFilter(picture.Get(), bright.Get());
    f->SetOverrideThresholdMultiplier(c.override);
    ASSERT_EQ(f->Update(), 0) << c.override;
    EXPECT_EQ(log.Contains("MaxIntensity"), c.histogram) << c.override;
    EXPECT_EQ(f->GetRegions()->GetNumElements(), 16) << c.override;
  }
}

TEST(DetermineCandidateSpots, OneChannelOverrideThresholdsByTheBrightestChannel)
{
  SpotScene scene;
  scene.Spot[0] = 10;
  scene.Spot[1] = 230;
  scene.Spot[2] = 10;
  auto picture = scene.Draw();
  auto bright = scene.Bright();
  auto f = MakeFilter(picture.Get(), bright.Get(), 1);
  f->SetOverrideThresholdMultiplier(0.5f);
  ASSERT_EQ(f->Update(), 0);
  EXPECT_EQ(f->GetRegions()->GetNumElements(), 16);
}

TEST(DetermineCandidateSpots, TooManyRegionsFailWith200AndKeepTheirRegions)
{
  // Lit pixels two apart are never 4-connected: 256 x 256 regions.
  int const side = 512;
  auto picture = kvx::testing::MakePicture(side, side, 0, 0);
  for (int y = 0; y < side; y += 2)
  {
    for (int x = 0; x < side; x += 2)
    {
      unsigned char *px = picture->GetPixel(x, y);
      px[0] = px[1] = px[2] = 200;
    }
  }
  auto mask = kvx::MakeNew<kvx::Data2D<unsigned char, 1>>();
  mask->SetWidth(side);
  mask->SetHeight(side);
  mask->Allocate();
  std::fill(mask->GetDataPointer(), mask->GetDataPointer() + side * side, 200);
  auto bright = kvx::MakeNew<kvx::RunLengthEncodedImage<unsigned char>>();
  bright->Compress(*mask, 10);
  auto f = MakeFilter(picture.Get(), bright.Get());
  f->SetOverrideThresholdMultiplier(0.5f);
  EXPECT_EQ(Code(f->Update()), kvx::KVX_TOO_MANY_REGIONS);
  ASSERT_NE(f->GetRegions(), nullptr);
  EXPECT_EQ(f->GetRegions()->GetNumElements(), 65534);
}

TEST(DetermineCandidateSpots, BorderSpotsDropOnlyWhenAsked)
{
  // The first column of spots is cut by the bright region's left border,
  // the last row lies on the picture's bottom row.
  SpotScene scene;
  scene.X0 = 47;
  scene.Height = 137;
  scene.Y1 = 137;
  scene.FirstY = 40;
  auto picture = scene.Draw();
  auto bright = scene.Bright();
  for (int ignore : {0, 1})
  {
    auto f = MakeFilter(picture.Get(), bright.Get());
    f->SetIgnoreEdgeSpots(ignore);
    ASSERT_EQ(f->Update(), 0);
    EXPECT_EQ(f->GetRegions()->GetNumElements(), ignore ? 9 : 16) << ignore;
  }
}

// Leaving the label image unwritten changes none of the regions, with or
// without the border spots dropped (which reads the labels).
TEST(DetermineCandidateSpots, RegionsDoNotDependOnWritingTheLabelImage)
{
  SpotScene plain;
  SpotScene border;
  border.X0 = 47;
  border.Height = 137;
  border.Y1 = 137;
  border.FirstY = 40;
  for (SpotScene *scene : {&plain, &border})
  {
    auto picture = scene->Draw();
    auto bright = scene->Bright();
    for (int ignore : {0, 1})
    {
      SCOPED_TRACE(ignore);
      auto written = MakeFilter(picture.Get(), bright.Get());
      auto unwritten = MakeFilter(picture.Get(), bright.Get());
      written->SetIgnoreEdgeSpots(ignore);
      unwritten->SetIgnoreEdgeSpots(ignore);
      unwritten->SetWriteLabelImage(false);
      ASSERT_EQ(written->Update(), 0);
      ASSERT_EQ(unwritten->Update(), 0);
      kvx::Stack<kvx::ConnectedRegion> const &a = *written->GetRegions();
      kvx::Stack<kvx::ConnectedRegion> const &b = *unwritten->GetRegions();
      ASSERT_EQ(a.GetNumElements(), b.GetNumElements());
      ASSERT_GT(a.GetNumElements(), 0);
      for (int k = 0; k < a.GetNumElements(); ++k)
      {
        EXPECT_EQ(a[k].Label, b[k].Label);
        EXPECT_EQ(a[k].NumPixels, b[k].NumPixels);
        EXPECT_EQ(a[k].AverageIntensity, b[k].AverageIntensity);
        EXPECT_EQ(a[k].Center[0], b[k].Center[0]);
        EXPECT_EQ(a[k].Center[1], b[k].Center[1]);
      }
    }
  }
}

TEST(DetermineCandidateSpots, BackCameraThresholdIgnoresTheBrightRegion)
{
  SpotScene scene;
  auto picture = scene.Draw();
  auto f = MakeFilter(picture.Get(), nullptr);
  ASSERT_EQ(f->UpdateForBackCamera(300), 0);
  EXPECT_EQ(f->GetRegions()->GetNumElements(), 16);
}

TEST(DetermineCandidateSpots, MissingOrMismatchedBrightImageIsRefused)
{
  SpotScene scene;
  auto picture = scene.Draw();
  auto f = MakeFilter(picture.Get(), nullptr);
  EXPECT_EQ(f->Update(), kvx::KVX_INVALID_PARAMETERS);
  SpotScene other;
  other.Width = 100;
  other.X1 = 90;
  auto bright = other.Bright();
  f->SetBrightImage(bright.Get());
  EXPECT_EQ(f->Update(), kvx::KVX_INVALID_PARAMETERS);
}

TEST(IgnoreEdgeSpots, DropsRegionsOnEitherBorderInInputOrder)
{
  auto labels = kvx::MakeNew<kvx::MonochromeImage<unsigned short>>();
  labels->SetWidth(8);
  labels->SetHeight(6);
  labels->Allocate();
  labels->Zero();
  auto mask = kvx::MakeNew<kvx::Data2D<unsigned char, 1>>();
  mask->SetWidth(8);
  mask->SetHeight(6);
  mask->Allocate();
  mask->Zero();
  for (int y = 1; y < 6; ++y)
  {
    for (int x = 1; x < 7; ++x)
    {
      mask->GetDataPointer()[y * 8 + x] = 1;
    }
  }
  unsigned short *l = labels->GetDataPointer();
  l[3 * 8 + 3] = 1; // inside
  l[1 * 8 + 4] = 2; // on the mask's top edge
  l[5 * 8 + 5] = 3; // on the picture's last row
  l[3 * 8 + 5] = 65535;
  kvx::Stack<kvx::ConnectedRegion> in(4);
  for (unsigned short k = 1; k <= 3; ++k)
  {
    kvx::ConnectedRegion r;
    r.Label = k;
    in.Push(r);
  }
  auto f = kvx::MakeNew<kvx::IgnoreEdgeSpots>();
  f->SetBrightImage(mask.Get());
  f->SetLabelImage(labels.Get());
  f->SetInputRegions(&in);
  ASSERT_EQ(f->Update(), 0);
  ASSERT_EQ(f->GetOutputRegions()->GetNumElements(), 1);
  EXPECT_EQ((*f->GetOutputRegions())[0].Label, 1);
}

// Every pixel is excluded exactly when it lies outside the bright region or
// its intensity is below the multiplied low threshold of the histogram,
// whatever the picture's width (pixels are tested many at a time).
TEST(DetermineCandidateSpots, ExclusionsFollowTheLowThresholdPixelByPixel)
{
  using Analysis = kvx::DetermineBrightRegion<kvx::Data2D<unsigned char, 3>>;
  for (int width : {220, 221, 237})
  {
    for (float multiplier : {1.0f, 0.8f, 1.3f})
    {
      SpotScene scene;
      scene.Width = width;
      scene.Black = 60;
      auto picture = scene.Draw(uint32_t(width));
      auto bright = scene.Bright();
      auto f = MakeFilter(picture.Get(), bright.Get());
      f->SetThresholdMultiplier(multiplier);
      ASSERT_EQ(f->Update(), 0) << width;
      Analysis::HistogramThresholds h;
      ASSERT_EQ(Analysis::FindHistogramThresholds(picture.Get(), bright.Get(), 0, 0, -1, h), 0);
      int const low = int(double(multiplier) * double(h.LowIntensityThreshold));
      auto mask = kvx::MakeNew<kvx::Data2D<unsigned char, 1>>();
      ASSERT_EQ(bright->Uncompress(*mask), 0);
      unsigned char const *p = picture->GetDataPointer();
      unsigned short const *l = f->GetOutput()->GetDataPointer();
      int wrong = 0;
      for (int i = 0; i < width * scene.Height; ++i)
      {
        int const intensity = p[3 * i] + p[3 * i + 1] + p[3 * i + 2];
        bool const excluded = !mask->GetDataPointer()[i] || intensity < low;
        wrong += excluded != (l[i] == Candidates::ExcludedLabel) ? 1 : 0;
      }
      EXPECT_EQ(wrong, 0) << width << " x " << multiplier;
    }
  }
}

// The label image of a camera-sized picture is kept for the next filter:
// what it held before never shows in the next picture's labels or regions.
TEST(DetermineCandidateSpots, AKeptLabelImageGivesTheLabelsOfAFreshOne)
{
  SpotScene scene;
  scene.Width = 1100;
  scene.Height = 1000;
  SpotScene other = scene;
  other.Missing = {{1, 1}, {2, 3}};
  other.Black = 55;
  auto run = [](SpotScene const &s, uint32_t seed, std::vector<unsigned short> &labels)
  {
    auto picture = s.Draw(seed);
    auto bright = s.Bright();
    auto f = MakeFilter(picture.Get(), bright.Get());
    EXPECT_EQ(f->Update(), 0);
    unsigned short const *l = f->GetOutput()->GetDataPointer();
    labels.assign(l, l + f->GetOutput()->GetNumElements());
    return f->GetRegions()->GetNumElements();
  };
  std::vector<unsigned short> first, between, again;
  int const regions = run(scene, 5, first);
  EXPECT_EQ(run(other, 9, between), 14);
  EXPECT_EQ(run(scene, 5, again), regions);
  EXPECT_NE(first, between);
  EXPECT_EQ(first, again);
}
