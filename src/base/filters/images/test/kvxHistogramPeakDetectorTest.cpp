#include "kvxHistogramPeakDetector.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Exposes the protected search of the high peak.
class PeakProbe : public kvx::HistogramPeakDetector
{
public:
  static int High(kvx::Histogram<int> const *h, int &bottom, float ratio)
  {
    return FindHighIntensityPeak(h, bottom, ratio);
  }
};

kvx::SmartPointer<kvx::Histogram<int>> MakeHistogram(std::vector<int> const &counts, int width)
{
  auto h = kvx::MakeNew<kvx::Histogram<int>>();
  h->SetNumBins(int(counts.size()));
  h->Allocate();
  h->SetBinSize(width);
  for (size_t i = 0; i < counts.size(); ++i)
  {
    h->GetHistogramArray()->GetDataPointer()[i] = counts[i];
  }
  return h;
}

// Forty bins whose smoothed form has its valley at bin 10 (a steep fall
// from the dark peak, then a rise) and the bottom of its bright peak at bin
// 30.
std::vector<int> TwoPeaks()
{
  std::vector<int> b(40, 200);
  int v = 100000;
  for (int i = 0; i <= 10; ++i, v /= 2)
  {
    b[size_t(i)] = v;
  }
  b[10] = 97;
  b[28] = b[29] = 2000;
  b[30] = 0;
  for (int i = 31; i < 40; ++i)
  {
    b[size_t(i)] = 2000;
  }
  return b;
}

TEST(HistogramPeakDetector, ThresholdMidwayBetweenValleyAndBrightPeak)
{
  kvx::testing::LogCapture log;
  auto h = MakeHistogram(TwoPeaks(), 4);
  int error = -1;
  int half = -1;
  int const t = kvx::HistogramPeakDetector::FindDoublePeakThreshold(h.Get(), error, 2, 0, half);
  EXPECT_EQ(error, 0);
  // (bottom 30 + valley 10 - 2 * 2) * 0.5 * width 4.
  EXPECT_EQ(t, 72);
  EXPECT_TRUE(log.Contains("low, high_low thresh 10 30"));
  EXPECT_TRUE(log.Contains(" smooth "));
  EXPECT_TRUE(log.Contains("Bin 2 : "));
  // The spread of bins 30..39 (counts 1000, 1500, 2000 x 8) is about 2.8
  // bins, capped at (40 - 30) * 4 / 2.
  EXPECT_GT(half, 8);
  EXPECT_LE(half, 20);
}

TEST(HistogramPeakDetector, ResultFormsFollowLowerBinsAndUseValley)
{
  struct Case
  {
    int lowerBins;
    int useValley;
    int expected;
  } const cases[] = {
      {2, 0, 72},                           // midway, lowered by two bins
      {3, 0, 68},                           // (30 + 10 - 6) * 0.5 * 4
      {1, 0, (30 - 1) * 4},                 // below two: the bright peak's bottom less lowerBins
      {0, 0, 30 * 4},       {2, 1, 10 * 4}, // the valley itself
  };
  kvx::testing::LogCapture log;
  for (Case const &c : cases)
  {
    auto h = MakeHistogram(TwoPeaks(), 4);
    int error = -1;
    int half = 0;
    EXPECT_EQ(kvx::HistogramPeakDetector::FindDoublePeakThreshold(h.Get(), error, c.lowerBins,
                                                                  c.useValley, half),
              c.expected)
        << c.lowerBins << " " << c.useValley;
    EXPECT_EQ(error, 0);
  }
}

TEST(HistogramPeakDetector, FallingHistogramHasNoBackgroundPeak)
{
  kvx::testing::LogCapture log;
  std::vector<int> falling;
  for (int v = 1 << 20; falling.size() < 20; v /= 2)
  {
    falling.push_back(v);
  }
  auto h = MakeHistogram(falling, 3);
  int error = 0;
  int half = -1;
  EXPECT_EQ(kvx::HistogramPeakDetector::FindDoublePeakThreshold(h.Get(), error, 2, 0, half), 0);
  EXPECT_EQ(error, kvx::KVX_COULD_NOT_DISTIGUISH_BRIGHT_FROM_BACKGROUND);
  EXPECT_TRUE(log.Contains("WARNING:") && log.Contains("Did not find top to background peak"));

  // With useValley the end of the unbroken steep fall (the last bin) is the
  // answer.
  auto again = MakeHistogram(falling, 3);
  EXPECT_EQ(kvx::HistogramPeakDetector::FindDoublePeakThreshold(again.Get(), error, 2, 1, half),
            19 * 3);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(half, (20 - 19 - 1) * 3 / 2);
}

