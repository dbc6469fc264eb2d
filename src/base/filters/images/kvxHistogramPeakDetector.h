// kvx::HistogramPeakDetector finds brightness thresholds in the histogram of
// a picture that shows a lit region on a dark background: the histogram has
// a low (background) peak and a high (lit) peak, and the detector finds the
// valley after the low peak, the bottom of the high peak and the spread of
// the high peak. All operations are static; each smooths the histogram in
// place first.
//
//   int error = 0, halfWidth = 0;
//   int t = kvx::HistogramPeakDetector::FindDoublePeakThreshold(h, error, 2, 0, halfWidth);
//   if (error) return error;        // 16: no background peak
#ifndef kvxHistogramPeakDetector_h
#define kvxHistogramPeakDetector_h

#include "kvxHistogram.h"

namespace kvx
{
class HistogramPeakDetector
{
public:
  // The threshold in picture values between the two peaks, lowered by
  // lowerBins bins (or the valley itself with useValley); error 16 when the
  // low peak never ends and useValley is 0. A result of 0 with error 0 means
  // the peaks overlap. halfBrightWidth: the spread of the high peak in
  // picture values (0 when it was not measured).
  static int FindDoublePeakThreshold(Histogram<int> *histogram, int &error, int const &lowerBins,
                                     int const &useValley, int &halfBrightWidth);
  // The last bin of the steep descent of the low peak, in picture values:
  // the walk stops at the first step after the descent that rises or keeps
  // more than `flatness` of the bin before it. Error 16 when it never stops.
  static int FindMostConservativeLowPeakThreshold(Histogram<int> *histogram, int &error,
                                                  float const &flatness);
  static int FindEdgeOfLowPeak(Histogram<int> *histogram, int &error)
  {
    return FindMostConservativeLowPeakThreshold(histogram, error, 0.5f);
  }

protected:
  // Walks down from the top bin: 1 with the last bin of the high peak's
  // descent in bottom, 0 when there is none (the ratio is loosened towards 1
  // before giving up).
  static int FindHighIntensityPeak(Histogram<int> const *histogram, int &bottom,
                                   float const &ratio);

private:
  HistogramPeakDetector() = delete;
  HistogramPeakDetector(HistogramPeakDetector const &) = delete;
  void operator=(HistogramPeakDetector const &) = delete;
};
} // namespace kvx

#endif
