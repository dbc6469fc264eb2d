#include "kvxBrightRegionSelector.h"
#include "kvxErrorHelper.h"
#include "kvxFillInHolesInPlace.h"
#include "kvxGetRoughWidthHeight.h"
#include "kvxSmartPointer.h"
#include "kvxSyntheticPictures.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace
{
using kvx::testing::Picture;
using kvx::testing::Point;
using Selector = kvx::BrightRegionSelector;

int Code(int result)
{
  return kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(result);
}

std::string CustomText(int result)
{
  kvx::testing::LogCapture quiet;
  return kvx::ErrorHelper::GetErrorMessage(result);
}

// A dark, noisy scene with a lit, blurred quadrilateral (a projector
// showing white, seen at an angle).
kvx::SmartPointer<Picture> LitQuad(std::vector<Point> const &quad, int level = 200, int w = 320,
                                   int h = 240)
{
  auto p = kvx::testing::MakePicture(w, h, 15, 6);
  int const colour[3] = {level, level, level};
  kvx::testing::FillConvex(p.Get(), quad, colour, 6);
  kvx::testing::Blur(p.Get());
  return p;
}

std::vector<Point> const Quad = {{60, 50}, {250, 40}, {265, 200}, {50, 185}};

kvx::SmartPointer<Selector> MakeSelector(Picture *picture)
{
  auto s = kvx::MakeNew<Selector>();
  s->GetBrightFilter()->SetInput(picture);
  EXPECT_EQ(s->GetBrightFilter()->SetOutputImageSizeToInputImageSize(), 0);
  s->GetBrightFilter()->SetColorChannelShown(-1);
  s->SetInitialHighThreshold(0.5f);
  s->SetMaxSkew(3.0f);
  s->SetMinRegionSizeX(20);
  s->SetMinRegionSizeY(20);
  s->SetCheckForRegionTouchesEdgeOfImage(1);
  s->SetStopLightLeakage(0);
  s->SetProjectorNumForErrorMessages(0);
  return s;
}

// Fraction of the pixels where the mask and the shape disagree.
double Mismatch(kvx::Data2D<unsigned char, 1> const *mask, std::vector<Point> const &shape)
{
  auto truth = kvx::testing::MakePicture(mask->GetWidth(), mask->GetHeight(), 0, 0);
  int const one[3] = {1, 1, 1};
  kvx::testing::FillConvex(truth.Get(), shape, one, 0);
  int64_t wrong = 0;
  int64_t inside = 0;
  for (int y = 0; y < mask->GetHeight(); ++y)
  {
    for (int x = 0; x < mask->GetWidth(); ++x)
    {
      bool const t = truth->GetPixel(x, y)[0] != 0;
      bool const m = mask->GetPixel(x, y)[0] != 0;
      inside += t ? 1 : 0;
      wrong += t != m ? 1 : 0;
    }
  }
  return double(wrong) / double(inside);
}

TEST(BrightRegionSelector, FindsTheLitQuadrilateral)
{
  kvx::testing::LogCapture log;
  auto picture = LitQuad(Quad);
  auto s = MakeSelector(picture.Get());
  ASSERT_EQ(s->Update(), 0);
  auto const *mask = s->GetBrightFilter()->GetOutput();
  ASSERT_EQ(mask->GetWidth(), 320);
  EXPECT_LT(Mismatch(mask, Quad), 0.03);
  // Only 0 and 200.
  for (int i = 0; i < 320 * 240; ++i)
  {
    ASSERT_TRUE(mask->GetDataPointer()[i] == 0 || mask->GetDataPointer()[i] == 200);
  }
  // Rows of about 190 pixels, about 150 rows.
  EXPECT_NEAR(s->GetBrightX(), 195, 12);
  EXPECT_NEAR(s->GetBrightY(), 150, 12);
  EXPECT_NEAR(double(s->GetBrightFilter()->GetAverageIntensity()), 600.0, 12.0);
  EXPECT_EQ(s->GetBrightFilter()->GetNotFound(), 0);
  EXPECT_TRUE(log.Contains("Max Colors: "));
  EXPECT_TRUE(log.Contains("Bright: Width Height"));
}

TEST(BrightRegionSelector, TooDarkNamesTheMaxima)
{
  kvx::testing::LogCapture log;
  auto picture = LitQuad(Quad, 120);
  auto s = MakeSelector(picture.Get());
  int const r = s->Update();
  EXPECT_EQ(Code(r), kvx::KVX_COLOR_CHANNELS_TOO_DARK);
  EXPECT_TRUE(kvx::ErrorHelper::DoesErrorHaveCustomMessage(r));
  std::string const text = CustomText(r);
  EXPECT_EQ(text.rfind("Found Maximum Colors of (", 0), 0u) << text;
  EXPECT_NE(text.find(") with a highest possible value of 255. "), std::string::npos) << text;
  EXPECT_NE(text.find(kvx::GetErrorCodeText(kvx::KVX_COLOR_CHANNELS_TOO_DARK)), std::string::npos);
  EXPECT_TRUE(log.Contains("Color Channels too dark: "));
  EXPECT_TRUE(log.Contains("Failed to find bright region, err: "));
}

TEST(BrightRegionSelector, OneColourNeedsOnlyItsChannelBright)
{
  kvx::testing::LogCapture log;
  auto picture = kvx::testing::MakePicture(320, 240, 15, 6);
  int const red[3] = {20, 20, 220};
  kvx::testing::FillConvex(picture.Get(), Quad, red, 6);
  kvx::testing::Blur(picture.Get());
  auto s = MakeSelector(picture.Get());
  s->GetBrightFilter()->SetColorChannelShown(2);
  EXPECT_EQ(s->Update(), 0);
  EXPECT_LT(Mismatch(s->GetBrightFilter()->GetOutput(), Quad), 0.03);
  s->GetBrightFilter()->SetColorChannelShown(-1);
  EXPECT_EQ(Code(s->Update()), kvx::KVX_COLOR_CHANNELS_TOO_DARK);
}

TEST(BrightRegionSelector, FlatPictureHasNoBackgroundPeak)
{
  kvx::testing::LogCapture log;
  auto picture = kvx::testing::MakePicture(64, 48, 200, 0);
  auto s = MakeSelector(picture.Get());
  int const r = s->Update();
  EXPECT_EQ(r, kvx::KVX_COULD_NOT_DISTIGUISH_BRIGHT_FROM_BACKGROUND);
  EXPECT_FALSE(kvx::ErrorHelper::DoesErrorHaveCustomMessage(r));
  EXPECT_TRUE(log.Contains("Did not find top to background peak"));
}

TEST(BrightRegionSelector, HalfWidthZeroIsReported)
{
  kvx::testing::LogCapture log;
  // Brightness bins of 39 whose counts halve from bin to bin up to a single
  // white pixel in the last: the dark peak never ends, and the conservative
  // search takes the whole fall, leaving no width to the lit peak.
  auto picture = kvx::testing::MakePicture(1024, 1024, 0, 0);
  unsigned char *d = picture->GetDataPointer();
  int64_t i = 0;
  for (int k = 19; k >= 1; --k)
  {
    for (int64_t c = 0; c < (int64_t(1) << (19 - k)); ++c, ++i)
    {
      d[3 * i] = d[3 * i + 1] = d[3 * i + 2] = (unsigned char)(13 * k);
    }
  }
  d[0] = d[1] = d[2] = 255;
  auto s = MakeSelector(picture.Get());
  s->GetBrightFilter()->SetVeryConservativeLowThresh(1);
  s->GetBrightFilter()->SetColorChannelShown(0);
  int const r = s->Update();
  EXPECT_EQ(Code(r), kvx::KVX_COULD_NOT_FIND_BRIGHT_REGION);
  EXPECT_EQ(CustomText(r),
            "The image taken does not seem to have a region whose colors differ enough from the "
            "background to be distinguishable. Please examine the camera gain and or the ambient "
            "lighting conditions.");
}

TEST(BrightRegionSelector, SizeSkewAndBorderChecks)
{
  kvx::testing::LogCapture log;
  struct Case
  {
    std::vector<Point> shape;
    float maxSkew;
    int minSize;
    int code;
    char const *text;
  } const cases[] = {
      // 300 x 100 against a skew of 2 fails, 200 x 100 passes.
      {{{10, 70}, {309, 70}, {309, 169}, {10, 169}},
       2.0f,
       20,
       14,
       "The region found seems to be very skewed, using roughly"},
      {{{60, 70}, {249, 70}, {249, 169}, {60, 169}}, 2.0f, 20, 0, nullptr},
      // The default skew of -1 fails every region.
      {{{60, 70}, {259, 70}, {259, 169}, {60, 169}}, -1.0f, 20, 14, nullptr},
      {{{60, 70}, {259, 70}, {259, 169}, {60, 169}},
       3.0f,
       150,
       12,
       "The region found seems to use a very small using roughly"},
  };
  for (Case const &c : cases)
  {
    auto picture = LitQuad(c.shape);
    auto s = MakeSelector(picture.Get());
    s->SetMaxSkew(c.maxSkew);
    s->SetMinRegionSizeX(c.minSize);
    s->SetMinRegionSizeY(c.minSize);
    int const r = s->Update();
    EXPECT_EQ(Code(r), c.code) << c.maxSkew << " " << c.minSize;
    if (c.text)
    {
      std::string const text = CustomText(r);
      EXPECT_EQ(text.rfind(c.text, 0), 0u) << text;
      EXPECT_NE(text.find("Please check to see if  the camera is seeing a bright object other "
                          "than the projector."),
                std::string::npos);
    }
  }
  // The too-small text gives the rough size.
  auto picture = LitQuad({{60, 70}, {259, 70}, {259, 169}, {60, 169}});
  auto s = MakeSelector(picture.Get());
  s->SetMinRegionSizeX(1000);
  int const r = s->Update();
  std::ostringstream expected;
  expected << "The region found seems to use a very small using roughly " << s->GetBrightX()
           << " by " << s->GetBrightY() << " pixels in the camera.";
  EXPECT_EQ(CustomText(r).rfind(expected.str(), 0), 0u);
}

TEST(BrightRegionSelector, TouchingTheBorderNamesTheProjectorFromOne)
{
  kvx::testing::LogCapture log;
  std::vector<Point> const touching = {{0, 50}, {200, 50}, {200, 180}, {0, 180}};
  auto picture = LitQuad(touching);
  auto s = MakeSelector(picture.Get());
  s->SetProjectorNumForErrorMessages(2);
  int const r = s->Update();
  EXPECT_EQ(Code(r), kvx::KVX_BRIGHT_REGION_EXTENDS_PAST_CAMERA);
  EXPECT_EQ(CustomText(r), "Please move the camera. Projector 3 is not entirely in view.");
  EXPECT_TRUE(log.Contains("Bright Region touches side of camera"));
  s->SetCheckForRegionTouchesEdgeOfImage(0);
  EXPECT_EQ(s->Update(), 0);
}

TEST(BrightRegionSelector, DefaultThresholdFractionChoosesNothing)
{
  kvx::testing::LogCapture log;
  auto picture = LitQuad(Quad);
  auto s = MakeSelector(picture.Get());
  s->SetInitialHighThreshold(-1.0f);
  // -1 times the brightest sum, converted to an unsigned 32-bit value, is
  // larger than any average: all ten attempts fail.
  int const r = s->Update();
  EXPECT_EQ(r, kvx::KVX_COULD_NOT_FIND_BRIGHT_REGION);
  EXPECT_FALSE(kvx::ErrorHelper::DoesErrorHaveCustomMessage(r));
  EXPECT_EQ(s->GetBrightFilter()->GetNotFound(), 1);
  EXPECT_EQ(log.CountContaining("High Threshold after multiply"), 10);
  EXPECT_TRUE(log.Contains("Did not find the bright region!"));
}

TEST(BrightRegionSelector, DimProjectorIsChosenAfterTheThresholdDrops)
{
  kvx::testing::LogCapture log;
  // A small bright reflection (too small to be chosen) sets the maximum;
  // the projector's region is dimmer than 0.9 of it.
  auto picture = LitQuad(Quad, 160);
  int const white[3] = {255, 255, 255};
  kvx::testing::FillConvex(picture.Get(), {{290, 10}, {296, 10}, {296, 16}, {290, 16}}, white, 0);
  auto s = MakeSelector(picture.Get());
  s->SetInitialHighThreshold(0.9f);
  s->SetMinimumBrightRegionSize(500);
  ASSERT_EQ(s->Update(), 0);
  EXPECT_LT(Mismatch(s->GetBrightFilter()->GetOutput(), Quad), 0.03);
  // 0.9 x 765 = 688, then 481: the region (about 480) passes on the third.
  EXPECT_GE(log.CountContaining("High Threshold after multiply"), 2);
}

TEST(BrightRegionSelector, LightLeakageIsTrimmedAtTheProjectorsEdge)
{
  kvx::testing::LogCapture log;
  // Light spills past the right edge of the screen onto a wall. The
  // screen is vignetted (230 in the middle, 180 at the sides), so colour
  // steps of some 15 still join pixels into one region; the spill falls off
  // the screen's edge in two such steps to a plateau of 150.
  int const w = 320;
  int const h = 240;
  auto picture = kvx::testing::MakePicture(w, h, 15, 4);
  std::vector<Point> const lit = {{60, 50}, {200, 50}, {200, 190}, {60, 190}};
  kvx::testing::Noise noise(9);
  for (int y = 50; y <= 190; ++y)
  {
    for (int x = 60; x < 280; ++x)
    {
      int v = 0;
      if (x <= 200)
      {
        v = 180 + 50 * (70 - std::abs(x - 130)) / 70;
      }
      else if (y >= 70 && y <= 170)
      {
        v = std::max(150, 180 - 15 * (x - 200));
      }
      else
      {
        continue;
      }
      unsigned char *p = picture->GetPixel(x, y);
      p[0] = p[1] = p[2] = (unsigned char)(v + noise.Next(2));
    }
  }
  kvx::testing::Blur(picture.Get());
  auto s = MakeSelector(picture.Get());
  s->SetInitialHighThreshold(0.3f);
  ASSERT_EQ(s->Update(), 0);
  auto mask = kvx::MakeNew<kvx::Data2D<unsigned char, 1>>();
  mask->DeepCopy(*s->GetBrightFilter()->GetOutput());
  double const untrimmed = Mismatch(mask.Get(), lit);

  log.Clear();
  s->SetStopLightLeakage(1);
  ASSERT_EQ(s->Update(), 0);
  auto const *trimmed = s->GetBrightFilter()->GetOutput();
  EXPECT_LT(Mismatch(trimmed, lit), 0.05);
  EXPECT_LT(Mismatch(trimmed, lit), untrimmed);
  // The refinement never grows the mask.
  for (int i = 0; i < w * h; ++i)
  {
    ASSERT_TRUE(trimmed->GetDataPointer()[i] == 0 || mask->GetDataPointer()[i] != 0);
  }
  EXPECT_TRUE(log.Contains("Low Thresh"));
}

TEST(BrightRegionSelector, MaskGapsAreFilled)
{
  kvx::testing::LogCapture log;
  auto picture = LitQuad(Quad);
  // A dark scratch across the region, three pixels wide.
  for (int y = 60; y < 180; ++y)
  {
    for (int x = 150; x < 153; ++x)
    {
      unsigned char *p = picture->GetPixel(x, y);
      p[0] = p[1] = p[2] = 15;
    }
  }
  auto s = MakeSelector(picture.Get());
  s->GetBrightFilter()->SetMaxSizeImperfectionTofix(8);
  ASSERT_EQ(s->Update(), 0);
  auto const *mask = s->GetBrightFilter()->GetOutput();
  EXPECT_NE(mask->GetPixel(151, 120)[0], 0);
  s->GetBrightFilter()->SetMaxSizeImperfectionTofix(-1);
  ASSERT_EQ(s->Update(), 0);
  EXPECT_EQ(mask->GetPixel(151, 120)[0], 0);
}

TEST(BrightRegionSelector, PrintSelfAndUnsizedOutput)
{
  kvx::testing::LogCapture log;
  auto s = kvx::MakeNew<Selector>();
  std::ostringstream os;
  s->Print(os);
  EXPECT_NE(os.str().find("HighThreshold: Initial:-1"), std::string::npos);
  EXPECT_NE(os.str().find("HighThresholdStepMultiplier:0.7"), std::string::npos);
  std::ostringstream filter;
  s->GetBrightFilter()->Print(filter);
  for (char const *label : {"AverageIntensity: 0", "DoLowThresholdByColor: 1",
                            "VeryConservativeLowThresh: 0", "MaxSizeImperfectionTofix:-1"})
  {
    EXPECT_NE(filter.str().find(label), std::string::npos) << label;
  }
  auto picture = LitQuad(Quad);
  s->GetBrightFilter()->SetInput(picture.Get());
  EXPECT_EQ(s->Update(), kvx::KVX_INVALID_PARAMETERS);
}
} // namespace