TEST(HistogramPeakDetector, BrightPeakMayReachFiveBinsBelowTheValley)
{
  kvx::testing::LogCapture log;
  int error = -1;
  int half = -1;
  // Smoothed: valley at bin 10, the bright peak's bottom at bin 5.
  auto five = MakeHistogram({20, 20, 80, 20, 40, 40, 20, 160, 160, 5, 80, 40}, 2);
  EXPECT_EQ(kvx::HistogramPeakDetector::FindDoublePeakThreshold(five.Get(), error, 2, 0, half),
            int((5 + 10 - 4) * 0.5 * 2));
  EXPECT_EQ(error, 0);
  // Smoothed: valley at bin 9, bottom at bin 3: the peaks overlap.
  auto six = MakeHistogram({10, 20, 40, 5, 40, 40, 20, 320, 20, 40, 80, 10}, 2);
  EXPECT_EQ(kvx::HistogramPeakDetector::FindDoublePeakThreshold(six.Get(), error, 2, 0, half), 0);
  EXPECT_EQ(error, 0);
}

TEST(HistogramPeakDetector, SteepStepMustBeBelowEightTenths)
{
  // Unsmoothed walk of the high peak from the top: 10 -> 8 is exactly 0.8
  // and is no steep step, so the walk goes on to the steep 9 -> 4.
  auto exact = MakeHistogram({5, 4, 9, 8, 10}, 1);
  int bottom = -1;
  EXPECT_EQ(PeakProbe::High(exact.Get(), bottom, 0.8f), 1);
  EXPECT_EQ(bottom, 1);
  auto steep = MakeHistogram({5, 4, 9, 7, 10}, 1);
  EXPECT_EQ(PeakProbe::High(steep.Get(), bottom, 0.8f), 1);
  EXPECT_EQ(bottom, 3);
  // A bottom bin of 3 counts or fewer never makes a step steep; 4 does.
  auto tiny = MakeHistogram({2, 1, 3}, 1);
  EXPECT_EQ(PeakProbe::High(tiny.Get(), bottom, 0.8f), 0);
  auto four = MakeHistogram({2, 1, 4}, 1);
  EXPECT_EQ(PeakProbe::High(four.Get(), bottom, 0.8f), 1);
  EXPECT_EQ(bottom, 1);
}

TEST(HistogramPeakDetector, HighPeakRatioIsLoosenedBeforeGivingUp)
{
  // 100 -> 85 is not steep at 0.8 but is at sqrt(0.8) = 0.894.
  auto h = MakeHistogram({90, 85, 100}, 1);
  int bottom = -1;
  EXPECT_EQ(PeakProbe::High(h.Get(), bottom, 0.8f), 1);
  EXPECT_EQ(bottom, 1);
  // A flat histogram never has a steep step.
  auto flat = MakeHistogram({50, 50, 50, 50}, 1);
  EXPECT_EQ(PeakProbe::High(flat.Get(), bottom, 0.8f), 0);
  // A descent that reaches bin 0 gives 0 with bottom 0.
  auto down = MakeHistogram({10, 50, 100}, 1);
  EXPECT_EQ(PeakProbe::High(down.Get(), bottom, 0.8f), 0);
  EXPECT_EQ(bottom, 0);
}

TEST(HistogramPeakDetector, EdgeOfLowPeakStopsWhenDescentFlattens)
{
  kvx::testing::LogCapture log;
  // Smoothed: 6500 3125 850 420 382 (stops after 420, keeping more than
  // half) and 6500 3125 775 400 700 (stops at the rise after 400).
  struct Case
  {
    std::vector<int> counts;
    int expected;
    int error;
  } const cases[] = {
      {{8000, 8000, 8000, 2000, 500, 400, 380, 370, 360, 350}, 5, 0},
      {{8000, 8000, 8000, 2000, 500, 100, 900, 900, 900, 900}, 4, 0},
      {{1 << 20, 1 << 18, 1 << 16, 1 << 14, 1 << 12, 1 << 10, 1 << 8, 1 << 6},
       0,
       kvx::KVX_COULD_NOT_DISTIGUISH_BRIGHT_FROM_BACKGROUND},
  };
  for (Case const &c : cases)
  {
    auto h = MakeHistogram(c.counts, 5);
    int error = -1;
    int const t = kvx::HistogramPeakDetector::FindEdgeOfLowPeak(h.Get(), error);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(t, c.expected * 5);
  }
}

TEST(HistogramPeakDetector, MissingHistogramIsAnError)
{
  kvx::testing::LogCapture log;
  int error = 0;
  int half = 5;
  EXPECT_EQ(kvx::HistogramPeakDetector::FindDoublePeakThreshold(nullptr, error, 2, 0, half), 0);
  EXPECT_EQ(error, kvx::KVX_COULD_NOT_DISTIGUISH_BRIGHT_FROM_BACKGROUND);
  EXPECT_EQ(half, 0);
  auto empty = kvx::MakeNew<kvx::Histogram<int>>();
  EXPECT_EQ(kvx::HistogramPeakDetector::FindEdgeOfLowPeak(empty.Get(), error), 0);
  EXPECT_EQ(error, kvx::KVX_COULD_NOT_DISTIGUISH_BRIGHT_FROM_BACKGROUND);
}
} // namespace