// The selector's steps one after the other, each over the whole mask: the
// region painted, measured, checked, trimmed, its gaps closed, its border
// tested.
class StepByStep : public Selector
{
public:
  static StepByStep *New() { return new StepByStep; }

  int Run(int &width, int &height)
  {
    Filter *f = GetBrightFilter();
    f->SetInitialHighThreshold(GetInitialHighThreshold());
    f->SetHighThresholdStepMultiplier(GetHighThresholdStepMultiplier());
    f->SetMinimumBrightRegionSize(GetMinimumBrightRegionSize());
    if (int const err = f->Update())
    {
      return err;
    }
    kvx::Data2D<unsigned char, 1> *mask = f->GetOutput();
    kvx::GetRoughWidthHeight::GetWidthHeight(mask, width, height,
                                             GetSeperateWidthHeightCalculation());
    if (int const err = CheckSize(width, height))
    {
      return err;
    }
    if (GetStopLightLeakage())
    {
      StopLeakage();
    }
    auto fill = kvx::MakeNew<kvx::FillInHolesInPlace<kvx::Data2D<unsigned char, 1>>>();
    fill->SetImage(mask);
    fill->SetMaxImperfectionSize(f->GetMaxSizeImperfectionTofix());
    fill->Update();
    return GetCheckForRegionTouchesEdgeOfImage() ? CheckBrightRegionTouchesEdgeOfRegion() : 0;
  }
};

// One painting of the mask with its gaps closed gives the mask, the rough
// size and the result of the steps one after the other: gaps of 9, 10 and
// 11 pixels along rows and columns, inside and at the region's edge, a
// region cut by the picture's border, a colour seam that splits the rows
// into touching runs of one region, regions rejected for their size (their
// mask left unclosed), with and without the separate measure of the
// columns and the leakage stop.
TEST(BrightRegionSelector, OnePaintingEqualsTheStepsOneAfterTheOther)
{
  kvx::testing::LogCapture log;
  struct Case
  {
    char const *name;
    std::vector<Point> shape;
    int maxGap;
    int minSize;
    bool seam;
    int code;
  } const cases[] = {
      {"quadrilateral", Quad, 10, 20, false, 0},
      {"gaps to 9", Quad, 9, 20, false, 0},
      {"no gaps closed", Quad, -1, 20, false, 0},
      {"cut by the border", {{-20, 30}, {340, 20}, {330, 260}, {-10, 250}}, 10, 20, false, 13},
      {"seam", Quad, 10, 20, true, 0},
      {"too small", Quad, 10, 400, false, 12},
      {"thin strip", {{40, 118}, {280, 118}, {280, 122}, {40, 122}}, 10, 0, false, 14},
  };
  for (Case const &c : cases)
  {
    auto picture = LitQuad(c.shape);
    auto dark = [&](int x0, int y0, int w, int h)
    {
      for (int y = std::max(y0, 0); y < std::min(y0 + h, picture->GetHeight()); ++y)
      {
        for (int x = std::max(x0, 0); x < std::min(x0 + w, picture->GetWidth()); ++x)
        {
          unsigned char *p = picture->GetPixel(x, y);
          p[0] = p[1] = p[2] = 15;
        }
      }
    };
    for (int k = 0; k < 3; ++k)
    {
      dark(90 + 12 * k, 80 + 15 * k, 9 + k, 1);      // along a row
      dark(150 + 20 * k, 70, 12, 9 + k);             // along a column
      dark(80 + 25 * k, 150 + 3 * k, 14, 9 + k);     // both
      dark(100 + 30 * k, 40, 13, 12 + 3 * k);        // open to the top edge
      dark(40 + 3 * k, 100 + 20 * k, 12 + 4 * k, 1); // open to the left edge
    }
    if (c.seam)
    {
      // Brighter right of x = 160 by a step the labelling does not join,
      // except in rows 170 and below, where the step is a gentle ramp.
      for (int y = 0; y < picture->GetHeight(); ++y)
      {
        for (int x = 120; x < picture->GetWidth(); ++x)
        {
          unsigned char *p = picture->GetPixel(x, y);
          int const add = y < 170 ? (x >= 160 ? 40 : 0) : std::min(40, (x - 120));
          if (p[0] > 100)
          {
            p[0] = p[1] = p[2] = (unsigned char)std::min(255, p[0] + add);
          }
        }
      }
    }
    for (bool separate : {false, true})
    {
      for (int leakage : {0, 1})
      {
        std::string const what = std::string(c.name) + (separate ? ", separate" : "") +
                                 (leakage ? ", leakage stop" : "");
        auto setUp = [&](Selector *s)
        {
          s->GetBrightFilter()->SetInput(picture.Get());
          EXPECT_EQ(s->GetBrightFilter()->SetOutputImageSizeToInputImageSize(), 0);
          s->GetBrightFilter()->SetColorChannelShown(-1);
          s->GetBrightFilter()->SetMaxSizeImperfectionTofix(c.maxGap);
          s->SetInitialHighThreshold(0.5f);
          s->SetMaxSkew(3.0f);
          s->SetMinRegionSizeX(c.minSize);
          s->SetMinRegionSizeY(c.minSize);
          s->SetCheckForRegionTouchesEdgeOfImage(1);
          s->SetSeperateWidthHeightCalculation(separate);
          s->SetStopLightLeakage(leakage);
        };
        auto one = kvx::MakeNew<Selector>();
        setUp(one.Get());
        auto steps = kvx::MakeNew<StepByStep>();
        setUp(steps.Get());
        int width = -1;
        int height = -1;
        int const code = steps->Run(width, height);
        EXPECT_EQ(Code(code), c.code) << what;
        EXPECT_EQ(one->Update(), code) << what;
        EXPECT_EQ(one->GetBrightX(), width) << what;
        EXPECT_EQ(one->GetBrightY(), height) << what;
        auto const *a = one->GetBrightFilter()->GetOutput();
        auto const *b = steps->GetBrightFilter()->GetOutput();
        EXPECT_TRUE(std::equal(a->GetDataPointer(), a->GetDataPointer() + a->GetNumElements(),
                               b->GetDataPointer()))
            << what;
      }
    }
  }
}
